#pragma once

// Gives every launcher window the desktop's name for the game, the window class that the menu entry
// names and the game's window carries too, and the game's icon from media/icon*.png beside the
// executable. Call it after GTK is initialised and before the first window is shown. An icon that
// cannot be read is left out with a "Warning" line on standard output; without any, the windows
// have no icon.
void nameLauncherWindows();
