/*
 * Reads launcher.ini from the working directory into Settings. The driver text maps to a Renderer
 * through one table that also gives the text back, and numbers go through stringToInt.
 * settingsPath is the one step that can fail, and it reports through the handler given to
 * setSettingsErrorHandler.
 */
#include "settings.h"

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

#include "ini.h"
#include "textconv.h"

namespace {

struct RendererValue {
    Renderer renderer;
    const char* value;
};
const RendererValue rendererValues[] = {
    {Renderer::direct3d8, "direct3d8"},
    {Renderer::openGl, "opengl"},
    {Renderer::software, "software"},
};
SettingsErrorHandler errorHandler = nullptr;

std::string valueOf(const std::string& path, const SettingKey& key)
{
    return iniRead(path, settingsSection, key.name, key.fallback);
}

}  // namespace

Renderer rendererNamed(const std::string& value)
{
    // The match is exact and case-sensitive, so "OpenGL" reads as the software renderer.
    for (const RendererValue& named : rendererValues)
        if (value == named.value)
            return named.renderer;
    return Renderer::software;
}

const char* rendererValue(Renderer renderer)
{
    for (const RendererValue& named : rendererValues)
        if (renderer == named.renderer)
            return named.value;
    return "software";
}

bool fullScreenValue(const std::string& value)
{
    return stringToInt(value) != 0;
}

const char* fullScreenText(bool full)
{
    return full ? "1" : "0";
}

void setSettingsErrorHandler(SettingsErrorHandler handler)
{
    errorHandler = handler;
}

std::string settingsPath()
{
    // The zero-filled byte beyond the size given to getcwd keeps the buffer terminated.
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
    // Each value is read through its own iniRead call on the same path; a width, height or bits
    // that is not a number reads as 0.
    settings.renderer = rendererNamed(valueOf(path, driverKey));
    settings.width = stringToInt(valueOf(path, widthKey));
    settings.height = stringToInt(valueOf(path, heightKey));
    settings.bits = stringToInt(valueOf(path, bitsKey));
    settings.full = fullScreenValue(valueOf(path, fullKey));
}
