// Sound effects as 16-bit PCM WAV, music as seamless Ogg Vorbis loops.
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "medianames.h"

namespace {

// ok is set only when the whole header matched and the samples were read.
struct Wav {
    bool ok = false;
    int channels = 0, rate = 0;
    std::vector<int16_t> samples;  // first channel only
};

// Reads a little-endian 32-bit value from four bytes starting at at.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

Wav readWav(const std::string& path)
{
    Wav w;
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file. A missing file gives an empty buffer, which the size check below
    // rejects.
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44)
        return w;
    // The fixed offsets accept only the canonical 44-byte layout: "fmt " directly after "WAVE",
    // and the data chunk starting at 36.
    std::string riff(b.begin(), b.begin() + 4), wave(b.begin() + 8, b.begin() + 16), data(b.begin() + 36, b.begin() + 40);
    w.channels = u16At(b, 22);
    w.rate = int(u32At(b, 24));
    // The header must also show chunk sizes that match the file length exactly (so no trailing
    // chunks), PCM format 1 and 16 bits. The byte rate must be rate*channels*2, for example
    // 44100*2*2 = 176400 for stereo.
    bool header = riff == "RIFF" && wave == "WAVEfmt " && data == "data" && u32At(b, 4) == b.size() - 8 &&
                  u32At(b, 16) == 16 && u16At(b, 20) == 1 && u16At(b, 34) == 16 &&
                  u32At(b, 28) == uint32_t(w.rate * w.channels * 2) && u16At(b, 32) == w.channels * 2 &&
                  u32At(b, 40) == b.size() - 44;
    if (!header || w.channels < 1)
        return w;
    // Steps one whole frame at a time and keeps only the first channel's sample. at + 1 < size
    // stops before a trailing odd byte.
    for (size_t at = 44; at + 1 < b.size(); at += size_t(2 * w.channels))
        w.samples.push_back(int16_t(u16At(b, at)));
    w.ok = true;
    return w;
}

// Zero crossings per second over a stretch: a rough pitch.
double crossingsPerSecond(const Wav& w, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
    // Two crossings make one cycle. For example, 441 crossings over 4410 samples at 44100 Hz give
    // 4410 crossings per second, a tone of about 2205 Hz.
    return double(n) * w.rate / double(to - from);
}

struct EffectCase {
    const char* file;
    double minSeconds, maxSeconds;
};

class SoundEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(SoundEffect, isPcmThatStartsAndEndsInSilenceWithoutClipping)
{
    Wav w = readWav(std::string("media/") + GetParam().file);
    ASSERT_TRUE(w.ok) << GetParam().file << ": not a canonical 16-bit PCM WAV";
    EXPECT_EQ(w.rate, 44100);
    double seconds = double(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, GetParam().minSeconds);
    EXPECT_LE(seconds, GetParam().maxSeconds);
    // A first or last sample of 300 or more in magnitude would be heard as a click.
    EXPECT_LT(std::abs(w.samples.front()), 300) << "no click at the start";
    EXPECT_LT(std::abs(w.samples.back()), 300) << "no click at the end";
    int peak = 0;
    for (int16_t s : w.samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 12000) << "loud enough to hear over the music";
    // A peak of 32767 or more means the samples reached full scale.
    EXPECT_LT(peak, 32767) << "not clipped";
}

INSTANTIATE_TEST_SUITE_P(Media, SoundEffect,
                         ::testing::Values(EffectCase{"la0.wav", 0.1, 0.5}, EffectCase{"la1.wav", 0.1, 0.5},
                                           EffectCase{"la2.wav", 0.1, 0.5}, EffectCase{"die0.wav", 0.5, 2.5},
                                           EffectCase{"die1.wav", 0.5, 2.5}, EffectCase{"die2.wav", 0.5, 2.5},
                                           EffectCase{"speed.wav", 0.5, 2.5}, EffectCase{"pop0.wav", 0.05, 0.3},
                                           EffectCase{"boom.wav", 1.0, 3.0}),
                         [](const ::testing::TestParamInfo<EffectCase>& i) {
                             std::string s = i.param.file;
                             // Names each case by the file name up to its first dot.
                             return s.substr(0, s.find('.'));
                         });

TEST(SoundEffects, jumpCallsRiseInPitchFromOneToTheNext)
{
    // last starts at 0, so the first call only needs some crossings. Each later call must be at
    // least 5 percent higher than the one before it.
    double last = 0;
    for (int32_t i = 0; i < jumpSoundCount; ++i) {
        const std::string f = jumpSoundFile(i);
        Wav w = readWav(f);
        ASSERT_TRUE(w.ok) << f;
        // Pitch is measured over the first half of each call only.
        double pitch = crossingsPerSecond(w, 0, w.samples.size() / 2);
        EXPECT_GT(pitch, last * 1.05) << f;
        last = pitch;
    }
}

TEST(SoundEffects, deathSoundsFallAway)
{
    for (int32_t i = 0; i < fallSoundCount; ++i) {
        const std::string f = fallSoundFile(i);
        Wav w = readWav(f);
        ASSERT_TRUE(w.ok) << f;
        size_t n = w.samples.size();
        // The first quarter's pitch must exceed the third quarter's.
        EXPECT_GT(crossingsPerSecond(w, 0, n / 4), crossingsPerSecond(w, n / 2, 3 * n / 4)) << f;
    }
}

struct Track {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    std::vector<std::vector<float>> pcm;  // per channel
};

Track decode(const std::string& path)
{
    Track t;
    OggVorbis_File vf;
    // ov_fopen returns non-zero on failure. The ok flag then stays false, and vf is not cleared
    // because it was not opened.
    if (ov_fopen(path.c_str(), &vf) != 0)
        return t;
    // Passing -1 asks for the current logical bitstream's info.
    vorbis_info* vi = ov_info(&vf, -1);
    t.channels = vi->channels;
    t.rate = vi->rate;
    t.pcm.resize(size_t(t.channels));
    int section = 0;
    for (;;) {
        float** buf = nullptr;
        // Returns the number of samples read per channel, with buf pointing at one array per
        // channel. Zero means end of stream; a negative value means an error.
        long n = ov_read_float(&vf, &buf, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return t;
        }
        if (n == 0)
            break;
        for (int c = 0; c < t.channels; ++c)
            t.pcm[size_t(c)].insert(t.pcm[size_t(c)].end(), buf[c], buf[c] + n);
    }
    // The track is ok only if the decoded length equals the total the stream reports.
    t.ok = ov_pcm_total(&vf, -1) == ogg_int64_t(t.pcm[0].size());
    ov_clear(&vf);
    return t;
}

struct MusicCase {
    const char* file;
    int bpm, bars;
};

class MusicLoop : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicLoop, decodesToWholeBarsAndLoopsWithoutAClick)
{
    Track t = decode(std::string("media/") + GetParam().file);
    ASSERT_TRUE(t.ok) << GetParam().file;
    EXPECT_EQ(t.channels, 2);
    EXPECT_EQ(t.rate, 44100);
    size_t n = t.pcm[0].size();
    // Four beats per bar. The multiplications come first, so the one integer division is exact
    // when it can be. For example, 108 bpm and 16 bars give 44100*60*4*16/108 = 1568000 samples,
    // about 35.6 seconds.
    size_t expected = size_t(44100) * 60 * 4 * size_t(GetParam().bars) / size_t(GetParam().bpm);
    EXPECT_EQ(n, expected) << "a sample-exact loop of whole bars";
    EXPECT_GE(double(n) / 44100, 15.0);
    EXPECT_LE(double(n) / 44100, 40.0);
    for (const std::vector<float>& ch : t.pcm) {
        // The step from the last sample back to the first must look like any other step.
        std::vector<float> steps;
        double energy = 0;
        float peak = 0;
        for (size_t i = 1; i < ch.size(); ++i) {
            steps.push_back(std::fabs(ch[i] - ch[i - 1]));
            energy += double(ch[i]) * ch[i];
            peak = std::max(peak, std::fabs(ch[i]));
        }
        // Partially sorts the steps so that the 99th-percentile step sits at its index.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        float usual = steps[steps.size() * 99 / 100];
        // The wrap-around step may be no larger than the 99th-percentile step, or than 0.01 when
        // the music is very smooth.
        EXPECT_LE(std::fabs(ch.front() - ch.back()), std::max(usual, 0.01f)) << GetParam().file;
        // The RMS level of each channel must exceed 0.05.
        EXPECT_GT(std::sqrt(energy / double(ch.size())), 0.05) << "not near silence";
        EXPECT_LT(peak, 1.0f) << "not clipped";
    }
}

INSTANTIATE_TEST_SUITE_P(Media, MusicLoop,
                         ::testing::Values(MusicCase{"main_loop.ogg", 108, 16}, MusicCase{"ingame_loop.ogg", 150, 16},
                                           MusicCase{"end_loop.ogg", 90, 12}),
                         [](const ::testing::TestParamInfo<MusicCase>& i) {
                             std::string s = i.param.file;
                             // Names each case by the file name up to its first underscore; for
                             // example, "main_loop.ogg" becomes "main".
                             return s.substr(0, s.find('_'));
                         });

}  // namespace
