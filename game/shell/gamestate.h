#pragma once
// The game's flow, Title -> Playing -> EndScreen -> Title. This module is the only writer of the
// state and carries out every change of it. The state is Title at program start; tests put it
// back with resetGameState (through resetGameForTests).
#include <cstdint>
#include <irrlicht.h>

enum class GameState : int32_t { Title = 0, Playing = 1, EndScreen = 2 };

GameState gameState();

// The first title screen at start-up; from here on input reaches the game.
void openTitleScreen();

// The runner has fallen: the runner and the platforms go, the end screen is built (a record's
// save starts) and the run is logged, at once or, while the record is being saved, by
// logEndOfRunOnceSaved in a later pass. Called by the frame loop in the step that saw the fall.
void endRun();
// Logs the end of the run once its record is saved; every pass calls it, and it never waits.
void logEndOfRunOnceSaved();
// Waits for the record's save and logs the end of the run if it is still due; before the end
// screen is left and at shutdown.
void finishEndOfRun();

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

// Back to Title, without any of a transition's work; for the test reset.
void resetGameState();
