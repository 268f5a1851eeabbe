/*
 * Tells the X server there was activity, restarting its screen-saver countdown.
 */
#include "screensaver.h"

#include "desktopx.h"

void resetScreenSaver()
{
    if (Display* display = desktopDisplay()) {
        XResetScreenSaver(display);
        XFlush(display);
    }
}
