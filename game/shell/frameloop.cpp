#include "frameloop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/time.h>
#include <thread>

#include "carrots.h"
#include "engine.h"
#include "gamestate.h"
#include "pads.h"
#include "picture.h"
#include "quitsignals.h"
#include "platforms.h"
#include "runner.h"
#include "sound.h"
#include "textoverlay.h"
#include "zarvikidentity.h"

namespace {

const double millisecondsPerSecond = 1000.0;
// The timer counts whole milliseconds, so the first reading at which a step is due.
const uint32_t stepDueMilliseconds = static_cast<uint32_t>(std::ceil(stepInterval));
// Longer than any wait for a step: a clock set back never puts the game to sleep for long.
const int64_t longestWaitMicroseconds = 50000;
// How long before a step is due the loop wakes to watch the clock.
const int64_t wakeEarlyMicroseconds = 300;

void sleepUntilTimerTime(uint32_t time)
{
    // the engine's reading stands still until the next run; the pass is over, so renew it
    engine.timer->tick();
    int32_t ahead = static_cast<int32_t>(time - engine.timer->getTime());
    if (ahead <= 0)
        return;
    // The engine's clock is gettimeofday in whole milliseconds. Sleep until shortly before the
    // millisecond the step is due in, then watch the clock for the rest: a late wake-up on a
    // busy machine would otherwise cost the step a millisecond.
    timeval now;
    gettimeofday(&now, nullptr);
    int64_t micro = int64_t(ahead) * 1000 - now.tv_usec % 1000 - wakeEarlyMicroseconds;
    if (micro > 0)
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::min(micro, longestWaitMicroseconds)));
    auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::microseconds(2 * wakeEarlyMicroseconds);
    do {
        engine.timer->tick();
    } while (static_cast<int32_t>(time - engine.timer->getTime()) > 0 &&
             std::chrono::steady_clock::now() < giveUp);
}

void sleepWhileInactive()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(inactiveWaitMilliseconds));
}

// Unsigned, so a wrap of the millisecond counter still gives the true difference.
uint32_t millisecondsSince(uint32_t then)
{
    return engine.timer->getTime() - then;
}

void updateCaption(FrameLoop& loop)
{
    int32_t fps = picturesPerSecond();
    if (fps == loop.lastFps)
        return;
    irr::core::stringw caption = displayNameWide;  // the caption before " - [driver]"
    caption += L" - [";
    caption += engine.video->getName();
    caption += L"] FPS:";
    caption += fps;
    engine.device->setWindowCaption(caption.c_str());
    loop.lastFps = fps;
}

}  // namespace

LoopWait loopWait = {sleepUntilTimerTime, sleepWhileInactive};

void startFrameLoop(FrameLoop& loop)
{
    loop.lastStepTime = engine.timer->getTime();
    std::srand(loop.lastStepTime);
    loop.lastFps = -1;
}

void drawFrame()
{
    beginPicture(clearColour);
    engine.scene->drawAll();
    engine.gui->drawAll();
    endPicture();
}

bool playStep(double dt)
{
    updateSpeed(dt);
    for (int i = 0; i < runnerSubSteps; ++i)
        updateRunner(dt / runnerSubSteps);
    collectCarrots();
    return checkFall();
}

double gameStep(FrameLoop& loop)
{
    double dt = millisecondsSince(loop.lastStepTime) / millisecondsPerSecond;

    spawnPlatform(static_cast<int32_t>(engine.timer->getTime()));
    scrollPlatforms(dt);
    if (gameState() == GameState::Playing && playStep(dt))
        endRun();
    updateTexts(dt);
    drawFrame();

    // updating and drawing do not count towards the next step
    loop.lastStepTime = engine.timer->getTime();
    return dt;
}

double framePass(FrameLoop& loop)
{
    pollPads();  // pad presses reach the game here, like keys, before any step
    logEndOfRunOnceSaved();  // even while the window is inactive
    if (!engine.device->isWindowActive()) {
        // time spent inactive must never reach a step, and the player away hears nothing
        if (!engine.timer->isStopped()) {
            engine.timer->stop();
            pauseSound();
        }
        return noStep;
    }
    if (engine.timer->isStopped()) {
        engine.timer->start();
        resumeSound();
    }

    double dt = noStep;
    double elapsed = millisecondsSince(loop.lastStepTime);
    if (elapsed >= stepInterval && engine.device->isWindowActive())
        dt = gameStep(loop);
    updateCaption(loop);
    return dt;
}

void waitForNextPass(const FrameLoop& loop)
{
    if (!engine.device->isWindowActive()) {
        loopWait.whileInactive();
        return;
    }
    // Steps come when they did with a loop that never rested: the next pass's run wakes on the
    // due millisecond, and input that came in meanwhile still reaches that step.
    loopWait.untilTimerTime(loop.lastStepTime + stepDueMilliseconds);
}

void runFrameLoop(FrameLoop& loop)
{
    while (engine.device->run()) {
        framePass(loop);
        // a signal to quit ends the game as Escape does: the loop closes, shutdown does the rest
        if (quitSignalled())
            engine.device->closeDevice();
        waitForNextPass(loop);
    }
}
