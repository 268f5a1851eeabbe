#include "desktop.h"

#include <algorithm>
#include <vector>

#include "desktopx.h"
#include "findwindow.h"

namespace {

// Lives from openDesktop to closeDesktop.
Display* display = nullptr;
Window window = 0;
long watched = NoEventMask;  // what this connection asked to hear of the window
std::vector<DesktopEventHandler> handlers;

}  // namespace

void openDesktop(irr::IrrlichtDevice* device)
{
    if (display)
        return;
    display = XOpenDisplay(nullptr);
    if (display)
        window = findGameWindow(device, display);
}

void closeDesktop()
{
    if (display)
        XCloseDisplay(display);  // sends what is still queued
    display = nullptr;
    window = 0;
    watched = NoEventMask;
    handlers.clear();
}

Display* desktopDisplay()
{
    return display;
}

Window desktopWindow()
{
    return window;
}

void watchGameWindow(long eventMask)
{
    if (!display || !window || (watched & eventMask) == eventMask)
        return;
    watched |= eventMask;
    // this connection's own interest in the window: the engine's stays as it is
    XSelectInput(display, window, watched);
}

void handleDesktopEvents(DesktopEventHandler handler)
{
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
}

void stopHandlingDesktopEvents(DesktopEventHandler handler)
{
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

void readDesktopEvents()
{
    if (!display)
        return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // an extension's event (Present's) carries its data apart: fetched once for every handler
        const bool hasData = XGetEventData(display, &event.xcookie);
        // a handler may take itself back
        const std::vector<DesktopEventHandler> now = handlers;
        for (DesktopEventHandler handler : now)
            handler(event);
        if (hasData)
            XFreeEventData(display, &event.xcookie);
    }
}
