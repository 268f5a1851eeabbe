#pragma once
// Carrots on the platforms, their collection and the score display. The score is reset by
// resetCarrotCount when the end screen is left; the carrot list empties with its platforms
// (releaseCarrots, called by clearPlatforms); the icon and counter live from showCarrotHud to
// removeCarrotHud. resetCarrots does all three (tests use it between cases). A missing mesh
// places no carrot, a missing icon leaves only the counter.
#include <cstdint>
#include <irrlicht.h>
#include <vector>

void placeCarrots(irr::scene::ISceneNode* platform);
void collectCarrots();
void pickupEffect(irr::scene::ISceneNode* parent, const irr::core::vector3df& position,
                  const char* textureFile, int32_t materialType);
// The counter's icon drawn for the picture's size (the base one, with a warning, when that will
// not load), or nullptr when none loads. showCarrotHud shows it; the preload reads it ahead.
irr::video::ITexture* carrotIconTexture();
// The icon and the counter sit at their base places scaled with the picture (textscale.h).
void showCarrotHud();
void updateCarrotCounter(int32_t count);
void removeCarrotHud();
void resetCarrotCount();
void releaseCarrots();
// Lets go of carrots whose platform is gone, without score: for the steps outside a run.
void releaseLostCarrots();
void resetCarrots();

// Read-only views: the run's score, and the live carrots in placement order (the list holds one
// reference on each).
int32_t carrotCount();
const std::vector<irr::scene::ISceneNode*>& carrotNodes();
