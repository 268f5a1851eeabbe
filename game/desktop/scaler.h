#pragma once
// Fitting a picture of one size into a window of another, as pure arithmetic on pixels: where it
// goes with its shape kept (letterbox) and its pixels scaled by the nearest one (scaleNearest).
// No X and no engine state: the presenter (presenter.h) and the GPU's way in picture.h use it.
#include <cstdint>
#include <irrlicht.h>

// Where a picture of this size goes in a window of that size: as large as fits with the
// picture's shape, centred, the bars at both ends equal.
irr::core::recti letterbox(const irr::core::dimension2du& picture,
                           const irr::core::dimension2du& window);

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
// nearest pixel (each pixel's centre samples the source; rows that repeat are copied whole),
// in the order B, G, R and an opaque A. Any sizes, up or down; nothing without pixels.
void scaleNearest(const PicturePixels& from, uint8_t* to, const irr::core::dimension2du& toSize,
                  int toPitch);
