#pragma once
// The moving world: platforms spawned ahead on +z, scrolled towards the camera, culled behind it.
// resetPlatforms (each title screen, and tests between cases) empties the stream and puts the
// schedule and the speed back to their start; clearPlatforms (the end of a run) only empties it.
// A platform whose mesh cannot be loaded is not spawned; the schedule stays due.
#include <cstdint>
#include <irrlicht.h>
#include <vector>

struct PlatformStream {
    std::vector<irr::scene::IAnimatedMeshSceneNode*> platforms;  // oldest first, no references held
    irr::core::vector3df spawnPosition{0.0f, 0.0f, 300.0f};
    float removeLimitZ = -100.0f;
    float speed = 0.05f;  // world units per millisecond
    int32_t lastSpawnTime = 0;
    int32_t passTime = 0;
    int32_t gapTime = 0;
    int32_t gapMin = 200, gapMax = 300;
    float stepMin = 15.0f, stepMax = 25.0f;
    double speedUpTimer = 0;
};

void resetPlatforms();
void spawnPlatform(int32_t now);
void scrollPlatforms(double dt);
void updateSpeed(double dt);
void clearPlatforms();
bool findPlatformAt(const irr::core::vector3df& point, irr::core::aabbox3df& box);
float nearestPlatformDistance(const irr::core::vector3df& point);
float lowestPlatformY();

// Read-only view of the stream for the tests, the soak and the benchmark.
const PlatformStream& platformStream();
