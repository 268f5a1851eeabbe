/* A benchmark aid, never part of the game: loaded with LD_PRELOAD into the game under Xvfb, it
 * writes a line for every frame the game presents (glXSwapBuffers for OpenGL, XPutImage for the
 * software renderer, XShmPutImage for a picture the CPU scaled to a full-screen window) to the file named by ZARVIK_PRESENT_LOG: the monotonic time in seconds,
 * then, for the presenting thread and all in nanoseconds: its CPU time, the time it has spent
 * runnable but waiting for a core (the kernel's schedstat), the time it has slept in nanosleep
 * and clock_nanosleep, and the time it has spent inside the presenting calls. bench.py reads the
 * gaps between frames from it, and what the game's thread did during them. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

static FILE* presentLog;
static __thread long long slept;      /* ns this thread spent in the sleep calls */
static __thread long long presenting; /* ns it spent inside glXSwapBuffers or a frame's XPutImage */
static int schedFile = -1; /* /proc/thread-self/schedstat of the presenting thread */
static int insideSwap;  /* Mesa's software GLX presents a swap through XPutImage: one frame */

static long long nanoseconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void notePresent(void)
{
    if (!presentLog) {
        const char* path = getenv("ZARVIK_PRESENT_LOG");
        if (!path || !(presentLog = fopen(path, "w")))
            return;
        setvbuf(presentLog, NULL, _IOLBF, 0);
        schedFile = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    }
    struct timespec now, cpu;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    /* "<on cpu ns> <waiting on a run queue ns> <time slices>"; -1 when the kernel keeps none */
    long long waited = -1;
    char stat[96];
    ssize_t n = schedFile >= 0 ? pread(schedFile, stat, sizeof stat - 1, 0) : -1;
    if (n > 0) {
        stat[n] = '\0';
        long long onCpu;
        if (sscanf(stat, "%lld %lld", &onCpu, &waited) != 2)
            waited = -1;
    }
    fprintf(presentLog, "%lld.%09ld %lld %lld %lld %lld\n", (long long)now.tv_sec, now.tv_nsec,
            (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec, waited, slept, presenting);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*real)(Display*, GLXDrawable);
    if (!real)
        real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    long long start = nanoseconds(CLOCK_MONOTONIC);
    ++insideSwap;
    real(display, drawable);
    --insideSwap;
    presenting += nanoseconds(CLOCK_MONOTONIC) - start;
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
    long long start = nanoseconds(CLOCK_MONOTONIC);
    int result = real(display, drawable, gc, image, srcX, srcY, destX, destY, width, height);
    /* the engine puts small images too (its cursor); a frame covers the window */
    if (!insideSwap && width >= 64 && height >= 64) {
        presenting += nanoseconds(CLOCK_MONOTONIC) - start;
        notePresent();
    }
    return result;
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY,
                  int destX, int destY, unsigned int width, unsigned int height, Bool sendEvent)
{
    static Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                        unsigned int, Bool);
    if (!real)
        real = (Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                         unsigned int, Bool))dlsym(RTLD_NEXT, "XShmPutImage");
    long long start = nanoseconds(CLOCK_MONOTONIC);
    Bool result = real(display, drawable, gc, image, srcX, srcY, destX, destY, width, height,
                       sendEvent);
    if (!insideSwap && width >= 64 && height >= 64) {
        presenting += nanoseconds(CLOCK_MONOTONIC) - start;
        notePresent();
    }
    return result;
}

int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    static int (*real)(const struct timespec*, struct timespec*);
    if (!real)
        real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    long long start = nanoseconds(CLOCK_MONOTONIC);
    int result = real(request, remaining);
    slept += nanoseconds(CLOCK_MONOTONIC) - start;
    return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                    struct timespec* remaining)
{
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!real)
        real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(
            RTLD_NEXT, "clock_nanosleep");
    long long start = nanoseconds(CLOCK_MONOTONIC);
    int result = real(clock, flags, request, remaining);
    slept += nanoseconds(CLOCK_MONOTONIC) - start;
    return result;
}
