#pragma once
// Shows the picture scaled into the game's window by the CPU, for renderers that draw with the
// CPU anyway (Burning's Video, a software OpenGL): scaling on their side would mean drawing and
// sending every pixel of a full-screen window each frame. The picture is drawn at its own size,
// read back, scaled with the nearest pixel (rows that repeat are copied whole) and handed to
// the X server through shared memory, between black bars painted only when the window changes.
// Over an X connection of its own. On failure openScaledPresent returns false and nothing
// is held: the caller keeps the engine's way of presenting.
#include <cstdint>
#include <irrlicht.h>

// Pixels 4 bytes each, in memory order B, G, R, A (or R, G, B, A when `redFirst`), `pitch`
// bytes from one row to the next; `bottomUp` when the first row in memory is the picture's
// lowest (OpenGL's order).
struct PicturePixels {
    const uint8_t* data = nullptr;
    irr::core::dimension2du size;
    int pitch = 0;
    bool bottomUp = false;
    bool redFirst = false;
};

// Scales `from` into a `to` of `toSize` pixels, `toPitch` bytes a row, top row first, by the
// nearest pixel (each pixel's centre samples the source). Any sizes, up or down.
void scaleNearest(const PicturePixels& from, uint8_t* to, const irr::core::dimension2du& toSize,
                  int toPitch);

// Opens the connection and finds the game's window. False (with nothing held) without a display,
// the window, or a visual of 4 bytes a pixel.
bool openScaledPresent(irr::IrrlichtDevice* device);
bool scaledPresentOpen();

// The window's size as its latest configure event told it; reads the events waiting first.
irr::core::dimension2du scaledPresentWindowSize();

// Shows `picture` in the window as large as fits with its shape kept (letterbox), bars black.
void presentScaled(const PicturePixels& picture);

void closeScaledPresent();
