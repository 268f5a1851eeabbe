#pragma once
// Shows the picture scaled into the game's window by the CPU, for renderers that draw with the
// CPU anyway (Burning's Video, a software OpenGL): scaling on their side would mean drawing and
// sending every pixel of a full-screen window each frame. The picture, drawn at its own size and
// read back, is scaled (scaler.h) and handed to the X server through shared memory, between
// black bars painted only when the window changes. Through the desktop (desktop.h), whose
// events tell it the window's size and when the bars need painting again.
// On failure openPresenter returns false and nothing is held: the caller keeps the engine's way
// of presenting.
#include <irrlicht.h>

#include "scaler.h"

// Takes the game's window for presenting. False (with nothing held) without the desktop, the
// window, or a visual of 4 bytes a pixel.
bool openPresenter();
bool presenterOpen();

// The window's size as its latest configure event told it; reads the events waiting first.
irr::core::dimension2du presenterWindowSize();

// Shows `picture` in the window as large as fits with its shape kept (letterbox), bars black.
void presentScaled(const PicturePixels& picture);

// Lets go of the window and what was made for it; the desktop stays open.
void closePresenter();
