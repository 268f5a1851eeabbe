#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "sdlsignals.h"
#include "zarvikidentity.h"

const char* const audioAppName = displayName;

namespace {

const char* const audioStreamName = "Sound effects and music";  // our one stream

const int outputRate = 44100;
const int outputChunkFrames = 1024;
const int channelCount = 32;

// Levels for headroom: the loudest effect (peak 0.85 of full scale) over the loudest bar of music
// (0.85 too) comes to about 0.87 of full scale. Only several effects peaking at one instant
// could go above; the limiter below catches that.
const int musicVolume = MIX_MAX_VOLUME * 2 / 5;
const int effectVolume = MIX_MAX_VOLUME * 5 / 8;

// The limiter on the finished mix: never above this, and back to full gain over this long.
const double limiterCeiling = 0.9 * 32767.0;
const double limiterReleaseSeconds = 0.05;

// The music that plays now, or the one held back while the layer is paused; a handle only
// stops its own track.
int musicSerial = 0;
int playingMusicSerial = 0;

class MusicHandle : public Sound {
public:
    explicit MusicHandle(int serial) : serial(serial) {}
    void stop() override;
    void drop() override { delete this; }

private:
    int serial;
};

class MixerEngine;
MixerEngine* mixer = nullptr;

class MixerEngine : public SoundEngine {
public:
    MixerEngine(int channels, bool limited) : outputChannels(channels)
    {
        releaseStep = 1.0 - std::exp(-1.0 / (limiterReleaseSeconds * outputRate));
        if (limited)
            Mix_SetPostMix(&MixerEngine::limit, this);
    }

    Sound* play2D(const char* file, bool looped, bool startPaused, bool track, int /*mode*/) override
    {
        if (track)
            return playMusic(file, looped, startPaused);
        Mix_Chunk* chunk = chunkFor(file);
        if (!chunk || paused || startPaused)
            return nullptr;  // a one-shot away from the player is not saved for later
        // every channel busy: this sound is skipped
        Mix_PlayChannel(-1, chunk, looped ? -1 : 0);
        return nullptr;
    }

    bool preload(const char* file, bool music) override
    {
        return music ? musicFor(file, false) != nullptr : chunkFor(file, false) != nullptr;
    }

    void setPaused(bool hold) override
    {
        if (hold == paused)
            return;
        paused = hold;
        if (hold) {
            heldChannels.clear();
            for (int channel = 0; channel < channelCount; ++channel)
                if (Mix_Playing(channel) && !Mix_Paused(channel)) {
                    Mix_Pause(channel);
                    heldChannels.push_back(channel);
                }
            heldMusic = Mix_PlayingMusic() && !Mix_PausedMusic();
            if (heldMusic)
                Mix_PauseMusic();
            return;
        }
        for (int channel : heldChannels)
            Mix_Resume(channel);
        heldChannels.clear();
        if (heldMusic)
            Mix_ResumeMusic();
        heldMusic = false;
        if (waitingMusic) {
            startMusic(waitingMusic, waitingLoops, waitingSerial);
            waitingMusic = nullptr;
        }
    }

    int loadsOnPlay() const override { return lateLoads; }

    void drop() override
    {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_SetPostMix(nullptr, nullptr);
        for (auto& entry : chunks)
            if (entry.second)
                Mix_FreeChunk(entry.second);
        for (auto& entry : tracks)
            if (entry.second)
                Mix_FreeMusic(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer = nullptr;
        playingMusicSerial = 0;
        delete this;
    }

    void stopMusic(int serial)
    {
        if (waitingMusic && serial == waitingSerial)
            waitingMusic = nullptr;
        if (serial == playingMusicSerial) {
            Mix_HaltMusic();
            playingMusicSerial = 0;
        }
    }

private:
    Sound* playMusic(const char* file, bool looped, bool startPaused)
    {
        Mix_Music* music = musicFor(file);
        if (!music)
            return nullptr;
        int serial = ++musicSerial;
        int loops = looped ? -1 : 0;
        if (paused || startPaused) {
            // starts with the next release, from its beginning
            Mix_HaltMusic();
            waitingMusic = music;
            waitingLoops = loops;
            waitingSerial = serial;
            heldMusic = false;
        } else if (!startMusic(music, loops, serial)) {
            return nullptr;
        }
        return new MusicHandle(serial);
    }

    bool startMusic(Mix_Music* music, int loops, int serial)
    {
        // SDL_mixer decodes the stream bit by bit in its own thread; the loop restarts
        // sample-exact at the start of the file
        if (Mix_PlayMusic(music, loops) != 0)
            return false;
        playingMusicSerial = serial;
        return true;
    }

    // Decoded once per file name. A file that cannot be played is remembered as such and not
    // read again.
    Mix_Chunk* chunkFor(const char* file, bool playing = true)
    {
        auto found = chunks.find(file);
        if (found != chunks.end())
            return found->second;
        if (playing)
            ++lateLoads;
        // the stream is closed here: SDL_mixer leaks it when it cannot decode the file
        Mix_Chunk* chunk = nullptr;
        if (SDL_RWops* stream = SDL_RWFromFile(file, "rb")) {
            chunk = Mix_LoadWAV_RW(stream, 0);
            SDL_RWclose(stream);
        }
        if (chunk)
            Mix_VolumeChunk(chunk, effectVolume);
        chunks[file] = chunk;
        return chunk;
    }

    // Opened once per file name (only the headers are read), decoded while it plays.
    Mix_Music* musicFor(const char* file, bool playing = true)
    {
        auto found = tracks.find(file);
        if (found != tracks.end())
            return found->second;
        if (playing)
            ++lateLoads;
        Mix_Music* music = nullptr;
        if (SDL_RWops* stream = SDL_RWFromFile(file, "rb"))
            music = Mix_LoadMUS_RW(stream, 1);  // the stream now belongs to the music
        tracks[file] = music;
        return music;
    }

    // Runs in SDL's audio thread on the finished mix (signed 16-bit, interleaved): one gain for
    // all channels of a frame, cut at once to keep the frame under the ceiling and eased back.
    static void limit(void* self, Uint8* stream, int bytes)
    {
        MixerEngine* engine = static_cast<MixerEngine*>(self);
        int16_t* samples = reinterpret_cast<int16_t*>(stream);
        int count = bytes / 2;
        int channels = engine->outputChannels;
        double gain = engine->gain;
        for (int frame = 0; frame + channels <= count; frame += channels) {
            int peak = 0;
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::abs(int(samples[frame + c])));
            if (peak * gain > limiterCeiling)
                gain = limiterCeiling / peak;
            if (gain < 1.0) {
                for (int c = 0; c < channels; ++c)
                    samples[frame + c] = int16_t(std::lround(samples[frame + c] * gain));
                gain += (1.0 - gain) * engine->releaseStep;
            }
        }
        engine->gain = gain;
    }

    std::map<std::string, Mix_Chunk*> chunks;
    std::map<std::string, Mix_Music*> tracks;
    int lateLoads = 0;
    bool paused = false;
    std::vector<int> heldChannels;
    bool heldMusic = false;
    Mix_Music* waitingMusic = nullptr;
    int waitingLoops = 0;
    int waitingSerial = 0;
    int outputChannels;
    double gain = 1.0;  // the limiter's, touched only in the audio thread
    double releaseStep = 0.0;
};

void MusicHandle::stop()
{
    if (mixer)
        mixer->stopMusic(serial);
}

// What the desktop's volume controls show for the game's stream: its name, what the stream is, and,
// through PulseAudio's own variable (SDL's PulseAudio output sets only the names), the role that
// lets a mixer treat it as a game's and the menu entry's icon. PipeWire's PulseAudio server reads
// the same. The player's own PULSE_PROP stays, after ours, so a key the player sets wins.
void nameStreamForDesktop()
{
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, audioAppName, SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, audioStreamName, SDL_HINT_OVERRIDE);
    static bool named = false;  // once: an engine made again finds ours there already
    if (named)
        return;
    named = true;
    // quoted, as PulseAudio's property lists read a value up to the next blank otherwise
    std::string properties = std::string("media.role='game' application.icon_name='") + iconName + "'";
    if (const char* players = std::getenv("PULSE_PROP"))
        if (*players)
            properties += std::string(" ") + players;
    setenv("PULSE_PROP", properties.c_str(), 1);
}

}  // namespace

SoundEngine* createSoundEngine(int /*driver*/, int /*options*/, const char* /*version*/)
{
    keepSignalsFromSdl();
    nameStreamForDesktop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(outputRate, AUDIO_S16SYS, 2, outputChunkFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_AllocateChannels(channelCount);
    Mix_VolumeMusic(musicVolume);
    // the limiter reads 16-bit samples; an output that came out otherwise goes without it
    mixer = new MixerEngine(channels > 0 ? channels : 2, format == AUDIO_S16SYS);
    return mixer;
}

void playOneShot(const std::string& file, int mode)
{
    // once, at once, and no handle: nothing needs to stop it
    const bool looped = false;
    const bool startPaused = false;
    const bool tracked = false;
    if (engine.sound)
        engine.sound->play2D(file.c_str(), looped, startPaused, tracked, mode);
}

void preloadEffect(const char* file)
{
    if (engine.sound)
        engine.sound->preload(file, false);
}

void preloadMusic(const char* file)
{
    if (engine.sound)
        engine.sound->preload(file, true);
}

void pauseSound()
{
    if (engine.sound)
        engine.sound->setPaused(true);
}

void resumeSound()
{
    if (engine.sound)
        engine.sound->setPaused(false);
}
