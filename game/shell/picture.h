#pragma once
// The picture is drawn at the chosen mode's size (engine.pictureSize) whatever size the window
// has. A window of that size takes it as it is. Any other window (full screen) shows it scaled
// to fill the window with its shape kept, centred between black bars: the picture goes into a
// texture of its own size first. A renderer that cannot draw into a texture draws straight into
// the window instead, with one "Warning" line in the log.
#include <irrlicht.h>

// Where a picture of this size goes in a window of that size: as large as fits with the
// picture's shape, centred, the bars at both ends equal.
irr::core::recti letterbox(const irr::core::dimension2du& picture,
                           const irr::core::dimension2du& window);

// Around the drawing of one frame: beginPicture clears to `background` and points the drawing
// at the picture, endPicture shows it in the window.
void beginPicture(irr::video::SColor background);
void endPicture();

// Gives up the picture's texture, if one was made. For shutdown and the test reset.
void releasePicture();
