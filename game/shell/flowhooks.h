#pragma once
// Write access to the game state for tests and the step benchmark: they set up a case (a
// stream flowing while Playing, say) without playing up to it. No game code calls this.
#include "gamestate.h"

void setGameStateForTests(GameState state);

// Every module back as it was at program start (the music stopped, no runner, no platforms or
// carrots, no texts, Title), for the next test; the engine handles are the caller's.
void resetGameForTests();
