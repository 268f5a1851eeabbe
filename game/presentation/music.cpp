#include "music.h"

#include "engine.h"
#include "sound.h"

namespace {

Sound* currentMusic = nullptr;  // the looped track playing, or none

// how every track is played: repeating, at once, with a handle so the next switch can stop it
const bool musicLooped = true;
const bool musicStartsPaused = false;
const bool musicTracked = true;
const int musicMode = 2;

}  // namespace

void stopMusic()
{
    if (!currentMusic)
        return;
    currentMusic->stop();
    currentMusic->drop();
    currentMusic = nullptr;
}

void playMusic(const char* file)
{
    stopMusic();
    if (!engine.sound)
        return;
    currentMusic =
        engine.sound->play2D(file, musicLooped, musicStartsPaused, musicTracked, musicMode);
}

bool musicPlaying()
{
    return currentMusic != nullptr;
}
