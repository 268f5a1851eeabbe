/*
 * Presents a picture scaled on the CPU into the desktop's game window through an X image, all from
 * state held at file scope, so there is one presenter per process. openPresenter borrows the
 * desktop's connection and window, checks that the window's visual takes 32-bit pixels in the
 * scaler's order, subscribes noteWindowEvent to configure and expose events, makes a black GC and
 * probes for MIT-SHM. presentScaled reads waiting events, letterboxes the picture, remakes the
 * image when its place changes, waits for the previous shared put, scales into the image, paints
 * the bars when dirty and puts the image. closePresenter undoes all of it; the other calls do
 * nothing while it is closed.
 */
#include "presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "desktopx.h"
#include "scaler.h"

namespace {

// Lives from openPresenter to closePresenter; the connection and the window are the desktop's.
Display* display = nullptr;
Window window = 0;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;
bool sharedMemory = false;  // the server reads the image where it lies; off if it cannot
// Set from the window's attributes at open, then kept current by noteWindowEvent from
// ConfigureNotify.
irr::core::dimension2du windowSize;
bool barsDirty = true;  // the window changed or was exposed: its bars need painting again

// The image the scaled picture goes into, the size of its place in the window; made again
// when that place changes.
XImage* image = nullptr;
// Meaningful only while the image is a shared one; its id is removed right after the attach, so
// only the two mappings keep the memory alive.
XShmSegmentInfo segment{};
// The rectangle the current image was made for; left empty when there is no image, so the next
// present never finds a match and makes one.
irr::core::recti placed;
bool putPending = false;  // the server may still be reading the image

// XShmAttach returns before the server has answered, so an error shows only after the XSync that
// follows it, through this flag.
bool attachRefused = false;
int noteAttachRefused(Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

// The server has to be done with the image before it is written again.
void waitForPut()
{
    // XSync returns once the server has handled every request sent, the XShmPutImage among them;
    // without it the scaler could overwrite pixels the server is still reading.
    if (putPending)
        XSync(display, False);
    putPending = false;
}

void dropImage()
{
    if (!image)
        return;
    waitForPut();
    if (sharedMemory) {
        // The server's detach is synced before the local shmdt, so this process lets go of the
        // memory only after the server has.
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        // XDestroyImage frees image->data; here it points at the shared segment, which shmdt has
        // already let go of.
        image->data = nullptr;  // not Xlib's to free
    }
    XDestroyImage(image);
    image = nullptr;
    placed = irr::core::recti();
}

bool makeSharedImage(unsigned width, unsigned height)
{
    image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, width,
                            height);
    if (!image)
        return false;
    // One segment holds the whole image, bytes_per_line times height; for 1280 pixels of 4 bytes a
    // line is 5120 bytes.
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    // shmat reports failure as (void*)-1; a failed shmget gets the same value so one check covers
    // both.
    void* memory = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool attached = false;
    if (memory != reinterpret_cast<void*>(-1)) {
        segment.shmaddr = image->data = static_cast<char*>(memory);
        segment.readOnly = True;
        // a server elsewhere (over the network, another IPC namespace) answers with an error
        attachRefused = false;
        XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
        attached = XShmAttach(display, &segment);
        XSync(display, False);
        XSetErrorHandler(previous);
        attached = attached && !attachRefused;
    }
    // Done on success and failure alike, so a failed attempt leaves no segment behind.
    if (segment.shmid >= 0)
        shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
    if (attached)
        return true;
    if (memory != reinterpret_cast<void*>(-1))
        shmdt(memory);
    // Cleared so XDestroyImage does not free the shared memory; image ends null, which makeImage
    // relies on.
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
    return false;
}

bool makeImage(unsigned width, unsigned height)
{
    if (sharedMemory && makeSharedImage(width, height))
        return true;
    sharedMemory = false;  // plain puts from now on: slower, but the picture shows
    // A bytes_per_line of 0 lets Xlib work it out from the width, depth and 32-bit pad.
    image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image)
        return false;
    // Allocated with malloc so that XDestroyImage can free it with the image.
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    return true;
}

// The scaler writes 32-bit pixels in the machine's order: the server's images must be the same.
bool fourBytesAPixel()
{
    XImage* probe = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    if (!probe)
        return false;
    const uint32_t one = 1;
    // The lowest-addressed byte of 1 is nonzero only on a little-endian machine.
    const int machineOrder = *reinterpret_cast<const uint8_t*>(&one) ? LSBFirst : MSBFirst;
    // With red in bits 16 to 23 and blue in 0 to 7, a little-endian 32-bit pixel lies in memory as
    // B, G, R, A, the scaler's output order.
    const bool fits = probe->bits_per_pixel == 32 && probe->byte_order == machineOrder &&
                      visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                      visual->blue_mask == 0xFF;
    XDestroyImage(probe);
    return fits;
}

void noteWindowEvent(XEvent& event)
{
    // Events for other windows pass through untouched; they belong to other handlers.
    if (event.type == ConfigureNotify && event.xconfigure.window == window) {
        const irr::core::dimension2du size(unsigned(event.xconfigure.width),
                                           unsigned(event.xconfigure.height));
        // ConfigureNotify also reports moves and restacking; only a change of size makes the bars
        // dirty.
        barsDirty = barsDirty || size != windowSize;
        windowSize = size;
    } else if (event.type == Expose && event.xexpose.window == window) {
        barsDirty = true;
    }
}

void paintBars(const irr::core::recti& place)
{
    const int width = int(windowSize.Width), height = int(windowSize.Height);
    // Left, right, top and bottom; top and bottom span the full width over the corners. A
    // 1920x1080 window with the picture at (0,60)-(1920,1020) gets two 1920x60 bars, the side ones
    // being empty.
    const XRectangle bars[] = {
        {0, 0, (unsigned short)place.UpperLeftCorner.X, (unsigned short)height},
        {short(place.LowerRightCorner.X), 0, (unsigned short)(width - place.LowerRightCorner.X),
         (unsigned short)height},
        {0, 0, (unsigned short)width, (unsigned short)place.UpperLeftCorner.Y},
        {0, short(place.LowerRightCorner.Y), (unsigned short)width,
         (unsigned short)(height - place.LowerRightCorner.Y)},
    };
    for (const XRectangle& bar : bars)
        if (bar.width > 0 && bar.height > 0)
            XFillRectangle(display, window, gc, bar.x, bar.y, bar.width, bar.height);
    barsDirty = false;
}

}  // namespace

bool openPresenter()
{
    // A second open is a no-op that reports success.
    if (display)
        return true;
    display = desktopDisplay();
    window = desktopWindow();
    XWindowAttributes attributes;
    if (!display || !window || !XGetWindowAttributes(display, window, &attributes)) {
        // closePresenter runs only while display is set: here it is, and the reset leaves
        // presenterOpen false.
        closePresenter();
        return false;
    }
    visual = attributes.visual;
    depth = attributes.depth;
    windowSize = irr::core::dimension2du(unsigned(attributes.width), unsigned(attributes.height));
    // Needs visual and depth from just above.
    if (!fourBytesAPixel()) {
        closePresenter();
        return false;
    }
    watchGameWindow(StructureNotifyMask | ExposureMask);
    handleDesktopEvents(noteWindowEvent);
    XGCValues values;
    values.graphics_exposures = False;
    // Black in a 32-bit visual needs the alpha byte set, otherwise the bars would be transparent.
    values.foreground = depth == 32 ? 0xFF000000ul : 0ul;  // black, opaque
    gc = XCreateGC(display, window, GCGraphicsExposures | GCForeground, &values);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // Only says the extension is there; an attach can still be refused, which makeImage handles.
    sharedMemory = XShmQueryVersion(display, &major, &minor, &pixmaps);
    barsDirty = true;
    return true;
}

bool presenterOpen()
{
    return display != nullptr;
}

irr::core::dimension2du presenterWindowSize()
{
    // Dispatches to noteWindowEvent, which updates windowSize.
    if (display)
        readDesktopEvents();
    return windowSize;
}

void presentScaled(const PicturePixels& picture)
{
    if (!display)
        return;
    // Events first, so a resize is honoured this very frame.
    readDesktopEvents();
    const irr::core::recti place = letterbox(picture.size, windowSize);
    // Nothing to draw when the window has no area.
    if (place.getWidth() <= 0 || place.getHeight() <= 0)
        return;
    // A 640x360 picture in a window grown from 1280x720 to 1920x1080 moves from (0,0)-(1280,720)
    // to (0,0)-(1920,1080), so the image is made again and the bars repainted.
    if (!image || place != placed) {
        dropImage();
        if (!makeImage(unsigned(place.getWidth()), unsigned(place.getHeight())))
            return;
        placed = place;
        barsDirty = true;
    }
    waitForPut();
    scaleNearest(picture, reinterpret_cast<uint8_t*>(image->data),
                 irr::core::dimension2du(unsigned(image->width), unsigned(image->height)),
                 image->bytes_per_line);
    if (barsDirty)
        paintBars(place);
    const int x = place.UpperLeftCorner.X, y = place.UpperLeftCorner.Y;
    if (sharedMemory) {
        // No completion event is asked for: putPending and the XSync in waitForPut stand in for
        // it.
        XShmPutImage(display, window, gc, image, 0, 0, x, y, unsigned(image->width),
                     unsigned(image->height), False);
        putPending = true;
    } else {
        // The pixels go out with this request, so the image can be written again at once and
        // putPending stays false.
        XPutImage(display, window, gc, image, 0, 0, x, y, unsigned(image->width),
                  unsigned(image->height));
    }
    // Sends the requests without waiting for the server.
    XFlush(display);
}

void closePresenter()
{
    if (!display)
        return;
    // The handler goes first; the image and GC are freed while display is still set, and only then
    // are the statics cleared.
    stopHandlingDesktopEvents(noteWindowEvent);
    dropImage();
    if (gc)
        XFreeGC(display, gc);
    XFlush(display);
    display = nullptr;
    window = 0;
    visual = nullptr;
    gc = nullptr;
    sharedMemory = false;
    windowSize = irr::core::dimension2du();
}
