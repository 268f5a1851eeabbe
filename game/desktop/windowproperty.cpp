#include "windowproperty.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>

namespace {

// Longs asked for in one reply: an icon of every window size fits in a few.
const long chunkLongs = 65536;
const unsigned long itemBits = 0xFFFFFFFFul;

// Xlib's default answer to an error is to end the process; a window gone between two calls is
// no reason to. The answer to a request that has a reply comes with that reply, so no wait.
bool failed = false;
int noteFailure(Display*, XErrorEvent*)
{
    failed = true;
    return 0;
}

// The property as it lies: its type, item size, and bytes (all of them, in as many replies as
// it takes). False when the window is gone.
bool readProperty(Display* display, Window window, Atom property, long longest, Atom& type,
                  int& format, std::vector<unsigned long>& items)
{
    items.clear();
    failed = false;
    XErrorHandler previous = XSetErrorHandler(noteFailure);
    long offset = 0;
    bool ok = true;
    while (ok) {
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ok = XGetWindowProperty(display, window, property, offset, std::min(longest, chunkLongs),
                                False, AnyPropertyType, &type, &format, &count, &after,
                                &data) == Success &&
             !failed;
        if (ok && data && format == 32) {
            // Xlib widens each item as a signed long: the top bit would spread to the rest
            const long* longs = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                items.push_back(static_cast<unsigned long>(longs[i]) & itemBits);
        }
        if (data)
            XFree(data);
        if (!ok || after == 0 || type == None || format != 32 || longest <= chunkLongs)
            break;
        offset += chunkLongs;
        longest -= chunkLongs;
    }
    XSetErrorHandler(previous);
    return ok;
}

}  // namespace

std::vector<unsigned long> windowProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom found = None;
    int format = 0;
    std::vector<unsigned long> items;
    if (!readProperty(display, window, property, LONG_MAX, found, format, items) || found != type ||
        format != 32)
        items.clear();
    return items;
}

bool windowHasProperty(Display* display, Window window, Atom property)
{
    Atom found = None;
    int format = 0;
    std::vector<unsigned long> items;
    return readProperty(display, window, property, 0, found, format, items) && found != None;
}

bool windowPropertyHolds(Display* display, Window window, Atom property, Atom atom)
{
    const std::vector<unsigned long> atoms = windowProperty(display, window, property, XA_ATOM);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

void setWindowProperty(Display* display, Window window, Atom property, Atom type,
                       const std::vector<unsigned long>& items)
{
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}
