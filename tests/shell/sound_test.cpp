// The sound layer through SDL's disk driver: what the game plays ends up as raw 16-bit stereo
// samples at 44.1 kHz in a file, in real time.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <SDL.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "engine.h"
#include "medianames.h"
#include "sound.h"
#include "tempfolder.h"

namespace {

// Used both for the fixtures and for reading the capture, which is stereo 16-bit: one second of
// capture is rate × 4 bytes.
const int rate = 44100;
const double pi = 3.14159265358979;

// Mono sine; the length is truncated to whole samples, so 0.2 s gives 8820 samples.
std::vector<int16_t> tone(double seconds, double frequency, double amplitude = 12000)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * pi * frequency * i / rate));
    return samples;
}

// Takes the left side by value so the caller's vector is untouched; used to join two tones into
// one track.
std::vector<int16_t> operator+(std::vector<int16_t> a, const std::vector<int16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The value's bytes go out in host order, which matches WAV's little-endian layout on a
// little-endian machine.
void put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); }
void put16(std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); }

// A 44-byte PCM header: RIFF size is 36 plus the data, fmt chunk of 16 bytes, format 1, one
// channel, byte rate rate × 2, block align 2, 16 bits. For the 0.2 s beep: 17640 data bytes, RIFF
// size 17676.
void writeWav(const std::string& path, const std::vector<int16_t>& mono)
{
    std::ofstream out(path, std::ios::binary);
    uint32_t bytes = mono.size() * 2;
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(mono.data()), bytes);
}

// Flushing forces out a partial page; pageout only emits full pages. The header packets are
// flushed so the audio starts on a page of its own.
void writePages(std::ofstream& out, ogg_stream_state& os, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
        out.write(reinterpret_cast<char*>(page.header), page.header_len);
        out.write(reinterpret_cast<char*>(page.body), page.body_len);
    }
}

void writeOgg(const std::string& path, const std::vector<int16_t>& mono)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On failure ASSERT_EQ returns from this helper only, leaving no file written.
    ASSERT_EQ(vorbis_encode_init_vbr(&vi, 1, rate, 0.4f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::ofstream out(path, std::ios::binary);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    writePages(out, os, true);

    float** buffer = vorbis_analysis_buffer(&vd, mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
        buffer[0][i] = mono[i] / 32768.0f;
    vorbis_analysis_wrote(&vd, mono.size());
    // Writing zero samples marks the end of the stream, so the blockout loop below also gets the
    // last, partial blocks.
    vorbis_analysis_wrote(&vd, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
            ogg_stream_packetin(&os, &packet);
            writePages(out, os, false);
        }
    }
    // Writes the final page, which pageout would hold back as incomplete.
    writePages(out, os, true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
}

// A temporary folder with the fixtures and the capture file; SDL's disk driver selected.
struct DiskAudio : ::testing::Test {
    void SetUp() override
    {
        dir = folder.path();
        capture = dir + "/capture.raw";
        // Set before any sound engine is made, so SDL opens the disk driver and writes to this
        // file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        // Fixtures: a 0.2 s 440 Hz beep and a 0.25 s 330 Hz loop, both at amplitude 12000.
        writeWav(dir + "/beep.wav", tone(0.2, 440));
        writeOgg(dir + "/loop.ogg", tone(0.25, 330));
    }
    void TearDown() override
    {
        // Drops whatever engine a test left so the next test opens a fresh device.
        if (engine.sound)
            engine.sound->drop();
        engine.sound = nullptr;
        // Only the sample-exact loop test sets this; clearing it returns the rest to real-time
        // writing.
        unsetenv("SDL_DISKAUDIODELAY");
    }

    std::vector<int16_t> samples() const
    {
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // Interleaved left/right samples; an odd trailing byte is dropped.
        std::vector<int16_t> result(bytes.size() / 2);
        std::copy(bytes.begin(), bytes.begin() + result.size() * 2,
                  reinterpret_cast<char*>(result.data()));
        return result;
    }
    // zero crossings per second of the left channel: a rough pitch
    double pitch(double from, double to) const
    {
        std::vector<int16_t> all = samples();
        size_t begin = static_cast<size_t>(from * rate), end = static_cast<size_t>(to * rate);
        int crossings = 0;
        // The bound on 2 * i stops at the end of the capture if the window reaches past it.
        for (size_t i = begin + 1; i < end && 2 * i < all.size(); ++i)
            crossings += (all[2 * i - 2] < 0) != (all[2 * i] < 0);
        return crossings / (to - from);
    }

    double capturedSeconds() const
    {
        std::error_code error;
        auto size = std::filesystem::file_size(capture, error);
        // A missing capture file counts as no sound yet. Example: 176400 bytes is one second.
        return error ? 0.0 : size / (rate * 4.0);
    }
    // waits, with a generous limit, until the capture holds this much sound
    void waitForCapture(double seconds) const
    {
        // Polls every 20 ms for up to a minute. ASSERT_GE here ends only this helper, not the
        // calling test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (capturedSeconds() < seconds && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(capturedSeconds(), seconds) << "the disk driver stopped writing";
    }
    // loudest sample between two points of the capture
    int peak(double from, double to) const
    {
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // Times become frame counts and then interleaved sample indices, so both channels are
        // scanned; the end is clamped to what was captured, and a window past the end gives 0.
        size_t begin = static_cast<size_t>(from * rate) * 2;
        size_t end = std::min(bytes.size() / 2, static_cast<size_t>(to * rate) * 2);
        int loudest = 0;
        const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data());
        for (size_t i = begin; i < end; ++i)
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        return loudest;
    }

    TempFolder folder{"zarvik-sound"};
    std::string dir, capture;
};

const int audible = 2000;  // the fixtures peak near 12000, less the music volume
// Peak below which a window counts as quiet.
const int silent = 50;

}  // namespace

TEST_F(DiskAudio, OneShotIsHeardOnceThenEnds)
{
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    // The disk driver writes from the moment the device opens, so every window is measured from
    // this offset.
    double start = capturedSeconds();
    playOneShot(dir + "/beep.wav", 0);
    // Waits past the second window so both are fully in the file.
    waitForCapture(start + 1.2);

    EXPECT_GT(peak(start, start + 0.5), audible);
    // 0.2 s long, so well after that there is nothing left of it
    EXPECT_LT(peak(start + 0.7, start + 1.2), silent);
}

TEST_F(DiskAudio, LoopedMusicKeepsSoundingUntilStopped)
{
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    double start = capturedSeconds();
    Sound* music = engine.sound->play2D((dir + "/loop.ogg").c_str(), true, false, true, 2);
    ASSERT_NE(music, nullptr);
    waitForCapture(start + 1.5);
    // the track is 0.25 s long; a second later it still plays
    EXPECT_GT(peak(start + 1.0, start + 1.5), audible);

    music->stop();
    music->drop();
    // Measured after the stop; the quiet window skips the first 0.3 s to leave room for sound
    // already mixed before the stop.
    double stopped = capturedSeconds();
    waitForCapture(stopped + 1.0);
    EXPECT_LT(peak(stopped + 0.3, stopped + 1.0), silent);
}

TEST_F(DiskAudio, UnplayableFilesMakeNoSoundAndNoHandle)
{
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    // A file by that name whose contents are not audio.
    std::ofstream(dir + "/broken.ogg") << "not a sound";
    double start = capturedSeconds();
    EXPECT_EQ(engine.sound->play2D((dir + "/missing.ogg").c_str(), true, false, true, 2), nullptr);
    EXPECT_EQ(engine.sound->play2D((dir + "/broken.ogg").c_str(), true, false, true, 2), nullptr);
    // A missing effect must also leave the capture quiet.
    playOneShot(dir + "/missing.wav", 0);
    waitForCapture(start + 0.5);
    EXPECT_LT(peak(start, start + 0.5), silent);
}

TEST_F(DiskAudio, NoDeviceMeansNoEngineAndSilentCalls)
{
    // With no usable driver the engine is not made and engine.sound stays null for the call below.
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    EXPECT_EQ(engine.sound, nullptr);
    playOneShot(dir + "/beep.wav", 0);  // skipped, not a crash
    // and a later start with a working driver still succeeds
    setenv("SDL_AUDIODRIVER", "disk", 1);
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    EXPECT_NE(engine.sound, nullptr);
}

TEST_F(DiskAudio, HeldWhileAwayThenResumedWhereItWas)
{
    // one second low, one second an octave up: a resumed track carries on high, a restarted
    // one would start low
    writeOgg(dir + "/two.ogg", tone(1.0, 330) + tone(1.0, 660));
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    double start = capturedSeconds();
    Sound* music = engine.sound->play2D((dir + "/two.ogg").c_str(), true, false, true, 2);
    ASSERT_NE(music, nullptr);
    // At 1.3 s the track is in its 660 Hz second when it is held.
    waitForCapture(start + 1.3);

    pauseSound();
    double held = capturedSeconds();
    playOneShot(dir + "/beep.wav", 0);  // nothing starts while held
    waitForCapture(held + 1.2);
    // The first 0.2 s after the hold is skipped; the one-shot started while held must not appear.
    EXPECT_LT(peak(held + 0.2, held + 1.2), silent);

    resumeSound();
    double resumed = capturedSeconds();
    waitForCapture(resumed + 0.8);
    EXPECT_GT(peak(resumed + 0.2, resumed + 0.4), audible);
    // Resumed where it was, 0.2–0.4 s later sits at about 1.5–1.7 s into the track, still 660 Hz,
    // giving about 1320 crossings; a restart would give about 660.
    EXPECT_NEAR(pitch(resumed + 0.2, resumed + 0.4), 2 * 660, 100) << "the track resumed high";
    music->stop();
    music->drop();
}

TEST_F(DiskAudio, MusicStartedWhileHeldWaitsForTheRelease)
{
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    // Held before the music starts, so the play must return a handle yet make no sound.
    pauseSound();
    double held = capturedSeconds();
    Sound* music = engine.sound->play2D((dir + "/loop.ogg").c_str(), true, false, true, 2);
    ASSERT_NE(music, nullptr) << "the track is playable, only held";
    waitForCapture(held + 1.0);
    EXPECT_LT(peak(held + 0.1, held + 1.0), silent);
    resumeSound();
    double resumed = capturedSeconds();
    waitForCapture(resumed + 0.6);
    EXPECT_GT(peak(resumed + 0.2, resumed + 0.6), audible);
    music->stop();
    music->drop();
}

// What the preload read, a first play does not read again; anything else is counted.
TEST_F(DiskAudio, PreloadedFilesAreNotReadOnTheirFirstPlay)
{
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    EXPECT_TRUE(engine.sound->preload((dir + "/beep.wav").c_str(), false));
    EXPECT_TRUE(engine.sound->preload((dir + "/loop.ogg").c_str(), true));
    // A missing file fails its preload and is remembered as unplayable.
    EXPECT_FALSE(engine.sound->preload((dir + "/missing.wav").c_str(), false));

    playOneShot(dir + "/beep.wav", 0);
    Sound* music = engine.sound->play2D((dir + "/loop.ogg").c_str(), true, false, true, 2);
    ASSERT_NE(music, nullptr);
    playOneShot(dir + "/missing.wav", 0);  // known as unplayable: not tried again
    EXPECT_EQ(engine.sound->loadsOnPlay(), 0);

    // Written after the preloads, so its first play must read it: the count goes to 1.
    writeWav(dir + "/late.wav", tone(0.1, 550));
    playOneShot(dir + "/late.wav", 0);
    EXPECT_EQ(engine.sound->loadsOnPlay(), 1);
    music->stop();
    music->drop();
}

TEST_F(DiskAudio, TheDesktopMixerListsTheGameByName)
{
    // Set in the environment beforehand and cleared right after creation, so the check shows the
    // game's own name is used and no later test sees the variable.
    setenv("SDL_AUDIO_DEVICE_APP_NAME", "something else", 1);
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    unsetenv("SDL_AUDIO_DEVICE_APP_NAME");
    ASSERT_NE(engine.sound, nullptr);
    ASSERT_NE(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), nullptr);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "Zarvik");
}

// Full-scale music under four full-scale effects at once: the mix stays below full scale.
TEST_F(DiskAudio, TheMixNeverReachesFullScale)
{
    writeOgg(dir + "/loud.ogg", tone(0.5, 220, 32000));
    // Effects at full scale, music just under it; five sounds at once would pass 32767 if simply
    // added.
    writeWav(dir + "/loud.wav", tone(0.5, 220, 32767));
    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr);
    double start = capturedSeconds();
    Sound* music = engine.sound->play2D((dir + "/loud.ogg").c_str(), true, false, true, 2);
    for (int i = 0; i < 4; ++i)
        playOneShot(dir + "/loud.wav", 0);
    waitForCapture(start + 1.0);
    int loudest = peak(start, start + 1.0);
    // The mix is still loud, so the limit is not met by turning everything down.
    EXPECT_GT(loudest, 20000) << "loud, yet";
    EXPECT_LT(loudest, 32767);
    music->stop();
    music->drop();
}

// Each of the game's tracks, streamed and looped as fast as the disk driver can write: the
// second time round is the first again sample for sample, the seam included.
TEST_F(DiskAudio, StreamedTracksLoopSampleExact)
{
    // No delay: the driver writes as fast as it can, and TearDown clears it again.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    for (const char* track : {titleMusicFile, runMusicFile, endMusicFile}) {
        SCOPED_TRACE(track);
        std::string path = std::string(ZARVIK_GAME_DIR) + "/" + track;
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
        // Frames per channel; two rounds plus a second of margin are waited for below.
        size_t length = static_cast<size_t>(ov_pcm_total(&file, -1));
        ov_clear(&file);

        engine.sound = createSoundEngine(2, 0x1D, "0.6");
        ASSERT_NE(engine.sound, nullptr);
        double start = capturedSeconds();
        Sound* music = engine.sound->play2D(path.c_str(), true, false, true, 2);
        ASSERT_NE(music, nullptr);
        waitForCapture(start + 2.0 * length / rate + 1.0);
        music->stop();
        music->drop();
        // Each track gets its own engine and, after removing the file, its own capture.
        engine.sound->drop();
        engine.sound = nullptr;

        std::vector<int16_t> all = samples();
        std::filesystem::remove(capture);
        // Searches from half a second before the start (clamped at 0) for the first non-zero
        // sample, where the track begins.
        size_t first = static_cast<size_t>(std::max(0.0, start - 0.5) * rate) * 2;
        while (first < all.size() && all[first] == 0)
            ++first;
        // Rounds down to an even index so the comparison starts on a left sample and the channels
        // stay aligned.
        first -= first % 2;
        // Two rounds of stereo: length frames × 2 channels × 2 rounds.
        ASSERT_LE(first + 4 * length, all.size()) << "two rounds were captured";
        size_t differing = 0;
        int loudest = 0;
        for (size_t i = first; i < first + 2 * length; ++i) {
            // Each sample of the first round against the same sample one round (2 × length
            // interleaved samples) later; a difference of 1 is allowed for rounding.
            differing += std::abs(all[i] - all[i + 2 * length]) > 1;
            loudest = std::max(loudest, std::abs(static_cast<int>(all[i])));
        }
        EXPECT_EQ(differing, 0u) << "of " << 2 * length << " samples";
        EXPECT_GT(loudest, audible);
    }
}
