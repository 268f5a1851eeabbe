#pragma once
// One looped music track at a time. Its handle is held from playMusic to the next playMusic or
// stopMusic; stopMusic is also the module's reset (shutdown, and resetGameForTests). A track that
// cannot be played leaves no music and no handle.

// Whether a track plays now, with its handle held.
bool musicPlaying();

void playMusic(const char* file);
void stopMusic();
