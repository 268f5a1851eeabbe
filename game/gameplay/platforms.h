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
    irr::core::vector3df spawnPosition;  // where the next platform's near end goes
    float removeLimitZ = 0;              // a platform this far back (or further) is culled
    float speed = 0;                     // world units per millisecond
    int32_t lastSpawnTime = 0;           // timer milliseconds; 0 for none since the reset
    int32_t passTime = 0;                // milliseconds the last platform takes to pass its length
    int32_t gapTime = 0;                 // milliseconds from then to the next spawn
    int32_t gapMin = 0, gapMax = 0;      // milliseconds, the gap is drawn from [gapMin, gapMax)
    float stepMin = 0, stepMax = 0;      // world units, height steps during a run
    double speedUpTimer = 0;             // seconds since the last speed-up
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
