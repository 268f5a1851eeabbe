#pragma once
// Full screen the desktop's way: the game's window, an ordinary managed window, asks the window
// manager to cover the monitor that holds the pointer (where Play was pressed). No monitor's
// mode changes and nothing is grabbed, so Alt+Tab and the desktop's keys work, and however the
// game ends the desktop is as it was. The picture keeps the chosen size and is scaled to the
// window (picture.h). Through the desktop (desktop.h), which must be open.
#include <irrlicht.h>

// Asks for full screen and waits a moment for the window manager to grant it. Without an X
// display, a window manager that can do it, or its consent, the game stays a window of the
// chosen size and one "Warning" line goes to the log.
void makeGameWindowFullScreen(irr::IrrlichtDevice* device);
