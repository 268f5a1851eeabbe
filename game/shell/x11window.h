#pragma once
// The game's top-level X11 window, the one the engine made, for the code that talks to the
// desktop about it (its name and icon, full screen).
#include <X11/Xlib.h>
#include <irrlicht.h>

// Looks the window up through `display`, a connection of the caller's own (the engine keeps its
// own to itself). 0 when it cannot be found.
Window findGameWindow(irr::IrrlichtDevice* device, Display* display);
