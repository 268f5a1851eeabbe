#pragma once
#include <cstdint>
#include <irrlicht.h>

enum : int32_t { Title = 0, Playing = 1, EndScreen = 2 };
extern int32_t gameState;  // Title, Playing or EndScreen

// The game's one input handler: Escape quits, any key or mouse-button press is the game input.
class eventReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override;
};
extern eventReceiver gameEventReceiver;

// What a press does, whatever sent it (keys and mouse through OnEvent, pads through pollPads):
// start a run on the title screen, jump while playing, leave the end screen.
void gameInput();

// Escape, or a pad's Back: closes the window; the frame loop ends on its next pass.
void quitGame();
