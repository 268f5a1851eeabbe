#pragma once
#include <irrlicht.h>

// The name and icon the desktop shows for the game: the window class the menu entry names (as the
// launcher's) and the icon from media/icon*.png, set on the game's window through the desktop
// (desktop.h), which must be open. Without an X display, or when the window could not be found,
// one "Warning" line in the log and the window stays unnamed; the game runs on either way.
void nameGameWindow(irr::IrrlichtDevice* device);
