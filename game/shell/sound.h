#pragma once
#include <string>

// The small sound layer the game plays through (SDL2_mixer underneath). Looped, tracked sounds
// are music: streamed, one at a time. Everything else is a one-shot from a decoded copy.

// A tracked sound: only music is played with a handle.
class Sound {
public:
    virtual void stop() = 0;
    virtual void drop() = 0;  // gives the handle up; it must not be used afterwards
protected:
    virtual ~Sound() = default;
};

class SoundEngine {
public:
    // Starts the file at once (paused while the layer is paused). Returns a handle only when
    // track is true and the file plays; a file that cannot be played makes no sound and
    // returns nullptr.
    virtual Sound* play2D(const char* file, bool looped, bool startPaused, bool track, int mode) = 0;
    virtual void drop() = 0;  // ends all sound and frees the engine

    // Reads the file ahead of its first play (as music: opens the stream; otherwise decodes it
    // whole), so that the play costs no decoding; false when the file cannot be played.
    virtual bool preload(const char* /*file*/, bool /*music*/) { return false; }
    // Holds every playing sound where it is, or lets them go on. Nothing starts while held:
    // a one-shot is skipped, music waits and starts from its beginning on the release.
    virtual void setPaused(bool /*paused*/) {}
    // Files a play had to read because no preload had (the game's preload leaves none).
    virtual int loadsOnPlay() const { return 0; }

protected:
    virtual ~SoundEngine() = default;
};

extern const char* const audioAppName;  // what the desktop's mixer lists us as: the game's name

// Opens a 44.1 kHz stereo output; nullptr when there is no usable audio device.
// The driver value, option flags and version text are accepted for compatibility only.
SoundEngine* createSoundEngine(int driver, int options, const char* version);

// A one-shot, unpositioned, not looped, no handle, through engine.sound; skipped without sound.
void playOneShot(const std::string& file, int mode);

// engine.sound's preload (an effect decoded whole, or a track's stream opened) and pause;
// skipped without sound.
void preloadEffect(const char* file);
void preloadMusic(const char* file);
void pauseSound();
void resumeSound();

// The values the game passes, kept from the sound library it was first written for; this layer
// accepts them and gives them no meaning.
inline constexpr int soundOutputDriver = 2;
inline constexpr int soundOptionFlags = 0x1D;
inline constexpr const char* soundVersion = "0.6";
inline constexpr int effectMode = 0;   // a one-shot effect
inline constexpr int speedUpMode = 2;  // the speed-up's one-shot, speedUpSoundFile
