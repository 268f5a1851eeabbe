#pragma once
// SDL installs handlers for SIGINT and SIGTERM on its first init and turns them into a quit
// event; neither program reads SDL's events for that, so both keep the signals to themselves.
// Call before any SDL_Init or SDL_InitSubSystem. Cannot fail.
void keepSignalsFromSdl();
