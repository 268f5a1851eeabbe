// Shows every generated asset in one scene lit and framed as the game frames a run:
// mediapreview [opengl|burning] [seconds] [rabbit frame, or -1 to animate]
// Run it from the game folder (the one holding media/).
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "medianames.h"
#include "stars.h"

using namespace irr;

namespace {

// Returns null and prints the file name when the mesh cannot be loaded, so every caller checks the
// node before using it. The scale is applied equally on all three axes.
scene::IAnimatedMeshSceneNode* addMesh(scene::ISceneManager* smgr, const char* file, scene::ISceneNode* parent,
                                       core::vector3df pos, core::vector3df rot = {}, float scale = 1)
{
    scene::IAnimatedMesh* mesh = smgr->getMesh(file);
    if (!mesh) {
        std::printf("Error: cannot load %s\n", file);
        return nullptr;
    }
    return smgr->addAnimatedMeshSceneNode(mesh, parent, -1, pos, rot, core::vector3df(scale, scale, scale));
}

// (cx, cy) is the centre of the label unless leftEdge is set, in which case cx is its left edge.
// For example, a text 100 pixels wide at cx 400 spans x 350 to 450. A font that cannot be loaded
// skips the label.
void addText(gui::IGUIEnvironment* gui, const char* font, const wchar_t* text, s32 cx, s32 cy, bool leftEdge = false)
{
    gui::IGUIFont* f = gui->getFont(font);
    if (!f) {
        std::printf("Error: cannot load %s\n", font);
        return;
    }
    core::dimension2du d = f->getDimension(text);
    s32 x0 = leftEdge ? cx : cx - s32(d.Width) / 2;
    gui::IGUIStaticText* t = gui->addStaticText(text, core::recti(x0, cy - s32(d.Height) / 2, x0 + s32(d.Width),
                                                                 cy + s32(d.Height) / 2));
    t->setOverrideFont(f);
    t->setOverrideColor(video::SColor(255, 255, 77, 0));
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the exact word "burning" picks the software driver; anything else, "opengl" included,
    // gives OpenGL. atof and atoi return 0 for text they cannot read, so a bad seconds value ends
    // the loop almost at once.
    bool burning = argc > 1 && std::strcmp(argv[1], "burning") == 0;
    double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    int frame = argc > 3 ? std::atoi(argv[3]) : -1;
    IrrlichtDevice* device = createDevice(burning ? video::EDT_BURNINGSVIDEO : video::EDT_OPENGL,
                                          core::dimension2du(800, 600), 32, false, true, false);
    if (!device) {
        std::printf("Error: no video device\n");
        return 1;
    }
    device->setWindowCaption(burning ? L"media preview - Burning's Video" : L"media preview - OpenGL");
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();

    // The runner stands on the middle platform; its box is as high as it is long.
    scene::IAnimatedMeshSceneNode* near = addMesh(smgr, platformMeshFile(2).c_str(), nullptr, {0, 0, 22});
    addMesh(smgr, platformMeshFile(1).c_str(), nullptr, {0, 18, 86});
    addMesh(smgr, platformMeshFile(0).c_str(), nullptr, {0, -16, 140});
    scene::IAnimatedMeshSceneNode* rabbit = addMesh(smgr, runnerMeshFile, nullptr, {0, 0, 0}, {90, 0, 0});
    // The fallbacks 3.5 and 4 let the camera still be placed when a mesh fails to load. runner.y =
    // top + half puts the centre of the rabbit's box half its height above the platform top.
    float half = rabbit ? rabbit->getBoundingBox().getExtent().Y / 2 : 3.5f;
    float top = near ? near->getBoundingBox().MaxEdge.Y : 4;
    core::vector3df runner(0, top + half, 0);
    if (rabbit) {
        rabbit->setPosition(runner);
        rabbit->setAnimationSpeed(12000);
        // A frame of 0 or more freezes the runner on that frame; otherwise it plays at 12000
        // frames per second.
        if (frame >= 0) {
            rabbit->setAnimationSpeed(0);
            rabbit->setCurrentFrame(float(frame));
        }
        addStars(smgr, driver, rabbit, {1, 1, 2}, trailStars, starTextureFile, video::EMT_TRANSPARENT_ADD_COLOR);
    }
    if (near) {
        const float side[6] = {0.3f, -0.6f, 0.8f, -0.1f, 0.5f, -0.9f};
        for (int i = 0; i < 6; ++i)
            addMesh(smgr, carrotMeshFile, near, {6 * side[i], 6, 8.0f * i - 12 - 22 + 14});
        addStars(smgr, driver, near, {-3, 6, -6}, pickupStars, starTextureFile, video::EMT_TRANSPARENT_ADD_COLOR);
        scene::IAnimatedMeshSceneNode* deco =
            addMesh(smgr, sittingRabbitMeshFile, near, {-6, 6.5f, 14}, {90, 210, 0}, 1.45f);
        if (deco)
            deco->setAnimationSpeed(3000);
        scene::IAnimatedMeshSceneNode* deco2 =
            addMesh(smgr, sittingRabbitMeshFile, near, {5, 6.2f, 24}, {90, 150, 0}, 1.3f);
        if (deco2) {
            deco2->setAnimationSpeed(2400);
            // Starting the second sitting rabbit 3000 frames in, at a different speed, keeps the
            // two out of step.
            deco2->setCurrentFrame(3000);
        }
    }
    // This carrot has no parent, so its position is in world coordinates, and it is shown at four
    // times size.
    addMesh(smgr, carrotMeshFile, nullptr, {-14, 24, 40}, {12, 60, 0}, 4);

    scene::ICameraSceneNode* camera =
        smgr->addCameraSceneNode(nullptr, runner + cameraOffset, runner + cameraTargetOffset);
    // 1.5707964 radians is a 90 degree field of view.
    camera->setFOV(1.5707964f);
    // The light is a child of the camera, so it moves with it; 400 is its radius.
    scene::ILightSceneNode* light = smgr->addLightSceneNode(camera, {-100, 1000, 0}, video::SColorf(0.5f, 0.5f, 0.5f, 0.5f), 400);
    light->getLightData().AmbientColor = video::SColorf(0.8f, 0.8f, 0.8f, 0.8f);

    video::ITexture* icon = driver->getTexture(carrotIconFile);
    if (icon)
        gui->addImage(icon, core::position2di(30, 30));
    addText(gui, blinkFontFile, L"12", 120, 65, true);
    addText(gui, bigFontFile, L"CONGRATULATIONS", 400, 140);
    addText(gui, shoutFontFile, L"GO!", 640, 440);
    addText(gui, blinkFontFile, L"< administering speed >", 400, 555);

    u32 start = device->getTimer()->getRealTime();
    u32 frames = 0;
    // Runs until the window closes or the requested seconds have passed. The unsigned subtraction
    // stays correct even if the timer wraps.
    while (device->run()) {
        ++frames;
        driver->beginScene(true, true, video::SColor(0, 255, 255, 120));
        smgr->drawAll();
        gui->drawAll();
        driver->endScene();
        if (device->getTimer()->getRealTime() - start > u32(seconds * 1000))
            break;
    }
    double elapsed = (device->getTimer()->getRealTime() - start) / 1000.0;
    std::printf("%s: %u frames in %.1f s (%.1f per second)\n", burning ? "Burning's Video" : "OpenGL", frames,
                elapsed, elapsed > 0 ? frames / elapsed : 0.0);
    device->drop();
    return 0;
}
