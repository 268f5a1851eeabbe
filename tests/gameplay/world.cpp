/*
 * Runs the gameplay modules on one Irrlicht NULL device, which a global gtest environment creates
 * once for the whole binary and drops at the end. World::SetUp gives each test a known start:
 * modules reset before the scene and GUI are cleared, a fresh camera, the timer stopped at 1000,
 * the media meshes back, the title state and a fixed seed. Tests may swap a media mesh for a box
 * in the mesh cache. This file's rand() hands out queued values before the seeded sequence and
 * counts every call.
 */
#include "world.h"

#include <cstdlib>

#include "carrots.h"
#include "engine.h"
#include "startup.h"
#include "flowhooks.h"
#include "gamestate.h"
#include "platforms.h"
#include "runner.h"
#include "testhooks.h"
#include "textoverlay.h"

using namespace irr;

const core::vector3df platformSize(20.0f, 10.0f, 40.0f);

namespace {

// Values rand() returns first, front first; cleared in SetUp and TearDown so one test's leftovers
// never reach the next.
std::deque<int> script;
// Never reset here, so a test compares drawCount() before and after what it checks.
long draws = 0;

// every mesh the game loads
std::vector<std::string> meshFiles()
{
    std::vector<std::string> files = platformMeshFiles();
    for (const char* file : {runnerMeshFile, sittingRabbitMeshFile, carrotMeshFile})
        files.push_back(file);
    return files;
}

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The NULL driver draws nothing, so no display is needed.
        IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        device->getLogger()->setLogLevel(ELL_NONE);
        keepEngineHandles(device, nullptr);
    }
    void TearDown() override
    {
        engine.device->drop();
        // Leaves no handle to the dropped device behind.
        engine = Engine();
    }
};

::testing::Environment* const deviceEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

}  // namespace

extern "C" int rand()
{
    // Counted before the queue is checked, so scripted draws count too.
    ++draws;
    if (!script.empty()) {
        int value = script.front();
        script.pop_front();
        return value;
    }
    return static_cast<int>(random());  // what the C library's rand() is on this system
}

extern "C" void srand(unsigned int seed)
{
    // Seeds random(), the fallback above, so srand(1234) in SetUp gives every test the same
    // unscripted sequence.
    srandom(seed);
}

void scriptRand(const std::vector<int>& values)
{
    script.assign(values.begin(), values.end());
}

size_t scriptedLeft()
{
    return script.size();
}

long drawCount()
{
    return draws;
}

void World::SetUp()
{
    script.clear();
    engine.sound = &sounds;
    // each module lets go of what it holds while the scene still has it
    resetRunner();
    resetPlatforms();
    resetCarrots();
    // Cleared only after the modules have let go, as the comment above says.
    engine.scene->clear();
    engine.gui->clear();
    // Rotate and move speeds of zero, so the camera stays where a test puts it.
    camera = engine.scene->addCameraSceneNodeFPS(nullptr, 0.0f, 0.0f, -1, nullptr, 0, false, 0.0f);
    // Stopped at 1000 ms, time moves only when a test sets it.
    engine.timer->stop();
    engine.timer->setTime(1000);
    // Drops boxes a previous test put in the cache under media names.
    useMediaFiles();
    setGameStateForTests(GameState::Title);
    srand(1234);
}

void World::TearDown()
{
    resetGameForTests();
    useMediaFiles();
    engine.timer->start();
    engine.sound = nullptr;
    script.clear();
}

void World::useBox(const std::string& file, const core::vector3df& size)
{
    scene::IMeshCache* cache = engine.scene->getMeshCache();
    // getMesh returns a cached mesh by name, so the old one must go before the box can take its
    // name.
    if (scene::IAnimatedMesh* old = cache->getMeshByName(file.c_str()))
        cache->removeMesh(old);
    scene::IMesh* box = engine.scene->getGeometryCreator()->createCubeMesh(size);
    scene::SAnimatedMesh* mesh = new scene::SAnimatedMesh(box);
    mesh->recalculateBoundingBox();
    // The animated mesh holds its own reference to the box, so this drop does not free it. The
    // cache holds the mesh after addMesh, which is why it can be dropped below.
    box->drop();
    cache->addMesh(file.c_str(), mesh);
    mesh->drop();
}

void World::useMediaFiles()
{
    scene::IMeshCache* cache = engine.scene->getMeshCache();
    for (const std::string& file : meshFiles())
        if (scene::IAnimatedMesh* old = cache->getMeshByName(file.c_str()))
            cache->removeMesh(old);
}

scene::IAnimatedMeshSceneNode* World::addPlatform(const core::vector3df& at,
                                                  const std::string& file)
{
    scene::IAnimatedMeshSceneNode* node =
        engine.scene->addAnimatedMeshSceneNode(engine.scene->getMesh(file.c_str()));
    node->setPosition(at);
    // The absolute position is valid at once, not only after the next draw.
    node->updateAbsolutePosition();
    platformStreamForTests().platforms.push_back(node);
    return node;
}

int World::countNodes(scene::ISceneNode* node)
{
    if (!node)
        node = engine.scene->getRootSceneNode();
    int count = 0;
    for (scene::ISceneNode* child : node->getChildren())
        count += 1 + countNodes(child);
    return count;
}

int World::textsShowing(const wchar_t* text)
{
    int count = 0;
    for (gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
        if (core::stringw(child->getText()) == text)
            ++count;
    return count;
}

void World::animate()
{
    engine.scene->drawAll();
}

void expectStars(scene::IParticleSystemSceneNode* node, const core::vector3df& direction,
                 u32 minPerSecond, u32 maxPerSecond, u32 life, s32 angle, const char* textureFile)
{
    ASSERT_NE(node, nullptr);
    scene::IParticleEmitter* emitter = node->getEmitter();
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->getType(), scene::EPET_BOX);
    EXPECT_EQ(static_cast<scene::IParticleBoxEmitter*>(emitter)->getBox(),
              core::aabbox3df(-1, -1, -1, 1, 1, 1));
    EXPECT_TRUE(emitter->getDirection().equals(direction));
    EXPECT_EQ(emitter->getMinParticlesPerSecond(), minPerSecond);
    EXPECT_EQ(emitter->getMaxParticlesPerSecond(), maxPerSecond);
    EXPECT_EQ(emitter->getMinStartColor(), video::SColor(255, 255, 255, 255));
    EXPECT_EQ(emitter->getMaxStartColor(), video::SColor(255, 255, 255, 255));
    EXPECT_EQ(emitter->getMinLifeTime(), life);
    EXPECT_EQ(emitter->getMaxLifeTime(), life);
    EXPECT_EQ(emitter->getMaxAngleDegrees(), angle);
    EXPECT_EQ(emitter->getReferenceCount(), 1);  // the node's own
    const video::SMaterial& material = node->getMaterial(0);
    EXPECT_FALSE(material.getFlag(video::EMF_LIGHTING));
    EXPECT_EQ(material.MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
    // getTexture returns the texture already loaded under that name, so equal pointers mean the
    // same file.
    EXPECT_EQ(material.getTexture(0), engine.video->getTexture(textureFile));
}
