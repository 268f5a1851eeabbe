#pragma once
#include <cstdint>

// score.dat: 4 bytes, signed 32-bit little-endian, in the working directory.
// A missing or short file reads as 0. A score that cannot be saved leaves the old file as it
// was and prints "Warning: error saving high score." on standard output.
int32_t readHighScore();
void writeHighScore(int32_t score);

// writeHighScore on a thread of its own, so that a slow disk never holds a pass; a save still
// running is finished first. Failure: the same warning, printed by that thread.
void startHighScoreSave(int32_t score);
// True while a save started above is still writing.
bool highScoreSaving();
// Waits until a save started above is done; at once when none is running.
void finishHighScoreSave();
