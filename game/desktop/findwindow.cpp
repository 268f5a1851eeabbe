#include "findwindow.h"

#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <vector>

namespace {

// a window manager nests the game's window in a frame or two below the root
const int deepestFrameLevel = 3;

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
}  // namespace

Window findGameWindow(irr::IrrlichtDevice* device, Display* display)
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

