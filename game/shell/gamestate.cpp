/*
 * Holds the game state and moves it between Title, Playing and EndScreen in answer to input. The
 * event receiver turns Escape into quitting and any other key or button press into gameInput,
 * which starts a run, makes the runner jump or leaves the end screen. The frame loop calls endRun
 * when a run is lost. The END GAME log line waits until any high score save started by the end
 * screen has ended: logEndOfRunOnceSaved checks for this each pass, and finishEndOfRun forces it.
 */
#include "gamestate.h"

#include <cstdio>
#include <cstdlib>

#include "carrots.h"
#include "engine.h"
#include "flowhooks.h"
#include "highscore.h"
#include "logline.h"
#include "medianames.h"
#include "music.h"
#include "picture.h"
#include "platforms.h"
#include "runner.h"
#include "screens.h"
#include "textoverlay.h"

eventReceiver gameEventReceiver;

namespace {

GameState state = GameState::Title;

// "END GAME" means the record, if any, is on disk: the line waits for its save. Its number is
// drawn when the run ends, so the random sequence is the same whenever the line comes.
bool endLineDue = false;
int endLineNumber = 0;

void logEndOfRun()
{
    endLineDue = false;
    logLine("END GAME %i\n", endLineNumber);
}

bool isEscapePressed(const irr::SEvent& event)
{
    return event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.Key == irr::KEY_ESCAPE &&
           event.KeyInput.PressedDown;
}

// Any key going down (held-key repeats too) or one of the three buttons going down.
bool isGameInput(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_KEY_INPUT_EVENT)
        return event.KeyInput.PressedDown;
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        switch (event.MouseInput.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
        case irr::EMIE_RMOUSE_PRESSED_DOWN:
        case irr::EMIE_MMOUSE_PRESSED_DOWN:
            return true;
        default:
            return false;
        }
    }
    return false;
}

void startRun()
{
    removeTitleScreen();
    state = GameState::Playing;
    logLine("NEW GAME %i\n", std::rand());
    createRunner();
    showCarrotHud();
    playMusic(runMusicFile);
}

void leaveEndScreen()
{
    // Waiting for the save here keeps the log in order, so END GAME always comes before START
    // SCREEN.
    finishEndOfRun();
    logLine("START SCREEN %i\n", std::rand());
    removeEndScreen();
    removeCarrotHud();
    resetCarrotCount();
    openTitleScreen();
}

}  // namespace

GameState gameState()
{
    return state;
}

void openTitleScreen()
{
    state = GameState::Title;
    showTitleScreen();
}

void endRun()
{
    removeRunner();
    clearPlatforms();
    state = GameState::EndScreen;
    showEndScreen();
    endLineNumber = std::rand();
    endLineDue = true;
    // Logs at once when no record save started or the save has already ended; otherwise each frame
    // pass tries again.
    logEndOfRunOnceSaved();
}

void logEndOfRunOnceSaved()
{
    if (endLineDue && !highScoreSaving())
        logEndOfRun();
}

void finishEndOfRun()
{
    if (!endLineDue)
        return;
    finishHighScoreSave();
    logEndOfRun();
}

void gameInput()
{
    switch (state) {
    case GameState::Title:
        startRun();
        break;
    case GameState::Playing:
        jump();
        break;
    case GameState::EndScreen:
        leaveEndScreen();
        break;
    }
}

void quitGame()
{
    engine.device->closeDevice();
}

bool eventReceiver::OnEvent(const irr::SEvent& event)
{
    if (isEscapePressed(event)) {
        quitGame();
        return true;
    }
    // Returning false leaves events the game does not use, such as key releases and mouse moves,
    // to the engine.
    if (!isGameInput(event))
        return false;
    gameInput();
    return true;
}

void resetGameState()
{
    // Waits out any save still running, so no save thread outlives the reset.
    finishHighScoreSave();
    state = GameState::Title;
    endLineDue = false;
}

void setGameStateForTests(GameState newState)
{
    state = newState;
}

void resetGameForTests()
{
    stopMusic();
    resetRunner();
    resetPlatforms();
    resetCarrots();
    resetTextOverlay();
    resetScreens();
    resetGameState();
    releasePicture();
}
