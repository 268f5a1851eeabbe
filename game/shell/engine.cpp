#include "engine.h"

Engine engine;

void followWithCamera(const irr::core::vector3df& point)
{
    irr::scene::ICameraSceneNode* camera = engine.scene->getActiveCamera();
    if (!camera)
        return;
    camera->setPosition(point + cameraOffset);
    aimCamera(point);
}

void aimCamera(const irr::core::vector3df& point)
{
    irr::scene::ICameraSceneNode* camera = engine.scene->getActiveCamera();
    if (!camera)
        return;
    // the camera takes a target relative to where it is now, so settle its place first
    camera->updateAbsolutePosition();
    camera->setTarget(point + cameraTargetOffset);
}
