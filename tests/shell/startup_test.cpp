#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "carrots.h"
#include "engine.h"
#include "frameloop.h"
#include "gamestate.h"
#include "platforms.h"
#include "logcapture.h"
#include "settings.h"
#include "shellworld.h"
#include "startup.h"

using namespace irr;

TEST(Startup, DriverValuesOnThisPlatform)
{
    struct Case {
        Renderer renderer;
        video::E_DRIVER_TYPE type;
    };
    const Case cases[] = {{Renderer::direct3d8, video::EDT_OPENGL},
                          {Renderer::openGl, video::EDT_OPENGL},
                          {Renderer::software, video::EDT_BURNINGSVIDEO}};
    for (const Case& c : cases)
        EXPECT_EQ(videoDriverType(c.renderer), c.type) << rendererValue(c.renderer);
}

TEST(Startup, WindowSizesTheEngineSurvives)
{
    struct Case {
        int32_t width, height;
        bool supported;
    };
    const Case cases[] = {{800, 600, true},     {1, 1, true},         {16384, 16384, true},
                          {0, 600, false},      {800, 0, false},      {-1, 600, false},
                          {16385, 600, false},  {800, 16385, false},  {65536, 65536, false},
                          {100000, 100000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(windowSizeSupported(c.width, c.height), c.supported)
            << c.width << "x" << c.height;
}

TEST(Startup, UnsupportedSizesGiveNoDevice)
{
    // the software renderer would open a real window, so only sizes refused before that are used
    for (int32_t width : {0, -5, 70000}) {
        Settings settings;
        settings.renderer = Renderer::software;
        settings.width = width;
        settings.height = 480;
        settings.bits = 32;
        settings.full = false;
        EXPECT_EQ(createGameDevice(settings), nullptr) << width;
    }
}

TEST(Startup, DirectThreeDWarnsOnce)
{
    Settings settings;
    settings.renderer = Renderer::direct3d8;
    settings.width = 0;  // refused before any window is made
    settings.height = 600;
    LogCapture log;
    createGameDevice(settings);
    EXPECT_EQ(log.text(), "Warning: Direct3D is not available on this system; using OpenGL.\n");

    settings.renderer = Renderer::openGl;
    LogCapture quiet;
    createGameDevice(settings);
    EXPECT_EQ(quiet.text(), "");
}

std::set<std::string> textureNames()
{
    std::set<std::string> names;
    for (u32 i = 0; i < engine.video->getTextureCount(); ++i)
        names.insert(std::filesystem::path(
            engine.video->getTextureByIndex(i)->getName().getPath().c_str()).filename());
    return names;
}

// The start-up as the game runs it: the title's first frame comes after the first half of the
// preload and loads nothing itself; the second half then loads the rest, and all of it on the
// stopped clock.
TEST(Startup, TheTitlesFirstFrameWaitsOnlyForWhatTheTitleShows)
{
    ShellWorld world;
    engine.timer->setTime(500);
    preloadTitleMedia();
    EXPECT_TRUE(engine.timer->isStopped());
    const u32 meshes = engine.scene->getMeshCache()->getMeshCount();
    const std::set<std::string> textures = textureNames();
    EXPECT_EQ(textures.count("blinkfont.png"), 1u) << "the prompt's font";
    EXPECT_EQ(textures.count("shoutfont.png"), 0u) << "a run's font before the first frame";

    openTitleScreen();
    FrameLoop loop;
    startFrameLoop(loop);
    gameStep(loop);
    EXPECT_GE(platformStream().platforms.size(), 1u) << "the first frame shows the stream";
    EXPECT_EQ(engine.scene->getMeshCache()->getMeshCount(), meshes) << "a mesh loaded on the way";
    EXPECT_EQ(textureNames(), textures) << "a texture loaded on the way";
    std::set<std::string> preloaded;
    for (const RecordingSound::Call& call : world.sound.calls) {
        if (call.what.rfind("preload", 0) == 0) {
            preloaded.insert(call.what.substr(call.what.rfind(' ') + 1));
        } else if (call.what.rfind("play ", 0) == 0) {
            EXPECT_EQ(preloaded.count(call.what.substr(5)), 1u)
                << "played before it was read: " << call.what;
        }
    }

    preloadRunMedia();
    EXPECT_EQ(engine.timer->getTime(), 500u);
    EXPECT_FALSE(engine.timer->isStopped());
    for (const char* mesh : {"media/plat0.obj", "media/plat1.obj", "media/plat2.obj",
                             "media/rabbit.b3d", "media/rabbit2.b3d", "media/carrotsmall.obj"})
        EXPECT_TRUE(engine.scene->getMeshCache()->isMeshLoaded(mesh)) << mesh;
    // meshes that never change stay on the graphics card; the animated rabbits cannot
    for (const char* mesh : {"media/plat0.obj", "media/plat1.obj", "media/plat2.obj",
                             "media/carrotsmall.obj", "media/rabbit.b3d", "media/rabbit2.b3d"}) {
        scene::IAnimatedMesh* loaded = engine.scene->getMeshCache()->getMeshByName(mesh);
        ASSERT_NE(loaded, nullptr) << mesh;
        const bool stays = std::string(mesh).find(".obj") != std::string::npos;
        for (u32 i = 0; i < loaded->getMeshBufferCount(); ++i)
            EXPECT_EQ(loaded->getMeshBuffer(i)->getHardwareMappingHint_Vertex(),
                      stays ? scene::EHM_STATIC : scene::EHM_NEVER)
                << mesh << " buffer " << i;
    }
    for (const char* texture : {"star.png", "carrot.png", "shoutfont.png", "bigfont.png"})
        EXPECT_EQ(textureNames().count(texture), 1u) << texture;

    // every sound in the media folder, effects decoded and music opened, on the stopped clock
    std::set<std::string> asked, expected;
    for (const RecordingSound::Call& call : world.sound.calls) {
        if (call.what.rfind("preload", 0) != 0)
            continue;
        asked.insert(call.what);
        EXPECT_TRUE(call.timerStopped) << call.what;
    }
    for (const auto& entry : std::filesystem::directory_iterator("media")) {
        std::string name = "media/" + entry.path().filename().string();
        if (entry.path().extension() == ".wav")
            expected.insert("preload " + name);
        else if (entry.path().extension() == ".ogg")
            expected.insert("preload music " + name);
    }
    EXPECT_EQ(expected.size(), 12u) << "nine effects and three tracks";
    EXPECT_EQ(asked, expected);
}

// On a tall picture the preload reads the fonts and the icon drawn for its scale, and no other
// size of them: the title's first frame and a run's start load nothing more.
TEST(Startup, PreloadReadsOnlyTheSizesThePictureUses)
{
    ShellWorld world;
    engine.pictureSize = core::dimension2du(1920, 1080);  // the chosen mode; scale 1.5
    preloadTitleMedia();
    std::set<std::string> textures = textureNames();
    EXPECT_EQ(textures.count("blinkfont15.png"), 1u) << "the prompt's font";
    EXPECT_EQ(textures.count("shoutfont15.png"), 0u) << "a run's font before the first frame";
    preloadRunMedia();
    textures = textureNames();
    for (const char* texture : {"blinkfont15.png", "shoutfont15.png", "bigfont15.png", "carrot15.png"})
        EXPECT_EQ(textures.count(texture), 1u) << texture;
    for (const std::string& name : textures)
        EXPECT_TRUE(name.find("font") == std::string::npos || name.find("15") != std::string::npos)
            << name << ": a font of another size";
    EXPECT_EQ(textures.count("carrot.png"), 0u);

    openTitleScreen();
    FrameLoop loop;
    startFrameLoop(loop);
    gameStep(loop);
    gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
    ASSERT_EQ(gameState(), GameState::Playing);
    gameStep(loop);
    EXPECT_EQ(textureNames(), textures) << "a texture loaded on the way";
}

// Answers for OBJ files before the engine's own loader, notes whether the clock was stopped,
// and leaves the loading to the real loader.
class ClockProbe : public scene::IMeshLoader {
public:
    bool isALoadableFileExtension(const io::path& name) const override
    {
        return core::hasFileExtension(name, "obj");
    }
    scene::IAnimatedMesh* createMesh(io::IReadFile*) override
    {
        stoppedWhileLoading.push_back(engine.timer->isStopped());
        return nullptr;
    }
    std::vector<bool> stoppedWhileLoading;
};

TEST(Startup, PreloadLoadsWithTheClockStopped)
{
    ShellWorld world;
    auto* probe = new ClockProbe;
    engine.scene->addExternalMeshLoader(probe);  // the scene holds it from here
    probe->drop();
    preloadTitleMedia();
    preloadRunMedia();
    ASSERT_GE(probe->stoppedWhileLoading.size(), 3u) << "the three platform meshes at least";
    for (bool stopped : probe->stoppedWhileLoading)
        EXPECT_TRUE(stopped) << "a mesh loaded on game time";
    EXPECT_FALSE(engine.timer->isStopped());
}

TEST(Startup, CameraAndLight)
{
    ShellWorld world;
    engine.scene->setActiveCamera(nullptr);
    createCameraAndLight();
    scene::ICameraSceneNode* camera = engine.scene->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getFOV(), 1.5707964f);
    ASSERT_EQ(camera->getChildren().size(), 1u);
    scene::ISceneNode* child = *camera->getChildren().begin();
    ASSERT_EQ(child->getType(), scene::ESNT_LIGHT);
    auto* light = static_cast<scene::ILightSceneNode*>(child);
    EXPECT_EQ(light->getPosition(), core::vector3df(-100, 1000, 0));
    EXPECT_FLOAT_EQ(light->getLightData().Radius, 400.0f);
    EXPECT_FLOAT_EQ(light->getLightData().AmbientColor.r, 0.8f);
    EXPECT_FLOAT_EQ(light->getLightData().DiffuseColor.g, 0.5f);
}

TEST(Startup, ShutdownGivesBackTheCarrotListsReferences)
{
    ShellWorld world;
    std::srand(7);
    resetPlatforms();
    for (int32_t now = 1; carrotNodes().empty() && now < 1000000; now += 5000)
        spawnPlatform(now);
    ASSERT_FALSE(carrotNodes().empty());
    scene::ISceneNode* carrot = carrotNodes().front();
    carrot->grab();
    const s32 before = carrot->getReferenceCount();  // its platform, the list and this test

    world.window->grab();  // shutdown drops the device it was handed; the world drops it again
    shutDown();
    EXPECT_TRUE(carrotNodes().empty());
    EXPECT_EQ(carrot->getReferenceCount(), before - 1);
    carrot->drop();
}

// The music is given up while its sound engine still exists; the device, with everything in
// its scene, goes next; the sound engine last.
TEST(Startup, ShutdownStopsTheMusicThenDropsTheDeviceThenTheSoundEngine)
{
    ShellWorld world;
    openTitleScreen();  // the title music plays, with a handle
    ASSERT_EQ(world.sound.liveHandles, 1);
    world.window->grab();  // shutdown drops the device it was handed; the world drops it again
    const s32 held = world.window->getReferenceCount();
    world.sound.calls.clear();

    shutDown();
    ASSERT_EQ(world.sound.names(), (std::vector<std::string>{"stop media/main_loop.ogg",
                                                             "drop media/main_loop.ogg",
                                                             "drop engine"}));
    EXPECT_EQ(world.sound.calls[0].deviceReferences, held) << "the device went before the music";
    EXPECT_EQ(world.sound.calls[1].deviceReferences, held) << "the device went before the music";
    EXPECT_EQ(world.sound.calls[2].deviceReferences, 0) << "the sound engine went before the device";
    EXPECT_EQ(world.window->getReferenceCount(), held - 1);
    EXPECT_EQ(world.sound.liveHandles, 0);
    EXPECT_EQ(engine.sound, nullptr);
    EXPECT_EQ(engine.device, nullptr);
}
