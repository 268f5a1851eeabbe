#include "shellworld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "carrots.h"
#include "engine.h"
#include "flowhooks.h"
#include "gamestate.h"
#include "logcapture.h"
#include "music.h"
#include "platforms.h"
#include "runner.h"
#include "screens.h"
#include "textoverlay.h"

namespace {

class RecordingHandle : public Sound {
public:
    RecordingHandle(RecordingSound* owner, std::string file) : owner(owner), file(file) {}
    void stop() override { owner->record("stop " + file); }
    void drop() override
    {
        owner->record("drop " + file);
        --owner->liveHandles;
        delete this;
    }

private:
    RecordingSound* owner;
    std::string file;
};

}  // namespace

void RecordingSound::record(const std::string& what)
{
    // the engine handles are gone once shutdown has dropped the device
    calls.push_back({what, gameState(), runnerState().runnerNode != nullptr, overlayTexts().size(),
                     carrotCount(),
                     engine.gui ? engine.gui->getRootGUIElement()->getChildren().size() : 0,
                     LogCapture::active ? LogCapture::active->text() : std::string(),
                     engine.device ? engine.device->getReferenceCount() : 0});
}

Sound* RecordingSound::play2D(const char* file, bool, bool, bool track, int)
{
    record(std::string("play ") + file);
    if (!track)
        return nullptr;
    ++liveHandles;
    return new RecordingHandle(this, file);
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
    dir = folder.path();
    std::filesystem::create_directory_symlink(std::string(ZARVIK_GAME_DIR) + "/media",
                                              dir + "/media");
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
    engine.scene->addCameraSceneNodeFPS(nullptr, 0.0f, 0.0f);
}

ShellWorld::~ShellWorld()
{
    // leave every module as it was at program start, for the next test
    resetGameForTests();

    window->drop();
    real->drop();
    engine = Engine();
    std::filesystem::current_path(previousDir);
}
