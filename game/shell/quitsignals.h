#pragma once
// Ending the game the way Linux programs are ended: SIGINT (Ctrl+C in a terminal), SIGTERM
// (logging out, kill) and SIGHUP. The handler only notes the signal; the frame loop sees it and
// ends as Escape ends it, so a record being saved is finished and everything is released.

// Installs the handler, and keeps SDL from putting its own in their place. Call before SDL
// starts.
void watchQuitSignals();

// True once one of the signals has come.
bool quitSignalled();

// Forgets a signal that came. For tests.
void clearQuitSignalForTests();
