#pragma once
#include <cstdint>
#include <irrlicht.h>

inline constexpr double stepInterval = 1000.0 / 60.0;  // ms of timer time between steps
inline constexpr int runnerSubSteps = 10;               // runner updates per step
inline const irr::video::SColor clearColour(0x00, 0xFF, 0xFF, 0x78);  // behind every frame
inline constexpr double noStep = -1.0;  // what a pass that ran no step returns

struct FrameLoop {
    uint32_t lastStepTime = 0;  // timer time at the end of the last step, after drawing
    int32_t lastFps = -1;       // frame rate last written into the caption
};

// Reads the clock into lastStepTime, seeds rand with the same value, forces the next caption.
void startFrameLoop(FrameLoop& loop);

// Everything a loop pass does after the device has processed its messages.
// Returns the duration in seconds of the step it ran, or noStep.
double framePass(FrameLoop& loop);

// The part of a step that only a run has: the speed-up, the runner in runnerSubSteps sub-steps,
// the carrots; true when the runner has fallen past saving and the run is over.
bool playStep(double dt);

// One fixed step of the game, drawing included; returns its duration in seconds.
double gameStep(FrameLoop& loop);

void drawFrame();

// How the loop waits between passes. The game sleeps; tests put in a clock of their own.
struct LoopWait {
    // Returns once the timer shows this time, or shortly before it.
    void (*untilTimerTime)(uint32_t time);
    // The short pause of a pass that found the window inactive.
    void (*whileInactive)();
};
extern LoopWait loopWait;
// One pause while inactive. Every wake costs the machine a little whatever the pass does, so
// twenty a second; a player who comes back waits at most this long, about three frames.
inline constexpr uint32_t inactiveWaitMilliseconds = 50;

// After a pass: waits until the next step is due, or briefly while the window is inactive.
void waitForNextPass(const FrameLoop& loop);

// Passes until the device closes, waiting between them.
void runFrameLoop(FrameLoop& loop);
