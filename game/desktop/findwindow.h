#pragma once
// Finds the game's top-level X11 window, the one the engine made; the desktop does it once.
#include <X11/Xlib.h>
#include <irrlicht.h>

// Looks the window up through `display`, a connection of the caller's own (the engine keeps its
// own to itself). 0 when it cannot be found.
Window findGameWindow(irr::IrrlichtDevice* device, Display* display);
