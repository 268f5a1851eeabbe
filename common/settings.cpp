#include "settings.h"

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

#include "ini.h"
#include "textconv.h"

namespace {

const char* const driverValues[] = {"direct3d8", "opengl", "software"};
const int32_t softwareDriver = 2;
SettingsErrorHandler errorHandler = nullptr;

}  // namespace

int32_t driverIndex(const std::string& value)
{
    for (int32_t i = 0; i < softwareDriver; ++i)
        if (value == driverValues[i])
            return i;
    return softwareDriver;
}

const char* driverValue(int32_t index)
{
    return index >= 0 && index < softwareDriver ? driverValues[index]
                                                : driverValues[softwareDriver];
}

void setSettingsErrorHandler(SettingsErrorHandler handler)
{
    errorHandler = handler;
}

std::string settingsPath()
{
    std::vector<char> buffer(PATH_MAX + 1, 0);
    if (getcwd(buffer.data(), buffer.size() - 1) == nullptr) {
        // deleted working directory, or one longer than the system allows
        if (errorHandler)
            errorHandler("Installation directory exceeds MAX_PATH.");
        return std::string();
    }
    return std::string(buffer.data()) + "/launcher.ini";
}

void readSettings(Settings& settings)
{
    const std::string path = settingsPath();
    // without a value the driver is the launcher's first entry, Direct3D
    settings.driver = driverIndex(iniRead(path, settingsSection, "driver", driverValue(0)));
    settings.width = stringToInt(iniRead(path, settingsSection, "width", "1024"));
    settings.height = stringToInt(iniRead(path, settingsSection, "height", "768"));
    settings.bits = stringToInt(iniRead(path, settingsSection, "bits", "16"));
    settings.full = stringToInt(iniRead(path, settingsSection, "full", "1"));
}
