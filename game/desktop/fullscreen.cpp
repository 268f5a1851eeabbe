#include "fullscreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "desktopx.h"
#include "logline.h"
#include "windowproperty.h"

namespace {

// How long the window manager gets for each answer: a busy desktop takes a moment.
const std::chrono::milliseconds answerWait(3000);
const std::chrono::milliseconds pollInterval(10);
// EWMH: a client message that adds a state; the request comes from an ordinary application
const long stateAdd = 1;
const long sourceApplication = 1;

struct Area {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool holds(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

template <typename Condition>
bool waitFor(Display* display, Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + answerWait;
    while (true) {
        XSync(display, False);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

// The window's own area (without frame) on the root window.
Area windowArea(Display* display, Window window)
{
    Area area;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return area;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y,
                          &child);
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

// The monitor under the pointer: where the player pressed Play. Without RandR's monitors, the
// whole screen; with the pointer on none of them, the primary one.
Area monitorUnderPointer(Display* display)
{
    const Window root = DefaultRootWindow(display);
    Area chosen;
    chosen.width = DisplayWidth(display, DefaultScreen(display));
    chosen.height = DisplayHeight(display, DefaultScreen(display));
    Window rootReturn = 0, child = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, root, &rootReturn, &child, &px, &py, &wx, &wy, &buttons);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return chosen;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    int pick = -1;
    for (int i = 0; i < count && pick < 0; ++i) {
        const Area area{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (area.holds(px, py))
            pick = i;
    }
    for (int i = 0; i < count && pick < 0; ++i)
        if (monitors[i].primary)
            pick = i;
    if (pick < 0 && count > 0)
        pick = 0;
    if (pick >= 0)
        chosen = Area{monitors[pick].x, monitors[pick].y, monitors[pick].width,
                      monitors[pick].height};
    if (monitors)
        XRRFreeMonitors(monitors);
    return chosen;
}

// Why the window stays a window, or nullptr once it covers a monitor.
const char* goFullScreen(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!windowPropertyHolds(display, root, supported, fullScreen))
        return "no window manager that offers it";
    // a window manager answers only for a window it has taken in, which it marks with WM_STATE
    const Atom icccmState = XInternAtom(display, "WM_STATE", False);
    if (!waitFor(display, [&] { return windowHasProperty(display, window, icccmState); }))
        return "the window manager did not take the window in";

    // the window manager fills the monitor the window is on: put it on the pointer's first
    const Area monitor = monitorUnderPointer(display);
    const Area before = windowArea(display, window);
    const int x = monitor.x + std::max(0, (monitor.width - before.width) / 2);
    const int y = monitor.y + std::max(0, (monitor.height - before.height) / 2);
    XMoveWindow(display, window, x, y);
    waitFor(display, [&] {
        const Area now = windowArea(display, window);
        return monitor.holds(now.x + now.width / 2, now.y + now.height / 2);
    });

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = netState;
    request.xclient.format = 32;
    request.xclient.data.l[0] = stateAdd;
    request.xclient.data.l[1] = long(fullScreen);
    request.xclient.data.l[2] = 0;
    request.xclient.data.l[3] = sourceApplication;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);

    const bool covered = waitFor(display, [&] {
        const Area now = windowArea(display, window);
        return windowPropertyHolds(display, window, netState, fullScreen) && now.x == monitor.x &&
               now.y == monitor.y && now.width == monitor.width && now.height == monitor.height;
    });
    // full screen on another monitor than asked for is still full screen
    if (!covered && !windowPropertyHolds(display, window, netState, fullScreen))
        return "the window manager did not grant it";
    return nullptr;
}

}  // namespace

void makeGameWindowFullScreen(irr::IrrlichtDevice* device)
{
    Display* display = desktopDisplay();
    const Window window = desktopWindow();
    const char* failure = !display  ? "no X display"
                          : !window ? "window not found"
                                    : goFullScreen(display, window);
    if (failure) {
        logLine("Warning: full screen is not available (%s); the game plays in a window.\n",
                failure);
        return;
    }
    // the engine takes the window's new size at its next look at its messages: let that be now,
    // before the first frame is drawn
    device->run();
}
