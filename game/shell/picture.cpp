#include "picture.h"

#include "engine.h"
#include "logline.h"

namespace {

// Lives from the first frame the window's size differs from the picture's until shutdown.
irr::video::ITexture* pictureTexture = nullptr;
bool scaling = false;         // this frame goes through the texture
bool textureRefused = false;  // the renderer could not make it; said once

const irr::video::SColor barColour(0xFF, 0x00, 0x00, 0x00);

bool makePictureTexture()
{
    if (pictureTexture)
        return true;
    if (textureRefused)
        return false;
    if (engine.video->queryFeature(irr::video::EVDF_RENDER_TO_TARGET))
        pictureTexture = engine.video->addRenderTargetTexture(engine.pictureSize, "picture");
    // a renderer may round the size up: a picture it does not hold whole is no picture
    if (pictureTexture && pictureTexture->getSize() != engine.pictureSize) {
        engine.video->removeTexture(pictureTexture);
        pictureTexture = nullptr;
    }
    if (!pictureTexture) {
        textureRefused = true;
        logLine("Warning: the picture cannot be scaled to the window on this renderer; "
                "it is drawn at the window's size.\n");
    }
    return pictureTexture != nullptr;
}

}  // namespace

irr::core::recti letterbox(const irr::core::dimension2du& picture,
                           const irr::core::dimension2du& window)
{
    if (picture.Width == 0 || picture.Height == 0)
        return irr::core::recti(0, 0, int(window.Width), int(window.Height));
    const irr::u64 pw = picture.Width, ph = picture.Height, ww = window.Width, wh = window.Height;
    irr::u64 w = ww, h = wh;
    if (pw * wh > ww * ph)
        h = (ph * ww + pw / 2) / pw;  // as wide as the window: bars above and below
    else
        w = (pw * wh + ph / 2) / ph;  // as high as the window: bars at the sides
    // the same parity as the window, so that both bars have the same size
    if ((ww - w) % 2)
        w = w > 1 ? w - 1 : w + 1;
    if ((wh - h) % 2)
        h = h > 1 ? h - 1 : h + 1;
    const int x = int((ww - w) / 2), y = int((wh - h) / 2);
    return irr::core::recti(x, y, x + int(w), y + int(h));
}

void beginPicture(irr::video::SColor background)
{
    scaling = engine.video->getScreenSize() != engine.pictureSize && makePictureTexture();
    if (!scaling) {
        engine.video->beginScene(true, true, background);
        return;
    }
    engine.video->beginScene(false, false);
    engine.video->setRenderTarget(pictureTexture, true, true, background);
}

void endPicture()
{
    if (scaling) {
        engine.video->setRenderTarget(nullptr, true, false, barColour);
        const irr::core::dimension2du window = engine.video->getScreenSize();
        const irr::core::recti source(0, 0, int(engine.pictureSize.Width),
                                      int(engine.pictureSize.Height));
        // smooth, not blocky, when the scale is not a whole number
        irr::video::SMaterial& material2D = engine.video->getMaterial2D();
        material2D.TextureLayer[0].BilinearFilter = true;
        engine.video->enableMaterial2D(true);
        engine.video->draw2DImage(pictureTexture, letterbox(engine.pictureSize, window), source);
        engine.video->enableMaterial2D(false);
    }
    engine.video->endScene();
}

void releasePicture()
{
    if (pictureTexture && engine.video)
        engine.video->removeTexture(pictureTexture);
    pictureTexture = nullptr;
    scaling = false;
    textureRefused = false;
}
