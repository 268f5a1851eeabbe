#pragma once
#include <string>

// What the three controls that carry the player's choice show. The dialog copies them in and
// out, so the choice can be filled and saved without a window.
struct DialogChoice {
    int driverIndex = -1;  // position in the driver list, -1 for none
    int modeIndex = -1;    // position in displayModes, -1 for none
    bool full = false;
};

// The driver list's entries, one for each renderer (settings.h) in its order.
inline constexpr const char* driverEntries[3] = {"Direct3D", "OpenGL", "Software Renderer"};

// The path of launcher.ini, kept once at start and used for every write.
extern std::string launcherIniPath;

// The choice as launcher.ini (or its defaults) gives it.
void fillDialog(DialogChoice& choice);
// Writes driver, then width, height and bits of a valid mode, then full, in one replacement of
// the file (iniWriteAll): a launcher killed while saving leaves the old choice or the new one,
// never half of each. Write failures are not reported: the old file stays whole.
void saveDialogSettings(const DialogChoice& choice);
