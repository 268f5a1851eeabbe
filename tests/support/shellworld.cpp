/*
 * Sets up the game's shell for one test and tears it down again. The constructor gets a fresh
 * folder from the TempFolder member, links the game's media into it, makes it the working
 * directory, then builds an Irrlicht device, wraps it in a WindowStandIn and fills the shared
 * engine from it. The destructor undoes this in reverse. enterState then drives the game the way a
 * player would.
 */
#include "shellworld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "carrots.h"
#include "desktop.h"
#include "engine.h"
#include "flowhooks.h"
#include "gamestate.h"
#include "logcapture.h"
#include "music.h"
#include "platforms.h"
#include "runner.h"
#include "screens.h"
#include "testhooks.h"
#include "textoverlay.h"

ShellWorld::ShellWorld(irr::video::E_DRIVER_TYPE driver)
{
    dir = folder.path();
    std::filesystem::create_directory_symlink(std::string(ZARVIK_GAME_DIR) + "/media",
                                              dir + "/media");
    // Saved before the switch, so the destructor can put the working directory back last.
    previousDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = driver;
    parameters.WindowSize = irr::core::dimension2du(800, 600);
    parameters.LoggingLevel = irr::ELL_NONE;  // keep the engine's chatter out of the logs
    real = irr::createDeviceEx(parameters);
    if (!real) {
        std::fprintf(stderr, "no engine device for driver %d\n", static_cast<int>(driver));
        std::abort();
    }
    window = new WindowStandIn(real);
    engine.device = window;
    engine.sound = &sound;
    engine.scene = real->getSceneManager();
    engine.video = real->getVideoDriver();
    engine.gui = real->getGUIEnvironment();
    engine.timer = real->getTimer();
    engine.pictureSize = engine.video->getScreenSize();
    engine.scene->addCameraSceneNodeFPS(nullptr, 0.0f, 0.0f);
    // a window on a real X server comes with the desktop, as in the game
    if (driver != irr::video::EDT_NULL)
        openDesktop(window);
}

ShellWorld::~ShellWorld()
{
    // leave every module as it was at program start, for the next test
    resetGameForTests();
    closeDesktop();

    window->drop();
    // The wrapper goes before the device it forwards to, and resetting engine afterwards leaves no
    // pointer to either.
    real->drop();
    engine = Engine();
    std::filesystem::current_path(previousDir);
}

void enterState(GameState state)
{
    openTitleScreen();
    if (state == GameState::Title)
        return;
    gameEventReceiver.OnEvent(keyEvent(irr::KEY_SPACE, true));
    // A run is marked as started here, skipping "GO!", and any state other than Title or Playing
    // ends the run for the end screen.
    if (state == GameState::Playing) {
        runnerForTests().started = true;
        return;
    }
    endRun();
}
