/*
 * Lists the screen modes of the default X screen in up to three passes: the modes of the main
 * RandR 1.2 output, the older RandR list of screen sizes when that gave nothing, and the screen's
 * current size when both gave nothing, so an opened display always yields at least one mode. Bits
 * per pixel are worked out once and shared by every entry. An output's modes are only ids, each
 * looked up in the screen resources' mode table to get its size.
 */
#include "xrandrmodes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Bits per pixel of the default depth; depth 24 is stored in 32-bit pixels, as Windows reports it.
uint32_t defaultBitsPerPixel(Display* display, int screen)
{
    // Falls back to the depth itself when no pixmap format has that depth; when several match, the
    // last one wins, e.g. depth 24 with a 32-bit format gives 32.
    const int depth = DefaultDepth(display, screen);
    uint32_t bits = uint32_t(depth);
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; formats && i < count; ++i) {
        if (formats[i].depth == depth)
            bits = uint32_t(formats[i].bits_per_pixel);
    }
    if (formats)
        XFree(formats);
    return bits;
}

// The output the desktop is shown on: the primary one, else the first connected one.
RROutput mainOutput(Display* display, Window root, XRRScreenResources* resources)
{
    RROutput primary = XRRGetOutputPrimary(display, root);
    // A primary output of None skips this loop, and a primary missing from these resources' output
    // list is not used.
    for (int i = 0; primary && i < resources->noutput; ++i) {
        if (resources->outputs[i] == primary)
            return primary;
    }
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        // An output counts only if it is connected and offers at least one mode.
        const bool connected = info && info->connection == RR_Connected && info->nmode > 0;
        if (info)
            XRRFreeOutputInfo(info);
        if (connected)
            return resources->outputs[i];
    }
    return None;
}

void addOutputModes(Display* display, Window root, uint32_t bits, std::vector<ReportedMode>& modes)
{
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources)
        return;
    const RROutput output = mainOutput(display, root, resources);
    XRROutputInfo* info = output ? XRRGetOutputInfo(display, resources, output) : nullptr;
    // A null info, from None or a failed query, leaves the list untouched; ids with no entry in
    // the mode table are skipped, and each id adds one entry, so refresh-rate variants repeat a
    // size.
    for (int m = 0; info && m < info->nmode; ++m) {
        for (int i = 0; i < resources->nmode; ++i) {
            const XRRModeInfo& mode = resources->modes[i];
            if (mode.id == info->modes[m]) {
                modes.push_back({bits, int32_t(mode.width), int32_t(mode.height)});
                break;
            }
        }
    }
    if (info)
        XRRFreeOutputInfo(info);
    XRRFreeScreenResources(resources);
}

}  // namespace

std::vector<ReportedMode> reportDisplayModes()
{
    std::vector<ReportedMode> modes;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return modes;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const uint32_t bits = defaultBitsPerPixel(display, screen);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool randr = XRRQueryExtension(display, &eventBase, &errorBase) &&
                       XRRQueryVersion(display, &major, &minor);
    // Output modes need RandR 1.2 or later, e.g. 1.1 goes straight to the size list.
    if (randr && (major > 1 || (major == 1 && minor >= 2)))
        addOutputModes(display, root, bits, modes);
    // Also runs when a 1.2 server reported no output modes.
    if (modes.empty() && randr) {
        // servers with the older interface only list screen sizes
        int count = 0;
        XRRScreenSize* sizes = XRRSizes(display, screen, &count);
        for (int i = 0; sizes && i < count; ++i)
            modes.push_back({bits, int32_t(sizes[i].width), int32_t(sizes[i].height)});
    }
    if (modes.empty()) {
        // no RandR at all: the one mode the screen is in
        modes.push_back({bits, int32_t(DisplayWidth(display, screen)),
                         int32_t(DisplayHeight(display, screen))});
    }
    // The list holds only copied numbers, so nothing refers to the display after it is closed.
    XCloseDisplay(display);
    return modes;
}
