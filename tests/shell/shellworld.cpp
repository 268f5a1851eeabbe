/*
 * Builds the test world the shell tests run in. RecordingSound stands in for the sound engine: it
 * logs each call together with a snapshot of game and engine state, and hands out self-deleting
 * handles whose number it keeps. ShellWorld makes a fresh temporary working folder with a link to
 * the game's media, opens a real engine device and points the global engine at it and at the
 * recording sound. Its destructor puts every module back to its start-up state before the device
 * goes. keyEvent and mouseEvent build input events for tests to post.
 */
#include "shellworld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "carrots.h"
#include "engine.h"
#include "gamestate.h"
#include "logcapture.h"
#include "music.h"
#include "platforms.h"
#include "runner.h"
#include "screens.h"
#include "textoverlay.h"

namespace {

// Handle given out for tracked plays: it reports stop and drop to its owner under the file's name,
// and on drop it deletes itself, so the owner's liveHandles stays equal to the handles still out.
class RecordingHandle : public Sound {
public:
    RecordingHandle(RecordingSound* owner, std::string file) : owner(owner), file(file) {}
    void stop() override { owner->record("stop " + file); }
    void drop() override
    {
        owner->record("drop " + file);
        // The count goes down before the delete; nothing may touch this object after the delete.
        --owner->liveHandles;
        delete this;
    }

private:
    RecordingSound* owner;
    std::string file;
};

}  // namespace

// Each entry carries the game state, whether a runner node exists, the overlay and carrot counts,
// the root GUI child count, the captured log text (empty when no capture is active) and whether a
// timer exists and is stopped. Tests read these snapshots to check the order of effects.
// engine.gui must already be set.
void RecordingSound::record(const std::string& what)
{
    calls.push_back({what, gameState, runnerState().runnerNode != nullptr, overlayTexts.size(),
                     carrotCount(), engine.gui->getRootGUIElement()->getChildren().size(),
                     LogCapture::active ? LogCapture::active->text() : std::string(),
                     engine.timer && engine.timer->isStopped()});
}

// Only a tracked play (fourth argument true) returns a handle and raises liveHandles; an untracked
// play is recorded and returns null. The other arguments are ignored.
Sound* RecordingSound::play2D(const char* file, bool, bool, bool track, int)
{
    record(std::string("play ") + file);
    if (!track)
        return nullptr;
    ++liveHandles;
    return new RecordingHandle(this, file);
}

// Always succeeds; the "preload music " prefix lets tests tell tracks from effects.
bool RecordingSound::preload(const char* file, bool music)
{
    record(std::string(music ? "preload music " : "preload ") + file);
    return true;
}

std::vector<std::string> RecordingSound::names() const
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.what);
    return result;
}

ShellWorld::ShellWorld(irr::video::E_DRIVER_TYPE driver)
{
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/zarvik-shell-XXXXXX";
    dir = mkdtemp(pattern);
    std::filesystem::create_directory_symlink(std::string(ZARVIK_GAME_DIR) + "/media",
                                              dir + "/media");
    previousDir = std::filesystem::current_path();
    // Working inside the temporary folder makes the game's relative "media/..." paths resolve
    // through the link, and anything the game writes lands in a folder that is removed afterwards.
    std::filesystem::current_path(dir);

    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = driver;
    parameters.WindowSize = irr::core::dimension2du(800, 600);
    parameters.LoggingLevel = irr::ELL_NONE;  // keep the engine's chatter out of the logs
    real = irr::createDeviceEx(parameters);
    if (!real) {
        std::fprintf(stderr, "no engine device for driver %d\n", static_cast<int>(driver));
        // Every later step goes through this device, so the test program stops here.
        std::abort();
    }
    window = new WindowStandIn(real);
    engine.device = window;
    // The engine points at the member, so the recording lives exactly as long as the world.
    engine.sound = &sound;
    engine.scene = real->getSceneManager();
    engine.video = real->getVideoDriver();
    engine.gui = real->getGUIEnvironment();
    engine.timer = real->getTimer();
    // Gives the scene an active camera from the start.
    engine.scene->addCameraSceneNodeFPS(nullptr, 0.0f, 0.0f);
}

ShellWorld::~ShellWorld()
{
    // leave every module as it was at program start, for the next test
    stopMusic();
    // Module state is reset while the device still exists, since these resets can still reach the
    // scene through engine.
    resetRunner();
    resetPlatforms();
    resetCarrots();
    overlayTexts.clear();
    gameState = Title;
    titlePromptText = noText;
    endRecordText = noText;
    endHeadlineText = endCountText = endLabelText = endLastScoreText = nullptr;

    window->drop();
    real->drop();
    // Comes after both drops so no pointer to the dropped device is left behind for the next test.
    engine = Engine();
    // The working folder is restored before removal so the process is not left in a deleted
    // directory; remove_all deletes the media link, not its target.
    std::filesystem::current_path(previousDir);
    std::filesystem::remove_all(dir);
}

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressedDown)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressedDown;
    // No character, only the key code, goes with the event.
    event.KeyInput.Char = 0;
    return event;
}

irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    // A fixed point inside the 800×600 window.
    event.MouseInput.X = 10;
    event.MouseInput.Y = 10;
    return event;
}
