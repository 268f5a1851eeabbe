/*
 * Builds star particle nodes: addStars hangs a particle system on the given parent, gives it a box
 * emitter shaped by a StarEmission preset, then sets its texture and material.
 */
#include "stars.h"

using namespace irr;

// Trail: 0.025 units per millisecond back and down, 40 to 50 stars a second, each living one
// second, spread within 20 degrees.
const StarEmission trailStars = {core::vector3df(0.0f, -1.0f, -1.0f) * 0.025f, 40, 50, 1000, 20};
// Pickup: 0.05 units per millisecond upwards, 10 to 20 a second, two-second lives, spread a full
// 360 degrees.
const StarEmission pickupStars = {core::vector3df(0.0f, 1.0f, 0.0f) * 0.05f, 10, 20, 2000, 360};

scene::IParticleSystemSceneNode* addStars(scene::ISceneManager* scene, video::IVideoDriver* video,
                                          scene::ISceneNode* parent,
                                          const core::vector3df& position,
                                          const StarEmission& emission, const char* textureFile,
                                          video::E_MATERIAL_TYPE materialType)
{
    scene::IParticleSystemSceneNode* node = scene->addParticleSystemSceneNode(
        false, parent, -1, position, core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    if (!node)
        return nullptr;
    const video::SColor white(255, 255, 255, 255);
    // Both life bounds are lifeMs, so every star lives exactly that long.
    scene::IParticleEmitter* emitter = node->createBoxEmitter(
        core::aabbox3df(-1, -1, -1, 1, 1, 1), emission.direction, emission.minPerSecond,
        emission.maxPerSecond, white, white, emission.lifeMs, emission.lifeMs, emission.maxAngle);
    node->setEmitter(emitter);
    emitter->drop();  // the node keeps its own reference
    // Unlit, so the stars keep their texture's colour under any scene lighting.
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    node->setMaterialTexture(0, video->getTexture(textureFile));
    node->setMaterialType(materialType);
    return node;
}
