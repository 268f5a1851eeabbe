#pragma once
// The picture is drawn at the chosen mode's size (engine.pictureSize) whatever size the window
// has. A window of that size takes it as it is. Any other window (full screen) shows it scaled
// to fill the window with its shape kept, centred between black bars. A renderer that draws with
// the CPU (Burning's Video, a software OpenGL) draws the picture's size and the CPU scales it
// (presenter.h); a GPU draws it into a texture of its own size and that over the window
// (letterbox, scaler.h). A renderer that can do neither draws straight into the window, with one
// "Warning" line in the log.
#include <cstdint>
#include <irrlicht.h>

// Around the drawing of one frame: beginPicture clears to `background` and points the drawing
// at the picture, endPicture shows it in the window.
void beginPicture(irr::video::SColor background);
void endPicture();

// Pictures shown per second, as the engine's own count for the pictures it shows.
int32_t picturesPerSecond();

// Gives up the picture's texture, if one was made. For shutdown and the test reset.
void releasePicture();
