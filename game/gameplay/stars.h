#pragma once
// Star particles: the runner's trail and the sparkle a collected carrot leaves behind. White
// stars from a 2-unit box around the node; the node emits until it goes with its parent.
// Returns no node when the scene manager cannot add one; a missing texture draws plain stars.
// The engine handles come as arguments, so the media preview shows the same stars.
#include <irrlicht.h>

struct StarEmission {
    irr::core::vector3df direction;  // world units per millisecond
    irr::u32 minPerSecond;
    irr::u32 maxPerSecond;
    irr::u32 lifeMs;
    irr::s32 maxAngle;  // degrees
};
extern const StarEmission trailStars;   // behind and below the running rabbit
extern const StarEmission pickupStars;  // rising in all directions from a collected carrot

irr::scene::IParticleSystemSceneNode* addStars(irr::scene::ISceneManager* scene,
                                               irr::video::IVideoDriver* video,
                                               irr::scene::ISceneNode* parent,
                                               const irr::core::vector3df& position,
                                               const StarEmission& emission,
                                               const char* textureFile,
                                               irr::video::E_MATERIAL_TYPE materialType);
