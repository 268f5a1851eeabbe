#include "sdlsignals.h"

#include <SDL.h>

void keepSignalsFromSdl()
{
    // override: a player's SDL_NO_SIGNAL_HANDLERS=0 would leave Ctrl+C unanswered
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}
