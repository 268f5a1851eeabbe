#pragma once
#include <cstdint>
#include <irrlicht.h>

#include "settings.h"

class SoundEngine;

extern const char* const noDeviceText;  // shown in the error box when no window can be made

// Reopens standard output and standard error onto log.txt and errlog.txt, emptied.
void redirectLogs();

// The engine's renderer for the settings' one. Direct3D does not exist here: it becomes OpenGL.
irr::video::E_DRIVER_TYPE videoDriverType(Renderer renderer);

// Window sizes the engine survives; anything else makes Xlib abort or the driver crash.
bool windowSizeSupported(int32_t width, int32_t height);

// The game window for these settings, or nullptr when none can be made.
irr::IrrlichtDevice* createGameDevice(const Settings& settings);

// Keeps the handles every module reads in `engine`, and the picture's size: the chosen mode's,
// or with none given the window's as the engine made it.
void keepEngineHandles(irr::IrrlichtDevice* device, SoundEngine* sound,
                       irr::core::dimension2du pictureSize = {});

// The "media" folder, the camera with its light.
void addMediaFolder();
void createCameraAndLight();

// The preload, in two halves around the title's first frame, on a stopped clock so that loading
// is never game time: what the title shows (the platforms with their carrots and rabbits, the
// prompt's font, the title track) before that frame, the rest (the runner, the stars, the
// carrot icon, the other fonts, every effect and the other tracks) behind it. The first half
// stops the clock, the second starts it again. The fonts and the icon come only at the size the
// picture uses; a larger one that does not load is warned about here, once. Any other file that
// does not load is left to the code that uses it, which reports it then.
void preloadTitleMedia();
void preloadRunMedia();

// The end of the program, in this order: a record still being saved is waited for and the run's
// end logged if it was not yet, the music stops (its handle is given up while the
// sound engine still exists), the carrots give up their own references to the scene, the
// picture its texture and the desktop its X connection, the device goes (and with it the scene,
// the GUI and every node and text in them), then the sound engine, if there is one. Every engine
// handle is nullptr afterwards.
void shutDown();
