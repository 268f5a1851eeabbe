#pragma once
// The picture is drawn at the chosen mode's size (engine.pictureSize) whatever size the window
// has. A window of that size takes it as it is. Any other window (full screen) shows it scaled
// to fill the window with its shape kept, centred between black bars. A renderer that draws with
// the CPU (Burning's Video, a software OpenGL) draws the picture's size and the CPU scales it
// (scaledpresent.h); a GPU draws it into a texture of its own size and that over the window. A
// renderer that can do neither draws straight into the window, with one "Warning" line in the log.
#include <cstdint>
#include <irrlicht.h>

// Where a picture of this size goes in a window of that size: as large as fits with the
// picture's shape, centred, the bars at both ends equal.
irr::core::recti letterbox(const irr::core::dimension2du& picture,
                           const irr::core::dimension2du& window);

// Around the drawing of one frame: beginPicture clears to `background` and points the drawing
// at the picture, endPicture shows it in the window.
void beginPicture(irr::video::SColor background);
void endPicture();

// Pictures shown per second, as the engine's own count for the pictures it shows.
int32_t picturesPerSecond();

// Gives up the picture's texture, if one was made. For shutdown and the test reset.
void releasePicture();
