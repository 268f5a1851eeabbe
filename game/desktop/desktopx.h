#pragma once
// The X side of the desktop (desktop.h), for the modules that talk to the X server through it.
// Their events come on this connection, which the game reads, not the engine: a module asks for
// the kinds it needs and gets each one from readDesktopEvents.
#include <X11/Xlib.h>

// nullptr while the desktop is closed or when there is no X display.
Display* desktopDisplay();
// The game's top-level window, the one the engine made; 0 when it could not be found.
Window desktopWindow();

// Adds these kinds (an XSelectInput mask) to the events the connection gets for the window.
// Nothing without a window.
void watchGameWindow(long eventMask);

// A module's share of the events: called for every event read, in the order they came. An
// extension's event (GenericEvent, as Present sends) comes with its data fetched
// (event.xcookie.data), which is freed after the last handler.
using DesktopEventHandler = void (*)(XEvent& event);
// Handlers are kept until they are taken back or the desktop closes; adding one twice keeps one.
void handleDesktopEvents(DesktopEventHandler handler);
void stopHandlingDesktopEvents(DesktopEventHandler handler);

// Reads every event waiting on the connection, without waiting for more, and hands each to
// every handler.
void readDesktopEvents();
