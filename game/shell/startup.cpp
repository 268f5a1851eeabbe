#include "startup.h"

#include <cstdio>
#include <string>

#include "carrots.h"
#include "desktop.h"
#include "engine.h"
#include "frameloop.h"
#include "gamestate.h"
#include "logline.h"
#include "mediacheck.h"
#include "medianames.h"
#include "music.h"
#include "picture.h"
#include "sound.h"
#include "textoverlay.h"

const char* const noDeviceText =
    "A video device could not be created. Please try adjusting the game settings to use a "
    "different video driver or screen mode.";

namespace {
const int32_t largestWindowSide = 16384;

// The title's first frame waits only for what the title shows: the platform stream with its
// carrots and rabbits, the prompt's font, the title track. The rest loads behind that frame.
const char* const titleMeshFiles[] = {carrotMeshFile, sittingRabbitMeshFile};
const char* const runMeshFiles[] = {runnerMeshFile};
const char* const runFontFiles[] = {shoutFontFile, bigFontFile};
// Every sound the game plays is read ahead so that no first play stalls a pass: the effects
// decoded whole, the music tracks opened for streaming.
const char* const runMusicFiles[] = {runMusicFile, endMusicFile};
// the runner's and the pickups' stars (the carrot counter's icon comes at the picture's size)
const char* const runTextureFiles[] = {starTextureFile};
// A loaded mesh that never changes: OpenGL keeps it in buffers of its own instead of taking
// every vertex again at each draw (the software renderer ignores the hint).
void keepOnGraphicsCard(const char* file)
{
    irr::scene::IAnimatedMesh* mesh = engine.scene->getMeshCache()->getMeshByName(file);
    if (mesh)
        mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
}
}  // namespace

void redirectLogs()
{
    // a log that cannot be opened only loses its output
    if (std::freopen("log.txt", "wt", stdout))
        std::setvbuf(stdout, nullptr, _IOLBF, 0);  // readable while the game runs
    std::freopen("errlog.txt", "wt", stderr);
}

irr::video::E_DRIVER_TYPE videoDriverType(Renderer renderer)
{
    switch (renderer) {
    case Renderer::direct3d8:
    case Renderer::openGl:
        return irr::video::EDT_OPENGL;
    case Renderer::software:
        break;
    }
    return irr::video::EDT_BURNINGSVIDEO;
}

bool windowSizeSupported(int32_t width, int32_t height)
{
    return width >= 1 && width <= largestWindowSide && height >= 1 && height <= largestWindowSide;
}

irr::IrrlichtDevice* createGameDevice(const Settings& settings)
{
    if (settings.renderer == Renderer::direct3d8) {
        logLine("Warning: Direct3D is not available on this system; using OpenGL.\n");
    }
    if (!windowSizeSupported(settings.width, settings.height))
        return nullptr;
    irr::core::dimension2d<irr::u32> size(settings.width, settings.height);
    // Always a window of the chosen size: the engine's own full screen changes the monitor's
    // mode and grabs the keyboard. Full screen is asked of the desktop afterwards.
    return irr::createDevice(videoDriverType(settings.renderer), size, settings.bits, false, true,
                             false, nullptr);
}

void keepEngineHandles(irr::IrrlichtDevice* device, SoundEngine* sound,
                       irr::core::dimension2du pictureSize)
{
    engine.device = device;
    engine.sound = sound;
    engine.scene = device->getSceneManager();
    engine.video = device->getVideoDriver();
    engine.gui = device->getGUIEnvironment();
    engine.timer = device->getTimer();
    // not the window's size: a window manager may change that before the engine even looks
    engine.pictureSize = pictureSize.Width && pictureSize.Height ? pictureSize
                                                                 : engine.video->getScreenSize();
}

void addMediaFolder()
{
    engine.device->getFileSystem()->addFileArchive("media", true, true, irr::io::EFAT_FOLDER);
}

void createCameraAndLight()
{
    const float fieldOfView = 1.5707964f;  // radians, a quarter turn
    // the light rides with the camera, above and to the left of it (world units)
    const irr::core::vector3df lightOffset(-100.0f, 1000.0f, 0.0f);
    const float lightRadius = 400.0f;  // world units
    const irr::video::SColorf lightColour(0.5f, 0.5f, 0.5f, 0.5f);
    const irr::video::SColorf ambientColour(0.8f, 0.8f, 0.8f, 0.8f);

    // no speeds and no key map: nothing the player does moves or turns it
    irr::scene::ICameraSceneNode* camera =
        engine.scene->addCameraSceneNodeFPS(nullptr, 0.0f, 0.0f, -1, nullptr, 0, false, 0.0f);
    camera->setFOV(fieldOfView);
    irr::scene::ILightSceneNode* light =
        engine.scene->addLightSceneNode(camera, lightOffset, lightColour, lightRadius, -1);
    light->getLightData().AmbientColor = ambientColour;
}

void preloadTitleMedia()
{
    // loading time is not game time
    engine.timer->stop();
    drawFrame();
    // the mesh cache keeps them for the platform spawns
    for (const std::string& file : platformMeshFiles()) {
        engine.scene->getMesh(file.c_str());
        keepOnGraphicsCard(file.c_str());
    }
    for (const char* file : titleMeshFiles)
        if (meshFileIntact(file))
            engine.scene->getMesh(file);
    keepOnGraphicsCard(carrotMeshFile);
    loadFont(blinkFontFile);
    preloadMusic(titleMusicFile);
}

void preloadRunMedia()
{
    for (const char* file : runMeshFiles)
        if (meshFileIntact(file))
            engine.scene->getMesh(file);
    for (const char* file : runTextureFiles)
        engine.video->getTexture(file);
    carrotIconTexture();
    for (const char* file : runFontFiles)
        loadFont(file);
    for (const std::string& file : soundEffectFiles())
        preloadEffect(file.c_str());
    for (const char* file : runMusicFiles)
        preloadMusic(file);
    engine.timer->start();
}

void shutDown()
{
    finishEndOfRun();  // a record being saved is on disk before the game goes
    stopMusic();
    // the carrot list's own references; the scene frees the rest with the device
    releaseCarrots();
    releasePicture();
    closeDesktop();
    engine.device->drop();
    engine.device = nullptr;
    engine.scene = nullptr;
    engine.video = nullptr;
    engine.gui = nullptr;
    engine.timer = nullptr;
    if (engine.sound)
        engine.sound->drop();
    engine.sound = nullptr;
}
