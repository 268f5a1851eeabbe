#pragma once
// The game's dealings with the X server and the desktop go through one X connection of its own
// and the game's window on it, found once. (The engine's connection is no use for this: its run
// reads and drops every event that comes on it.) Full screen, the window's name and icon, the
// screen saver and the CPU's presenter all use it; desktopx.h is its X side, for those modules.
// It lives from openDesktop, right after the device is made, to closeDesktop, before the device
// goes. Without an X display, or with a window that cannot be found, it stays closed or without
// a window: each module that needs it then says so in its own "Warning" line, or does nothing,
// and the game runs on.
#include <irrlicht.h>

// Opens the connection and finds the device's window on it. A second call does nothing.
void openDesktop(irr::IrrlichtDevice* device);

// Sends what is still queued and closes the connection; openDesktop may open it again.
void closeDesktop();
