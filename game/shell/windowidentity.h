#pragma once
#include <irrlicht.h>

// The name and icon the desktop shows for the game: the window class the menu entry names (as the
// launcher's) and the icon from media/icon*.png, set on the device's X11 window. Without an X11
// window, or when it cannot be found, one "Warning" line in the log and the window stays unnamed;
// the game runs on either way.
void nameGameWindow(irr::IrrlichtDevice* device);
