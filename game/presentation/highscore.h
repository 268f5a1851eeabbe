#pragma once
#include <cstdint>

// score.dat: 4 bytes, signed 32-bit little-endian, in the working directory.
// A missing or short file reads as 0. A score that cannot be saved leaves the old file as it
// was and prints "Warning: error saving high score." on standard output.
int32_t readHighScore();
void writeHighScore(int32_t score);
