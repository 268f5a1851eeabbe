#pragma once
// The player's rabbit. Its state is set afresh by createRunner at the start of each run and its
// nodes go with removeRunner at the end; resetRunner also forgets the rest (tests use it between
// cases). Without its mesh the runner is an invisible node and the run still plays.
#include <irrlicht.h>

inline constexpr float startHeight = 20.0f;  // where each run's rabbit starts, world units up

struct Runner {
    irr::scene::IAnimatedMeshSceneNode* runnerNode = nullptr;
    irr::scene::IParticleSystemSceneNode* trailNode = nullptr;
    float halfHeight = 0;
    float fallSpeed = 0;  // world units per second, positive downwards
    float jumpStrength = 0;
    bool started = false;  // has met its first platform
    bool dead = false;     // fell far enough to lose; the run ends a little later
};

void createRunner();
void updateRunner(double dt);
void jump();
bool touchesRunner(irr::scene::ISceneNode* node);
bool checkFall();
void removeRunner();
void resetRunner();

// Read-only views of the runner for the other modules and the tests.
bool runnerDead();
const Runner& runnerState();
