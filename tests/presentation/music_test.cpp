// Music switching, against a recording sound layer and once through SDL's disk driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine.h"
#include "music.h"
#include "recordingsound.h"
#include "sound.h"
#include "tempfolder.h"

namespace {

using Calls = std::vector<std::string>;

// Each test gets a fresh RecordingSound installed as the engine's sound layer, so every play, stop
// and drop the music module makes lands in its call list.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override { engine.sound = &sound; }
    void TearDown() override
    {
        // Music is stopped while the recorder is still installed, so a track left playing by the
        // test is stopped and dropped on it instead of being carried into the next test.
        stopMusic();
        engine.sound = nullptr;
    }
    RecordingSound sound;
};

TEST_F(MusicTest, SwitchingStopsAndReleasesTheOldTrackFirst)
{
    playMusic("media/main_loop.ogg");
    playMusic("media/ingame_loop.ogg");
    playMusic("media/end_loop.ogg");
    EXPECT_EQ(sound.described(), (Calls{
                               "play media/main_loop.ogg looped tracked mode 2",
                               "stop media/main_loop.ogg",
                               "drop media/main_loop.ogg",
                               "play media/ingame_loop.ogg looped tracked mode 2",
                               "stop media/ingame_loop.ogg",
                               "drop media/ingame_loop.ogg",
                               "play media/end_loop.ogg looped tracked mode 2",
                           }));
    EXPECT_TRUE(musicPlaying());
    // liveHandles is handles handed out minus handles dropped: three plays and two drops leave 1.
    EXPECT_EQ(sound.liveHandles, 1);
}

TEST_F(MusicTest, StopMusicReleasesOnceAndThenDoesNothing)
{
    stopMusic();  // nothing playing yet
    EXPECT_TRUE(sound.calls.empty());

    playMusic("media/main_loop.ogg");
    stopMusic();
    // The second stopMusic finds no kept handle, so the list holds only one stop and one drop.
    stopMusic();
    EXPECT_EQ(sound.described(), (Calls{"play media/main_loop.ogg looped tracked mode 2",
                                  "stop media/main_loop.ogg", "drop media/main_loop.ogg"}));
    EXPECT_FALSE(musicPlaying());
    EXPECT_EQ(sound.liveHandles, 0);
}

TEST_F(MusicTest, NoHandleMeansSilenceUntilTheNextSwitch)
{
    // The recorder returns no handle for this file, so the module keeps none: the stopMusic below
    // records nothing and the main_loop switch goes straight to its play.
    sound.unplayable = "media/end_loop.ogg";
    playMusic("media/ingame_loop.ogg");
    playMusic("media/end_loop.ogg");
    EXPECT_FALSE(musicPlaying());
    stopMusic();  // nothing kept, so nothing to stop
    playMusic("media/main_loop.ogg");
    EXPECT_EQ(sound.described(), (Calls{
                               "play media/ingame_loop.ogg looped tracked mode 2",
                               "stop media/ingame_loop.ogg",
                               "drop media/ingame_loop.ogg",
                               "play media/end_loop.ogg looped tracked mode 2",
                               "play media/main_loop.ogg looped tracked mode 2",
                           }));
    EXPECT_TRUE(musicPlaying());
}

TEST(MusicWithoutSound, NothingPlaysAndNothingIsKept)
{
    // Set here because this test has no fixture; with no sound layer, playMusic keeps nothing and
    // stopMusic has nothing to release.
    engine.sound = nullptr;
    playMusic("media/main_loop.ogg");
    EXPECT_FALSE(musicPlaying());
    stopMusic();
    EXPECT_FALSE(musicPlaying());
}

// The title music through the real sound layer, mixed by SDL's disk driver into a raw file
// (signed 16-bit stereo at 44.1 kHz).
TEST(MusicThroughSdl, TitleMusicIsHeard)
{
    struct stat media;
    ASSERT_EQ(stat("media/main_loop.ogg", &media), 0) << "generated music missing";

    TempFolder dir("zarvik-music");
    std::string capture = dir / "audio.raw";
    // Both variables are set before createSoundEngine opens SDL audio, so that SDL picks the disk
    // driver and writes the mix to the capture file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    engine.sound = createSoundEngine(2, 0x1D, "0.6");
    ASSERT_NE(engine.sound, nullptr) << "SDL's disk driver did not open";
    playMusic("media/main_loop.ogg");
    EXPECT_TRUE(musicPlaying());

    // the disk driver mixes at about real time; wait for one second of output
    const off_t oneSecond = 44100 * 4;
    // oneSecond is 44100 frames times 2 channels times 2 bytes, 176400 bytes; the loop waits for
    // two of them, polling every 50 ms, and gives up after 60 s, after which a short file fails
    // the read check below.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct stat captured = {};
    while ((stat(capture.c_str(), &captured) != 0 || captured.st_size < 2 * oneSecond) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Music and engine are released and the variables unset before reading, so later tests in the
    // process do not inherit the disk driver.
    stopMusic();
    engine.sound->drop();
    engine.sound = nullptr;
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // 2 * 176400 bytes over 2 bytes per sample gives 176400 int16 values, two seconds of
    // interleaved stereo.
    std::vector<int16_t> samples(static_cast<size_t>(2 * oneSecond / 2));
    FILE* raw = fopen(capture.c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    size_t got = fread(samples.data(), sizeof(int16_t), samples.size(), raw);
    fclose(raw);
    ASSERT_EQ(got, samples.size()) << "less than two seconds were mixed";

    size_t loud = 0;
    int peak = 0;
    for (int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (std::abs(static_cast<int>(s)) > 500)
            ++loud;
    }
    // A peak over 2000 alone could come from one click; more than a tenth of all samples above 500
    // demands sound through most of the two seconds.
    EXPECT_GT(peak, 2000);
    EXPECT_GT(loud, samples.size() / 10) << "the title music should fill the mix, not click once";
}

}  // namespace
