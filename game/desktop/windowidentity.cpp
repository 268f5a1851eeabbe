/*
 * Gives the game's window its class hint and icon through the desktop's connection. Each icon size
 * found in media is read with the engine and packed into one _NET_WM_ICON array; the window's
 * class is set even when no icon could be read.
 */
#include "windowidentity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktopx.h"
#include "logline.h"
#include "windowproperty.h"
#include "zarvikidentity.h"

namespace {

void warn(const char* text)
{
    logLine("Warning: %s\n", text);
}

// _NET_WM_ICON: width, height and ARGB pixels per size, one after another, as longs as Xlib's
// 32-bit properties are.
std::vector<unsigned long> iconData(irr::video::IVideoDriver* video)
{
    std::vector<unsigned long> data;
    for (int size : windowIconSizes) {
        // A size whose file is missing or unreadable is skipped; the rest still make the icon.
        const std::string file = "media/" + iconFileName(size);
        irr::video::IImage* image = video->createImageFromFile(file.c_str());
        if (!image)
            continue;
        const irr::core::dimension2du dim = image->getDimension();
        // Each size adds width, height, then width times height pixels: 258 longs for 16x16.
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
    Display* display = desktopDisplay();
    if (!display) {
        warn("the game window could not be given its name and icon (no X display).");
        return;
    }
    const Window window = desktopWindow();
    if (!window) {
        warn("the game window could not be given its name and icon (window not found).");
        return;
    }
    // the desktop file's StartupWMClass; the launcher's GTK windows carry the same. Xlib wants
    // writable strings.
    std::string instance = windowInstanceName;
    std::string windowClass = windowClassName;
    XClassHint hint{instance.data(), windowClass.data()};
    XSetClassHint(display, window, &hint);
    const std::vector<unsigned long> icon = iconData(device->getVideoDriver());
    if (icon.empty())
        warn("the game window has no icon (media/icon*.png could not be read).");
    else
        setWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False),
                          XA_CARDINAL, icon);
    // Sends the hints now rather than with some later request.
    XFlush(display);
}
