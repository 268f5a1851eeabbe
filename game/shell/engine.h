#pragma once
#include <irrlicht.h>

class SoundEngine;

// The engine handles every module reads; set once at start-up (or by a test), never by others.
struct Engine {
    irr::IrrlichtDevice* device = nullptr;
    SoundEngine* sound = nullptr;  // none when sound could not start
    irr::scene::ISceneManager* scene = nullptr;
    irr::video::IVideoDriver* video = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
    irr::ITimer* timer = nullptr;
    // The chosen mode: the size every picture is drawn at and laid out for, whatever size the
    // window has (full screen shows it scaled).
    irr::core::dimension2du pictureSize;
};
extern Engine engine;

// Where the camera sits and looks relative to the point it follows, in world units.
inline const irr::core::vector3df cameraOffset(0.0f, 14.0f, -20.0f);
inline const irr::core::vector3df cameraTargetOffset(0.0f, 0.0f, 0.0f);

// The active camera follows a point: placed at cameraOffset from it and looking at it.
// aimCamera only turns it towards the point from where it stands. Without a camera, nothing.
void followWithCamera(const irr::core::vector3df& point);
void aimCamera(const irr::core::vector3df& point);
