/*
 * Translates between launcher.ini and the dialog's control positions. fillDialog reads the
 * settings and turns the renderer into a driver-list index and the width, height and bits into a
 * mode index. saveDialogSettings turns those indices back into settings and writes them. Mode
 * indices are positions in displayModes, so that list must be filled before either call.
 */
#include "choice.h"

#include <iterator>

#include "displaymode.h"
#include "ini.h"
#include "settings.h"
#include "textconv.h"

std::string launcherIniPath;

namespace {

// The driver list's entries stand for the renderers in their order; no entry, the last.
const Renderer listedRenderers[] = {Renderer::direct3d8, Renderer::openGl, Renderer::software};
static_assert(std::size(listedRenderers) == std::size(driverEntries),
              "one renderer for each entry of the driver list");

// Anything outside the list, including -1 for no selection, becomes the last renderer. For
// example, index 5 gives Renderer::software.
Renderer rendererAt(int index)
{
    return index >= 0 && index < int(std::size(listedRenderers)) ? listedRenderers[index]
                                                                 : Renderer::software;
}

int indexOf(Renderer renderer)
{
    for (int i = 0; i < int(std::size(listedRenderers)); ++i)
        if (listedRenderers[i] == renderer)
            return i;
    // A renderer that is not listed gives -1, so the dialog shows no driver entry.
    return -1;
}

}  // namespace

void fillDialog(DialogChoice& choice)
{
    Settings settings;
    readSettings(settings);
    choice.driverIndex = indexOf(settings.renderer);
    choice.modeIndex = findModeIndex(settings.width, settings.height, settings.bits);
    choice.full = settings.full;
}

void saveDialogSettings(const DialogChoice& choice)
{
    IniEntries entries = {{driverKey.name, rendererValue(rendererAt(choice.driverIndex))}};
    // With a mode index of -1 or one out of range, no width, height or bits key is written.
    if (choice.modeIndex >= 0 && choice.modeIndex < int(displayModes.size())) {
        const DisplayMode& mode = displayModes[size_t(choice.modeIndex)];
        entries.push_back({widthKey.name, intToString(mode.width)});
        entries.push_back({heightKey.name, intToString(mode.height)});
        entries.push_back({bitsKey.name, intToString(mode.bits)});
    }
    entries.push_back({fullKey.name, fullScreenText(choice.full)});
    iniWriteAll(launcherIniPath, settingsSection, entries);
}
