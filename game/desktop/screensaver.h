#pragma once
// The X server counts only its own keyboard and mouse as activity, so a pad press during a run
// tells it, lest the screen saver start mid-run.

// Resets the screen saver's idle time through the desktop (desktop.h); nothing while it is closed.
void resetScreenSaver();
