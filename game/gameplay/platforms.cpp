#include "platforms.h"

#include <cmath>
#include <cstdlib>

#include "carrots.h"
#include "engine.h"
#include "mediacheck.h"
#include "medianames.h"
#include "gamestate.h"
#include "random.h"
#include "runner.h"
#include "sound.h"
#include "testhooks.h"
#include "textoverlay.h"

using namespace irr;

namespace {

// The stream as every title screen starts it.
const float spawnAheadZ = 300.0f;        // world units in front of the rabbit
const float cullBehindZ = -100.0f;       // world units behind it
const float startSpeed = 0.05f;          // world units per millisecond
const int32_t startGapMin = 200;         // milliseconds between one platform's end and the next
const int32_t startGapMax = 300;         // milliseconds, not reached
const float stepMinHeight = 15.0f;       // world units up or down from one platform to the next
const float startStepMaxHeight = 25.0f;  // world units, not reached

// Every speed-up, while the runner is alive.
const double speedUpInterval = 20.0;    // seconds of play, strictly exceeded
const float speedUpSpeed = 0.0025f;     // world units per millisecond
const int32_t speedUpGap = 50;          // milliseconds added to both gap bounds
const float speedUpStepMax = 1.0f;      // world units added to the largest height step
const double speedNoticeSeconds = 3.5;  // how long "< administering speed >" blinks

const int32_t decoratedPercent = 30;  // platforms that carry a sitting rabbit
const double millisecondsPerSecond = 1000.0;
const float farAway = 100000.0f;  // answer of the distance queries when there is no platform

// The sitting rabbit: its place on the platform and its look.
const float decorationTilt = 90.0f;         // degrees about x, as the mesh lies
const float fullTurn = 360.0f;              // degrees
const float decorationSideways = 6.0f;      // world units either way along x
const float decorationHeight = 6.0f;        // world units above the platform's origin, up to +1
const float decorationAlong = 2.0f;         // world units either way along z
const int32_t decorationSpeedMin = 2000;    // animation frames per second
const int32_t decorationSpeedRange = 2000;  // frames per second above the least, not reached
const float decorationScaleMin = 1.2f;
const float decorationScaleRange = 0.5f;  // not reached

PlatformStream startingStream()
{
    PlatformStream start;
    start.spawnPosition = core::vector3df(0.0f, 0.0f, spawnAheadZ);
    start.removeLimitZ = cullBehindZ;
    start.speed = startSpeed;
    start.gapMin = startGapMin;
    start.gapMax = startGapMax;
    start.stepMin = stepMinHeight;
    start.stepMax = startStepMaxHeight;
    return start;
}

PlatformStream stream = startingStream();

// Adds a mesh node or, when the mesh cannot be loaded, nothing at all.
scene::IAnimatedMeshSceneNode* addMeshNode(const char* file, scene::ISceneNode* parent)
{
    scene::IAnimatedMesh* mesh = meshFileIntact(file) ? engine.scene->getMesh(file) : nullptr;
    if (!mesh)
        return nullptr;
    return engine.scene->addAnimatedMeshSceneNode(mesh, parent, -1, core::vector3df(0, 0, 0),
                                                  core::vector3df(0, 0, 0),
                                                  core::vector3df(1, 1, 1));
}

// A rabbit sitting on the platform. Its draws are spent even without the mesh, so a missing
// decoration never changes the rest of the stream.
void decorate(scene::IAnimatedMeshSceneNode* platform)
{
    scene::IAnimatedMeshSceneNode* node = addMeshNode(sittingRabbitMeshFile, platform);
    float turn = randomUnit();
    float a = randomSigned();
    float b = randomUnit();
    float c = randomSigned();
    int32_t animationSpeed = std::rand() % decorationSpeedRange + decorationSpeedMin;
    int32_t frameDraw = std::rand();
    float k = decorationScaleMin + decorationScaleRange * randomUnit();
    if (!node)
        return;
    node->setRotation(core::vector3df(decorationTilt, fullTurn * turn, 0.0f));
    node->setPosition(
        core::vector3df(decorationSideways * c, decorationHeight + b, decorationAlong * a));
    node->setAnimationSpeed(static_cast<f32>(animationSpeed));
    int32_t endFrame = node->getEndFrame();
    node->setCurrentFrame(endFrame > 0 ? static_cast<f32>(frameDraw % endFrame) : 0.0f);
    node->setScale(core::vector3df(k, k, k));
}

}  // namespace

void resetPlatforms()
{
    clearPlatforms();
    stream = startingStream();
}

void spawnPlatform(int32_t now)
{
    // the due time wraps like the 32-bit counter it is made of
    int32_t due = static_cast<int32_t>(static_cast<uint32_t>(stream.lastSpawnTime) +
                                       static_cast<uint32_t>(stream.passTime) +
                                       static_cast<uint32_t>(stream.gapTime));
    if (stream.lastSpawnTime != 0 && due >= now)
        return;

    std::string file = platformMeshFile(std::rand() % platformMeshCount);
    scene::IAnimatedMeshSceneNode* node = addMeshNode(file.c_str(), nullptr);
    if (!node)
        return;  // no mesh: the schedule stays due, the next step tries again

    node->setScale(core::vector3df(1, 1, 1));
    core::vector3df extent = node->getBoundingBox().getExtent();
    node->setPosition(stream.spawnPosition + core::vector3df(0.0f, 0.0f, extent.Z / 2.0f));
    node->updateAbsolutePosition();
    stream.platforms.push_back(node);

    placeCarrots(node);

    if (gameState() == GameState::Playing) {
        float u = randomUnit();
        float s = randomSign();
        stream.spawnPosition.Y += s * (u * (stream.stepMax - stream.stepMin) + stream.stepMin);
    }

    int32_t range = stream.gapMax - stream.gapMin;
    int32_t draw = std::rand();
    stream.gapTime = (range > 0 ? draw % range : 0) + stream.gapMin;

    extent = node->getBoundingBox().getExtent();
    stream.passTime = stream.speed > 0 ? static_cast<int32_t>(extent.Z / stream.speed) : 0;
    stream.lastSpawnTime = now;

    if (std::rand() % 100 >= decoratedPercent)
        return;
    decorate(node);
}

void scrollPlatforms(double dt)
{
    core::vector3df move(0.0f, 0.0f, static_cast<f32>(-stream.speed * dt * millisecondsPerSecond));
    size_t i = 0;
    while (i < stream.platforms.size()) {
        scene::IAnimatedMeshSceneNode* node = stream.platforms[i];
        node->setPosition(node->getAbsolutePosition() + move);
        node->updateAbsolutePosition();
        if (node->getAbsolutePosition().Z <= stream.removeLimitZ) {
            node->remove();
            stream.platforms.erase(stream.platforms.begin() + i);
        } else {
            ++i;
        }
    }
    // Outside a run nobody collects, so carrots left behind by culled platforms go now.
    if (gameState() != GameState::Playing)
        releaseLostCarrots();
}

void updateSpeed(double dt)
{
    stream.speedUpTimer += dt;
    if (stream.speedUpTimer > speedUpInterval && !runnerDead()) {
        playOneShot(speedUpSoundFile, speedUpMode);
        blinkText(L"< administering speed >", screenCenterY(), speedNoticeSeconds);
        stream.speedUpTimer = 0.0;
        stream.speed += speedUpSpeed;
        stream.gapMin += speedUpGap;
        stream.gapMax += speedUpGap;
        stream.stepMax += speedUpStepMax;
    }
}

void clearPlatforms()
{
    for (scene::IAnimatedMeshSceneNode* node : stream.platforms)
        node->remove();
    stream.platforms.clear();
    releaseCarrots();
}

bool findPlatformAt(const core::vector3df& point, core::aabbox3df& box)
{
    for (scene::IAnimatedMeshSceneNode* node : stream.platforms) {
        core::aabbox3df found = node->getTransformedBoundingBox();
        if (point.X >= found.MinEdge.X && point.X <= found.MaxEdge.X &&
            point.Y >= found.MinEdge.Y && point.Y <= found.MaxEdge.Y &&
            point.Z >= found.MinEdge.Z && point.Z <= found.MaxEdge.Z) {
            box = found;
            return true;
        }
    }
    return false;
}

float nearestPlatformDistance(const core::vector3df& point)
{
    float nearest = farAway;
    for (scene::IAnimatedMeshSceneNode* node : stream.platforms) {
        core::vector3df at = node->getAbsolutePosition();
        float dx = at.X - point.X;
        float dz = at.Z - point.Z;
        float distance = std::sqrt(dx * dx + dz * dz);
        if (distance < nearest)
            nearest = distance;
    }
    return nearest;
}

float lowestPlatformY()
{
    float lowest = farAway;
    for (scene::IAnimatedMeshSceneNode* node : stream.platforms) {
        float y = node->getAbsolutePosition().Y;
        if (y < lowest)
            lowest = y;
    }
    return lowest;
}

const PlatformStream& platformStream()
{
    return stream;
}

PlatformStream& platformStreamForTests()
{
    return stream;
}
