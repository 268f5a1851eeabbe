/*
 * Shows settings errors in a message box and keeps the ini path. It fills the mode list before the
 * dialog reads both.
 */
#include "launcherrun.h"

#include "choice.h"
#include "dialog.h"
#include "displaymode.h"
#include "messagebox.h"
#include "settings.h"

void runLauncher()
{
    setSettingsErrorHandler(showErrorBox);
    launcherIniPath = settingsPath();
    enumerateDisplayModes();
    if (displayModes.empty()) {
        showErrorBox("Your system doesn't appear to have a working display device.");
        return;
    }
    runLauncherDialog();
}
