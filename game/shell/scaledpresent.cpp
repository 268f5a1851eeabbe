/*
 * Shows a picture in the game's X window, scaled to fill it with its shape kept, through a second
 * X connection of its own. openScaledPresent opens that connection, finds the window and accepts
 * it only for a 32-bit visual in the machine's byte order, noting whether shared memory is
 * offered. closeScaledPresent undoes all of it, and the other calls do nothing while closed. Each
 * presentScaled reads size and expose events, places the picture with letterbox, remakes the image
 * when that place changes, waits for the last shared put, scales with scaleNearest, paints bars
 * when needed and puts the image.
 */
#include "scaledpresent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZARVIK_GATHER_AVX2 1
#endif

#include "picture.h"
#include "x11window.h"

namespace {

// Lives from openScaledPresent to closeScaledPresent.
Display* display = nullptr;
Window window = 0;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;
bool sharedMemory = false;  // the server reads the image where it lies; off if it cannot
// Set at open from the window's attributes, then kept current by readEvents from ConfigureNotify.
irr::core::dimension2du windowSize;
bool barsDirty = true;  // the window changed or was exposed: its bars need painting again

// The image the scaled picture goes into, the size of its place in the window; made again
// when that place changes.
XImage* image = nullptr;
XShmSegmentInfo segment{};
irr::core::recti placed;
bool putPending = false;  // the server may still be reading the image

// Set by noteAttachRefused, the error handler installed only around XShmAttach in makeSharedImage.
bool attachRefused = false;
int noteAttachRefused(Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

// The server has to be done with the image before it is written again.
void waitForPut()
{
    // XShmPutImage is sent without a completion event, so a round trip with XSync is what shows
    // the server has read the image; a plain put never sets putPending.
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
        // The server detaches and the round trip completes before this side detaches; clearing
        // data keeps XDestroyImage from freeing memory it did not allocate.
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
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
    // Sized from the row stride the server chose, not from width times four.
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    void* memory = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool attached = false;
    if (memory != reinterpret_cast<void*>(-1)) {
        segment.shmaddr = image->data = static_cast<char*>(memory);
        segment.readOnly = True;
        // a server elsewhere (over the network, another IPC namespace) answers with an error
        attachRefused = false;
        // The attach's error arrives asynchronously; XSync makes it arrive while noteAttachRefused
        // is in place, and the previous handler is restored right after.
        XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
        attached = XShmAttach(display, &segment);
        XSync(display, False);
        XSetErrorHandler(previous);
        attached = attached && !attachRefused;
    }
    if (segment.shmid >= 0)
        shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
    if (attached)
        return true;
    // On any failure each step is undone and image is left null, so makeImage can try a plain one.
    if (memory != reinterpret_cast<void*>(-1))
        shmdt(memory);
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
    // bytes_per_line 0 lets Xlib compute the stride with 32-bit padding; the pixels are allocated
    // here with malloc.
    image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image)
        return false;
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
    // A 1x1 image is made only to learn the server's bits per pixel and byte order for this
    // visual.
    XImage* probe = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    if (!probe)
        return false;
    const uint32_t one = 1;
    // The first byte of the value 1 is nonzero only on a little-endian machine.
    const int machineOrder = *reinterpret_cast<const uint8_t*>(&one) ? LSBFirst : MSBFirst;
    const bool fits = probe->bits_per_pixel == 32 && probe->byte_order == machineOrder &&
                      visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                      visual->blue_mask == 0xFF;
    XDestroyImage(probe);
    return fits;
}

void readEvents()
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // On ConfigureNotify only a size change dirties the bars, since a move leaves them in
        // place; any Expose repaints them.
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            const irr::core::dimension2du size(unsigned(event.xconfigure.width),
                                               unsigned(event.xconfigure.height));
            barsDirty = barsDirty || size != windowSize;
            windowSize = size;
        } else if (event.type == Expose) {
            barsDirty = true;
        }
    }
}

void paintBars(const irr::core::recti& place)
{
    const int width = int(windowSize.Width), height = int(windowSize.Height);
    // Left, right, top and bottom of the window outside place; corners are painted twice. A place
    // from x 240 to 1680 in a 1920 by 1080 window gives side bars 240 wide and top and bottom bars
    // of height 0, which are skipped.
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

// opaque whatever the renderer left in the alpha byte: a 32-bit visual would show it through
const uint32_t opaque = 0xFF000000u;

uint32_t redBlueSwapped(uint32_t pixel)
{
    // Exchanges the lowest and third bytes and keeps the other two: 0x11223344 becomes 0x11443322.
    return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
}

template <bool redFirst>
void gatherRow(const uint32_t* in, const uint32_t* sourceColumn, uint32_t* out, uint32_t width)
{
    // sourceColumn gives, for each output column, the input column to take; alpha is forced
    // opaque.
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t pixel = in[sourceColumn[x]];
        out[x] = (redFirst ? redBlueSwapped(pixel) : pixel) | opaque;
    }
}

#ifdef ZARVIK_GATHER_AVX2
// Eight pixels an instruction where the processor has it: the row's gather is most of the
// scaling's time, and Debian's baseline processor lacks the instruction, so it is chosen at run
// time.
template <bool redFirst>
__attribute__((target("avx2"))) void gatherRowAvx2(const uint32_t* in,
                                                    const uint32_t* sourceColumn, uint32_t* out,
                                                    uint32_t width)
{
    const __m256i alpha = _mm256_set1_epi32(int(opaque));
    const __m256i swapRedBlue = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12,
                                                 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13,
                                                 12, 15);
    uint32_t x = 0;
    // Whole groups of eight go through the gather; the fewer than eight left over go through the
    // plain loop.
    for (; x + 8 <= width; x += 8) {
        const __m256i columns =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceColumn + x));
        __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), columns, 4);
        if (redFirst)
            pixels = _mm256_shuffle_epi8(pixels, swapRedBlue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(pixels, alpha));
    }
    gatherRow<redFirst>(in, sourceColumn + x, out + x, width - x);
}
#endif

using GatherRow = void (*)(const uint32_t*, const uint32_t*, uint32_t*, uint32_t);

GatherRow bestGatherRow(bool redFirst)
{
#ifdef ZARVIK_GATHER_AVX2
    // Asked of the processor at run time, so a build that holds AVX2 code still runs on a
    // processor without it.
    if (__builtin_cpu_supports("avx2"))
        return redFirst ? gatherRowAvx2<true> : gatherRowAvx2<false>;
#endif
    return redFirst ? gatherRow<true> : gatherRow<false>;
}

}  // namespace

void scaleNearest(const PicturePixels& from, uint8_t* to, const irr::core::dimension2du& toSize,
                  int toPitch)
{
    const uint64_t fromWidth = from.size.Width, fromHeight = from.size.Height;
    const uint32_t width = toSize.Width, height = toSize.Height;
    // Any empty side or missing buffer leaves the output untouched.
    if (!from.data || !to || fromWidth == 0 || fromHeight == 0 || width == 0 || height == 0)
        return;
    // Chosen once, on the first call.
    static const GatherRow inOrder = bestGatherRow(false), swapped = bestGatherRow(true);
    const GatherRow gather = from.redFirst ? swapped : inOrder;
    std::vector<uint32_t> sourceColumn(width);
    for (uint32_t x = 0; x < width; ++x)
        sourceColumn[x] = uint32_t((2 * x + 1) * fromWidth / (2 * uint64_t(width)));
    // No row equals fromHeight, so the first output row is never a copy and the previous row is
    // only read once one exists.
    uint64_t lastRow = fromHeight;  // none yet
    for (uint32_t y = 0; y < height; ++y) {
        const uint64_t row = (2 * uint64_t(y) + 1) * fromHeight / (2 * uint64_t(height));
        uint32_t* out = reinterpret_cast<uint32_t*>(to + size_t(y) * size_t(toPitch));
        // Enlarging vertically repeats input rows: the row already scaled is copied instead of
        // gathered again.
        if (row == lastRow) {
            std::memcpy(out, to + size_t(y - 1) * size_t(toPitch), size_t(width) * 4);
            continue;
        }
        // A bottom-up picture holds its bottom row first in memory.
        const uint64_t memoryRow = from.bottomUp ? fromHeight - 1 - row : row;
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(from.data + size_t(memoryRow) * size_t(from.pitch));
        gather(in, sourceColumn.data(), out, width);
        lastRow = row;
    }
}

bool openScaledPresent(irr::IrrlichtDevice* device)
{
    // A second call while open keeps the existing connection.
    if (display)
        return true;
    display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    window = findGameWindow(device, display);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes)) {
        // closeScaledPresent frees what has been made so far and leaves the module closed.
        closeScaledPresent();
        return false;
    }
    visual = attributes.visual;
    depth = attributes.depth;
    windowSize = irr::core::dimension2du(unsigned(attributes.width), unsigned(attributes.height));
    if (!fourBytesAPixel()) {
        closeScaledPresent();
        return false;
    }
    // this connection's own interest in the window: the engine's is untouched
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XGCValues values;
    values.graphics_exposures = False;
    values.foreground = depth == 32 ? 0xFF000000ul : 0ul;  // black, opaque
    gc = XCreateGC(display, window, GCGraphicsExposures | GCForeground, &values);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // The extension's presence only allows a try; makeImage still falls back to plain images when
    // an attach fails.
    sharedMemory = XShmQueryVersion(display, &major, &minor, &pixmaps);
    barsDirty = true;
    return true;
}

bool scaledPresentOpen()
{
    return display != nullptr;
}

irr::core::dimension2du scaledPresentWindowSize()
{
    // Events are read first so a resize since the last frame is seen.
    if (display)
        readEvents();
    return windowSize;
}

void presentScaled(const PicturePixels& picture)
{
    if (!display)
        return;
    readEvents();
    const irr::core::recti place = letterbox(picture.size, windowSize);
    // A window too small for any picture gets no frame.
    if (place.getWidth() <= 0 || place.getHeight() <= 0)
        return;
    // A new place means a new image size and newly uncovered bars.
    if (!image || place != placed) {
        dropImage();
        if (!makeImage(unsigned(place.getWidth()), unsigned(place.getHeight())))
            return;
        placed = place;
        barsDirty = true;
    }
    // The server may still be reading the last shared put from this image.
    waitForPut();
    scaleNearest(picture, reinterpret_cast<uint8_t*>(image->data),
                 irr::core::dimension2du(unsigned(image->width), unsigned(image->height)),
                 image->bytes_per_line);
    if (barsDirty)
        paintBars(place);
    const int x = place.UpperLeftCorner.X, y = place.UpperLeftCorner.Y;
    if (sharedMemory) {
        XShmPutImage(display, window, gc, image, 0, 0, x, y, unsigned(image->width),
                     unsigned(image->height), False);
        putPending = true;
    } else {
        XPutImage(display, window, gc, image, 0, 0, x, y, unsigned(image->width),
                  unsigned(image->height));
    }
    // Sends the requests without waiting for the server.
    XFlush(display);
}

void closeScaledPresent()
{
    if (!display)
        return;
    // The image goes first, while the connection is open, so its shared memory can be detached.
    dropImage();
    if (gc)
        XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr;
    window = 0;
    visual = nullptr;
    gc = nullptr;
    sharedMemory = false;
    windowSize = irr::core::dimension2du();
}
