/*
 * Tests of the frame loop's pacing and of what each game step does in each state. `framePass` runs
 * at most one step per pass, and only once 17 ms of timer time have passed since `lastStepTime`.
 * `waitForNextPass` then waits for the millisecond the next step is due, or waits without the
 * timer while the window is inactive, and `runFrameLoop` repeats pass and wait while the window
 * keeps running. `LoopWorld` swaps the loop's waits for fakes that move the test's clock instead
 * of sleeping, and records every wait asked for. Its static `current` pointer is the state the
 * fakes share, so only one `LoopWorld` may exist at a time.
 */
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "carrots.h"
#include "engine.h"
#include "frameloop.h"
#include "gamestate.h"
#include "gamestateprint.h"
#include "heldscorewriter.h"
#include "highscore.h"
#include "logcapture.h"
#include "platforms.h"
#include "quitsignals.h"
#include "runner.h"
#include "testhooks.h"
#include "screens.h"
#include "shellworld.h"
#include "textoverlay.h"

using namespace irr;

namespace {

// The timer only moves when the test sets it: nothing here calls the device's run, and the
// loop's waits move the clock instead of sleeping.
struct LoopWorld : ShellWorld {
    // The real waits are copied here, before the body replaces them, so the destructor can put
    // them back for whatever runs next.
    LoopWorld() : realWait(loopWait)
    {
        // Counts the scene's draws and records the timer time of each, giving the tests `draws`
        // and `drawTimes`.
        counter = new DrawCounter(engine.scene);
        counter->drop();  // the scene keeps it
        // Set before the waits are swapped, because the static fakes reach this world only through
        // `current`.
        current = this;
        loopWait = {fakeWaitUntil, fakeWaitInactive};
    }
    ~LoopWorld()
    {
        // Restores the whole `loopWait`, so a test that later replaced a single member of it (as
        // the signal test does) leaks nothing.
        loopWait = realWait;
        current = nullptr;
    }
    void at(uint32_t time) { engine.timer->setTime(time); }

    // A wait wakes this many ms before the time asked for (once per time), or after it.
    static void fakeWaitUntil(uint32_t time)
    {
        // Every target is recorded, including those already reached, so the tests can check both
        // the number of waits and the times they aimed at.
        LoopWorld& w = *current;
        w.timerWaits.push_back(time);
        uint32_t now = engine.timer->getTime();
        // The difference is taken unsigned and read as signed, so it works across the counter's
        // wrap: waiting for 0x8 at 0xFFFFFFF8 gives 16 and moves the clock. A target already
        // reached returns with the clock unchanged.
        if (static_cast<int32_t>(time - now) <= 0)
            return;
        // An early wake happens only once per target. With `wakesEarly` 3 and a target of 1017,
        // the first wait leaves the clock at 1014, and the repeated wait for 1017 lands on 1017.
        // `wakesLate` is added both times.
        bool again = w.timerWaits.size() > 1 && w.timerWaits[w.timerWaits.size() - 2] == time;
        w.at(time - (again ? 0 : w.wakesEarly) + w.wakesLate);
    }
    // The clock is left alone here, as a stopped timer would be.
    static void fakeWaitInactive() { ++current->inactiveWaits; }

    static LoopWorld* current;
    LoopWait realWait;
    DrawCounter* counter;
    FrameLoop loop;
    std::vector<uint32_t> timerWaits;
    int inactiveWaits = 0;
    uint32_t wakesEarly = 0, wakesLate = 0;
};
LoopWorld* LoopWorld::current = nullptr;

}  // namespace

TEST(FramePass, PacingByElapsedTimerTime)
{
    struct Case {
        const char* name;
        uint32_t last, now;
        bool active;
        // Both the no-step cases and the inactive case expect `noStep`, and no draw.
        double dt;  // noStep when no step may run
    };
    const Case cases[] = {
        {"16 ms is too early", 1000, 1016, true, noStep},
        {"17 ms runs one step", 1000, 1017, true, 0.017},
        {"a 250 ms stall is one long step", 1000, 1250, true, 0.25},
        {"counter wrapped since the last step", 0xFFFFFFF0u, 0x10u, true, 0.032},
        {"just before the wrap, 16 ms", 0xFFFFFFF8u, 0x8u, true, noStep},
        {"inactive window", 1000, 1300, false, noStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopWorld world;
        world.at(c.now);
        world.loop.lastStepTime = c.last;
        world.window->active = c.active;

        double dt = framePass(world.loop);

        if (c.dt == noStep) {
            EXPECT_EQ(dt, noStep);
            EXPECT_EQ(world.counter->draws, 0);
            EXPECT_EQ(world.loop.lastStepTime, c.last);
        } else {
            EXPECT_DOUBLE_EQ(dt, c.dt);
            EXPECT_EQ(world.counter->draws, 1);
            EXPECT_EQ(world.loop.lastStepTime, c.now);
        }
        // The timer is stopped exactly when the window is inactive, and the caption is written
        // only on an active pass.
        EXPECT_EQ(engine.timer->isStopped(), !c.active);
        EXPECT_EQ(world.window->captions.size(), c.active ? 1u : 0u);

        // then the wait: on to the next due millisecond, where the next pass steps
        uint32_t lastStep = world.loop.lastStepTime;
        waitForNextPass(world.loop);
        if (!c.active) {
            EXPECT_EQ(world.inactiveWaits, 1);
            EXPECT_TRUE(world.timerWaits.empty());
            EXPECT_EQ(engine.timer->getTime(), c.now) << "no time passes while inactive";
            continue;
        }
        EXPECT_EQ(world.inactiveWaits, 0);
        // The wait aims at the last step plus 17 even when no step ran. After "16 ms is too early"
        // that is 1017, after the stall it is 1267, and the pass that follows, at that exact
        // millisecond, steps 0.017.
        EXPECT_EQ(world.timerWaits, std::vector<uint32_t>{lastStep + 17});
        EXPECT_DOUBLE_EQ(framePass(world.loop), 0.017);
    }
}

TEST(FrameLoop, WaitsBetweenPassesAndStepsOnTheDueMillisecond)
{
    struct Case {
        const char* name;
        uint32_t early, late;  // how the waits wake
        int passesPerStep;
        double dt;
    };
    const Case cases[] = {
        {"waking on time", 0, 0, 1, 0.017},
        {"waking 3 ms early: one more short wait", 3, 0, 2, 0.017},
        {"waking 2 ms late: that time is in the step, nothing caught up", 0, 2, 1, 0.019},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopWorld world;
        world.wakesEarly = c.early;
        world.wakesLate = c.late;
        world.at(1000);
        startFrameLoop(world.loop);
        const int steps = 20;
        // the first pass comes right after the start, with no step due
        const int passes = steps * c.passesPerStep + 1;
        // `runsLeft` ends the loop after that many passes. With early wakes each step takes two
        // passes (1014 with no step, then 1017), so 20 steps take 41 passes.
        world.window->runsLeft = passes;

        runFrameLoop(world.loop);

        ASSERT_EQ(world.counter->draws, steps);
        // Rounds the expected dt to whole milliseconds: 0.017 gives 17 and 0.019 gives 19.
        uint32_t step = static_cast<uint32_t>(c.dt * 1000 + 0.5);
        for (int i = 0; i < steps; ++i)
            EXPECT_EQ(world.counter->drawTimes[i], 1000 + (i + 1) * step) << "step " << i;
        EXPECT_EQ(world.timerWaits.size(), size_t(passes));
        for (size_t i = 0; i < world.timerWaits.size(); ++i)
            EXPECT_EQ(world.timerWaits[i], 1000 + (i / c.passesPerStep) * step + 17)
                << "each wait aims at the millisecond the next step is due, no later";
        EXPECT_EQ(world.inactiveWaits, 0);
    }
}

TEST(FrameLoop, AnInactiveWindowWaitsWithoutSteppingOrTimerTime)
{
    LoopWorld world;
    world.at(1000);
    startFrameLoop(world.loop);
    world.window->active = false;
    world.window->runsLeft = 5;
    runFrameLoop(world.loop);
    // One inactive wait per pass, with no timed waits, no draws and no movement of the clock.
    EXPECT_EQ(world.inactiveWaits, 5);
    EXPECT_TRUE(world.timerWaits.empty());
    EXPECT_EQ(world.counter->draws, 0);
    EXPECT_EQ(engine.timer->getTime(), 1000u);
}

TEST(FramePass, SoundIsHeldWhileTheWindowIsInactive)
{
    LoopWorld world;
    world.at(1000);
    world.loop.lastStepTime = 1000;
    world.window->active = false;
    framePass(world.loop);
    framePass(world.loop);
    // Two inactive passes yield a single pause, recorded after the timer had already stopped.
    EXPECT_EQ(world.sound.names(), std::vector<std::string>{"pause"}) << "held once, as it stops";
    EXPECT_TRUE(world.sound.calls.back().timerStopped);

    world.window->active = true;
    framePass(world.loop);
    framePass(world.loop);
    EXPECT_EQ(world.sound.names(), (std::vector<std::string>{"pause", "resume"}));
    // The resume is recorded with the timer already running again.
    EXPECT_FALSE(world.sound.calls.back().timerStopped) << "let go as the timer starts again";
}

TEST(FramePass, OneStepPerPassHoweverLongTheStall)
{
    LoopWorld world;
    world.at(5000);
    world.loop.lastStepTime = 0;
    // A 5 s gap becomes one step of 5.0 with no catching up, and the next pass at the same time
    // finds nothing due.
    EXPECT_DOUBLE_EQ(framePass(world.loop), 5.0);
    EXPECT_EQ(framePass(world.loop), noStep);
    EXPECT_EQ(world.counter->draws, 1);
}

TEST(FramePass, CaptionOnFirstActivePassThenOnlyWhenTheRateChanges)
{
    LoopWorld world;
    world.at(100);
    world.loop.lastStepTime = 100;
    world.window->active = false;
    // The first pass is inactive, so it writes no caption.
    framePass(world.loop);
    EXPECT_TRUE(world.window->captions.empty());

    world.window->active = true;
    framePass(world.loop);
    int32_t fps = engine.video->getFPS();
    std::wstring expected = L"Zarvik - [" + std::wstring(engine.video->getName()) +
                            L"] FPS:" + std::to_wstring(fps);
    ASSERT_EQ(world.window->captions.size(), 1u);
    EXPECT_EQ(world.window->captions[0], expected);
    EXPECT_EQ(world.loop.lastFps, fps);

    framePass(world.loop);
    EXPECT_EQ(world.window->captions.size(), 1u) << "same rate, same caption";

    // Forcing a different stored rate makes the next pass write a new caption.
    world.loop.lastFps = fps + 1;  // as if the rate had been different
    framePass(world.loop);
    EXPECT_EQ(world.window->captions.size(), 2u);
}

TEST(FramePass, TimeSpentInactiveNeverReachesAStep)
{
    LoopWorld world;
    world.at(1000);
    world.loop.lastStepTime = 990;
    world.window->active = false;
    framePass(world.loop);
    ASSERT_TRUE(engine.timer->isStopped());

    // real time passes and the device ticks its clock, as the game's loop would
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The device's run would tick a running timer, but the stopped timer stays at 1000.
    world.real->run();
    framePass(world.loop);
    EXPECT_EQ(engine.timer->getTime(), 1000u);

    world.window->active = true;
    // Only the 10 ms between 990 and 1000 count, since the 60 ms spent inactive never reached the
    // timer.
    EXPECT_EQ(framePass(world.loop), noStep) << "only 10 ms of active time had passed";
    EXPECT_FALSE(engine.timer->isStopped());
    EXPECT_EQ(world.counter->draws, 0);

    world.at(1007);
    // 1007 is 17 ms after 990, so a full step runs.
    EXPECT_DOUBLE_EQ(framePass(world.loop), 0.017);
}

TEST(FramePass, StopsAndStartsTheTimerInBalance)
{
    LoopWorld world;
    world.at(1000);
    world.window->active = false;
    framePass(world.loop);
    // The second inactive pass must not stop the timer again, or the single start below would
    // leave it stopped.
    framePass(world.loop);  // already stopped: no second stop
    world.window->active = true;
    framePass(world.loop);
    EXPECT_FALSE(engine.timer->isStopped()) << "one start must undo the one stop";
}

TEST(StartFrameLoop, SeedsRandWithTheClock)
{
    LoopWorld world;
    world.at(4242);
    world.loop.lastFps = 60;
    startFrameLoop(world.loop);
    // `startFrameLoop` counts from the current time and resets `lastFps` to -1.
    EXPECT_EQ(world.loop.lastStepTime, 4242u);
    EXPECT_EQ(world.loop.lastFps, -1);
    int drawn = std::rand();
    // Reseeding with the clock value and drawing again must give the same first number, which
    // shows that the loop seeded with the clock and drew nothing after.
    std::srand(4242);
    EXPECT_EQ(drawn, std::rand());
}

TEST(GameStep, TitleStreamsPlatformsButLeavesTheRunAlone)
{
    LoopWorld world;
    openTitleScreen();
    world.at(3000);
    startFrameLoop(world.loop);
    double timerBefore = platformStream().speedUpTimer;
    ASSERT_EQ(overlayTexts().size(), 1u) << "the title prompt needs media/blinkfont.xml";
    double promptAge = overlayTexts()[0].age;

    world.at(3020);
    // In the title state a step spawns platforms and ages the prompt by dt, but the speed-up timer
    // does not move.
    EXPECT_DOUBLE_EQ(framePass(world.loop), 0.02);
    EXPECT_EQ(platformStream().speedUpTimer, timerBefore);
    EXPECT_FALSE(platformStream().platforms.empty()) << "the stream spawns in the title state";
    EXPECT_DOUBLE_EQ(overlayTexts()[0].age, promptAge + 0.02);
    EXPECT_EQ(gameState(), GameState::Title);
}

TEST(GameStep, PlayingAdvancesTheSpeedUpTimerByDt)
{
    LoopWorld world;
    openTitleScreen();
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    ASSERT_EQ(gameState(), GameState::Playing);
    world.at(7000);
    startFrameLoop(world.loop);
    double timerBefore = platformStream().speedUpTimer;
    world.at(7250);
    EXPECT_DOUBLE_EQ(framePass(world.loop), 0.25);
    // While playing, the speed-up timer grows by exactly the step's dt.
    EXPECT_DOUBLE_EQ(platformStream().speedUpTimer, timerBefore + 0.25);
}

TEST(GameStep, PlayingMovesTheRunnerInTenSubStepsOfATenthEach)
{
    LoopWorld world;
    openTitleScreen();
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    ASSERT_EQ(gameState(), GameState::Playing);
    ASSERT_NE(runnerState().runnerNode, nullptr) << "the runner needs media/rabbit.b3d";
    // With `started` set the runner falls freely, so only the sub-steps decide the drop.
    runnerForTests().started = true;  // falling freely: the platforms are far ahead
    world.at(5000);
    startFrameLoop(world.loop);

    world.at(5100);
    EXPECT_DOUBLE_EQ(framePass(world.loop), 0.1);
    // Falling from rest under 100 units/s²: n sub-steps of h drop 100·h²·n(n-1)/2, so ten of
    // 0.01 s drop 0.45 (one of 0.1 s none, twenty of 0.005 s 0.475); the speed gained is 10.
    EXPECT_NEAR(runnerState().runnerNode->getAbsolutePosition().Y, startHeight - 0.45f, 1e-3f);
    EXPECT_NEAR(runnerState().fallSpeed, 10.0f, 1e-3f);
    EXPECT_EQ(gameState(), GameState::Playing);
}

TEST(GameStep, AFallEndsTheRunWithinTheSameStep)
{
    LoopWorld world;
    openTitleScreen();
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    ASSERT_EQ(gameState(), GameState::Playing);
    world.at(2000);
    startFrameLoop(world.loop);
    framePass(world.loop);  // nothing due yet
    world.at(2017);
    framePass(world.loop);  // a platform spawns
    setCarrotCountForTests(2);  // no score.dat here: a record
    runnerForTests().started = true;
    ASSERT_NE(runnerState().runnerNode, nullptr) << "the runner needs media/rabbit.b3d";
    // Placed 5000 units below the lowest platform, so the next step counts it as a fall.
    runnerState().runnerNode->setPosition(core::vector3df(0, lowestPlatformY() - 5000, 0));
    runnerState().runnerNode->updateAbsolutePosition();
    int drawsBefore = world.counter->draws;

    LogCapture log;
    world.at(2040);
    {
        HeldScoreWriter held;  // a disk that takes its time
        // 2040 minus 2017 gives dt 0.023. The run ends inside that step, yet the step still draws.
        EXPECT_DOUBLE_EQ(framePass(world.loop), 0.023);
        EXPECT_EQ(runnerState().runnerNode, nullptr);
        EXPECT_TRUE(platformStream().platforms.empty());
        EXPECT_EQ(gameState(), GameState::EndScreen);
        EXPECT_EQ(world.counter->draws, drawsBefore + 1) << "the same step still draws";
        // the record text built in this step was already aged by it
        bool found = false;
        for (const OverlayText& text : overlayTexts())
            if (text.handle == endScreenTexts().record) {
                found = true;
                EXPECT_DOUBLE_EQ(text.age, 0.023);
            }
        EXPECT_TRUE(found) << "the record text needs media/blinkfont.xml";
        // the passes go on while the record is written; the run's end is logged once it is
        world.at(2057);
        // With the save held, passes go on stepping and drawing, but "END GAME" waits and
        // `score.dat` does not exist yet.
        EXPECT_DOUBLE_EQ(framePass(world.loop), 0.017);
        EXPECT_EQ(world.counter->draws, drawsBefore + 2);
        EXPECT_EQ(log.text().find("END GAME "), std::string::npos) << log.text();
        EXPECT_FALSE(std::filesystem::exists("score.dat"));
    }
    world.at(2060);
    // Once the held writer is released, the next pass logs the line even though no step is due,
    // and later passes never log it again.
    framePass(world.loop);  // no step due: the line still comes
    EXPECT_EQ(linesIn(log.text(), "END GAME "), 1) << log.text();
    EXPECT_EQ(readHighScore(), 2);
    world.at(2080);
    framePass(world.loop);
    EXPECT_EQ(linesIn(log.text(), "END GAME "), 1) << log.text();
}

namespace {
// Counts the timed waits in the signal test, and is reset for each signal.
int wakesBeforeSignal = 0;
int signalToSend = 0;
// Makes the third timed wait raise the signal, once the fake wait has already moved the clock.
void signalOnThirdWait(uint32_t time)
{
    LoopWorld::fakeWaitUntil(time);
    if (++wakesBeforeSignal == 3)
        std::raise(signalToSend);
}
}  // namespace

TEST(FrameLoop, SigintSigtermAndSighupEndTheLoopAsEscapeDoes)
{
    // The handlers are installed once, and the flag is cleared before each signal and after the
    // last.
    watchQuitSignals();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        clearQuitSignalForTests();
        LoopWorld world;
        // Set after the world is built, since its constructor installs the plain fake. Its
        // destructor restores the real waits.
        loopWait.untilTimerTime = signalOnThirdWait;
        wakesBeforeSignal = 0;
        signalToSend = signal;
        world.at(1000);
        startFrameLoop(world.loop);

        runFrameLoop(world.loop);  // the engine's own run: it ends only when the device closes

        EXPECT_TRUE(quitSignalled());
        // Three waits lead to three draws, and the pass after the signal ends the loop by closing
        // the device.
        EXPECT_EQ(wakesBeforeSignal, 4) << "the pass after the signal closes the device";
        EXPECT_EQ(world.counter->draws, 3);
    }
    clearQuitSignalForTests();
}
