/* A benchmark aid, never part of the game: loaded with LD_PRELOAD into the game under Xvfb, it
 * writes the monotonic time of every frame the game presents (glXSwapBuffers for OpenGL,
 * XPutImage for the software renderer), one line each, to the file named by
 * ZARVIK_PRESENT_LOG. bench.py reads the gaps between frames from it. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* presentLog;
static int insideSwap;  /* Mesa's software GLX presents a swap through XPutImage: one frame */

static void notePresent(void)
{
    if (!presentLog) {
        const char* path = getenv("ZARVIK_PRESENT_LOG");
        if (!path || !(presentLog = fopen(path, "w")))
            return;
        setvbuf(presentLog, NULL, _IOLBF, 0);
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(presentLog, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*real)(Display*, GLXDrawable);
    if (!real)
        real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    ++insideSwap;
    real(display, drawable);
    --insideSwap;
    notePresent();
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY,
              int destX, int destY, unsigned int width, unsigned int height)
{
    static int (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                       unsigned int);
    if (!real)
        real = (int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                        unsigned int))dlsym(RTLD_NEXT, "XPutImage");
    int result = real(display, drawable, gc, image, srcX, srcY, destX, destY, width, height);
    /* the engine puts small images too (its cursor); a frame covers the window */
    if (!insideSwap && width >= 64 && height >= 64)
        notePresent();
    return result;
}
