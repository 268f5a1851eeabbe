#include "windowidentity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logline.h"

namespace {

// what the desktop file's StartupWMClass names; the launcher's GTK windows carry the same
char windowInstance[] = "zarvik";
char windowClass[] = "Zarvik";
// the icon theme's sizes a task switcher picks from; more would only fatten the property
const int windowIconSizes[] = {16, 32, 48, 64, 128};
// a window manager nests the game's window in a frame or two below the root
const int deepestFrameLevel = 3;

void warn(const char* text)
{
    logLine("Warning: %s\n", text);
}

struct Client {
    XID base = 0;
    XID mask = 0;
};

// The X clients this process has open: the engine's connection is among them.
std::vector<Client> ownClients(Display* display)
{
    std::vector<Client> own;
    int events = 0, errors = 0, major = 0, minor = 0;
    if (!XResQueryExtension(display, &events, &errors) ||
        !XResQueryVersion(display, &major, &minor) || major * 100 + minor < 102)
        return own;
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(display, &count, &clients))  // an Xlib status: zero is failure
        return own;
    const pid_t self = getpid();
    for (int i = 0; i < count; ++i) {
        if (clients[i].resource_base == 0)
            continue;  // the server itself; a query for client 0 would answer for every client
        XResClientIdSpec spec{clients[i].resource_base, XRES_CLIENT_ID_PID_MASK};
        long found = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(display, 1, &spec, &found, &ids) != Success)  // an X error code
            continue;
        for (long j = 0; j < found; ++j)
            if (XResGetClientPid(&ids[j]) == self)
                own.push_back({clients[i].resource_base, clients[i].resource_mask});
        XResClientIdsDestroy(found, ids);
    }
    XFree(clients);
    return own;
}

bool ownedBy(const std::vector<Client>& clients, Window window)
{
    for (const Client& c : clients)
        if ((window & ~c.mask) == c.base)
            return true;
    return false;
}

// The first window of ours below `parent` whose parent is not ours: the top-level one the
// engine made, inside whatever frames the window manager put round it.
Window findOwnWindow(Display* display, Window parent, const std::vector<Client>& clients, int level)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        if (ownedBy(clients, children[i]))
            found = children[i];
    for (unsigned int i = 0; i < count && !found && level < deepestFrameLevel; ++i)
        found = findOwnWindow(display, children[i], clients, level + 1);
    if (children)
        XFree(children);
    return found;
}

// The engine hands out its window only with OpenGL; with the software renderer it is the one
// window on the screen that an X connection of this process made.
Window gameWindow(irr::IrrlichtDevice* device, Display* display)
{
    irr::video::IVideoDriver* video = device->getVideoDriver();
    const irr::video::SExposedVideoData& exposed = video->getExposedVideoData();
    if (video->getDriverType() == irr::video::EDT_OPENGL && exposed.OpenGLLinux.X11Window)
        return Window(exposed.OpenGLLinux.X11Window);
    // the engine may still hold the window's creation in its connection's queue: asking where
    // the pointer is makes that connection send it and wait for the answer
    if (irr::gui::ICursorControl* cursor = device->getCursorControl())
        cursor->getPosition();
    const std::vector<Client> clients = ownClients(display);
    if (clients.empty())
        return 0;
    return findOwnWindow(display, DefaultRootWindow(display), clients, 0);
}

// _NET_WM_ICON: width, height and ARGB pixels per size, one after another, as longs as Xlib's
// 32-bit properties are.
std::vector<unsigned long> iconData(irr::video::IVideoDriver* video)
{
    std::vector<unsigned long> data;
    for (int size : windowIconSizes) {
        const std::string file = "media/icon" + std::to_string(size) + ".png";
        irr::video::IImage* image = video->createImageFromFile(file.c_str());
        if (!image)
            continue;
        const irr::core::dimension2du dim = image->getDimension();
        data.push_back(dim.Width);
        data.push_back(dim.Height);
        for (irr::u32 y = 0; y < dim.Height; ++y)
            for (irr::u32 x = 0; x < dim.Width; ++x)
                data.push_back(image->getPixel(x, y).color);
        image->drop();
    }
    return data;
}

}  // namespace

void nameGameWindow(irr::IrrlichtDevice* device)
{
    // a connection of our own: the engine keeps its own to itself
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        warn("the game window could not be given its name and icon (no X display).");
        return;
    }
    const Window window = gameWindow(device, display);
    if (!window) {
        warn("the game window could not be given its name and icon (window not found).");
        XCloseDisplay(display);
        return;
    }
    XClassHint hint{windowInstance, windowClass};
    XSetClassHint(display, window, &hint);
    const std::vector<unsigned long> icon = iconData(device->getVideoDriver());
    if (icon.empty())
        warn("the game window has no icon (media/icon*.png could not be read).");
    else
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        int(icon.size()));
    XCloseDisplay(display);  // sends what is still queued
}
