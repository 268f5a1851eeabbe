#include "picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "cpurenderer.h"
#include "engine.h"
#include "logline.h"
#include "presenter.h"
#include "scaler.h"

namespace {

// How this frame reaches the window.
enum class Way {
    asDrawn,         // the window has the picture's size, or nothing better is possible
    throughTexture,  // a GPU scales the picture, drawn into a texture, over the window
    byCpu,           // the renderer draws with the CPU: it draws the picture's size, the CPU scales
};
Way way = Way::asDrawn;

// Lives from the first frame the window's size differs from the picture's until shutdown.
irr::video::ITexture* pictureTexture = nullptr;
bool textureRefused = false;    // the renderer could not make it; said once
bool presenterRefused = false;  // the presenter could not have the window
// The window size whose bars the back buffer already holds. The software renderer's back
// buffer lives on between frames, so its bars are painted once per size; OpenGL's is undefined
// after each frame and is cleared every time.
irr::core::dimension2du barsPaintedFor;

const irr::video::SColor barColour(0xFF, 0x00, 0x00, 0x00);

// Lives until shutdown: whether the renderer draws with the CPU, asked once; the pixels read
// back from OpenGL, and the order they are read in (0 until asked).
enum class Answer { notAsked, yes, no };
Answer cpuDraws = Answer::notAsked;
std::vector<uint8_t> readBack;
GLenum readOrder = 0;

// Pictures shown per second when the engine does not show them (it counts only its own), over
// at least 1.5 s, rounded up, as the engine counts.
const std::chrono::milliseconds countingPeriod(1500);
std::chrono::steady_clock::time_point countingSince;
int32_t picturesCounted = 0;
int32_t picturesPerSecondCounted = 0;

void countPicture()
{
    const auto now = std::chrono::steady_clock::now();
    if (picturesCounted == 0 && countingSince == std::chrono::steady_clock::time_point())
        countingSince = now;
    ++picturesCounted;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - countingSince);
    if (elapsed >= countingPeriod) {
        picturesPerSecondCounted =
            int32_t(std::ceil(1000.0 * picturesCounted / double(elapsed.count())));
        countingSince = now;
        picturesCounted = 0;
    }
}

// OpenGL's picture, drawn at its size into the picture's texture (or without one into the
// lower-left corner of the window's buffer), read back into readBack as it lies; drawing goes
// back to the window.
PicturePixels readOpenGlPicture()
{
    const irr::core::dimension2du& size = engine.pictureSize;
    readBack.resize(size_t(size.Width) * size.Height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!pictureTexture)
        glReadBuffer(GL_BACK);
    // the order the picture lies in, so the read is a copy, not a conversion pixel by pixel
    // (which takes several times as long); the window's buffer, without an alpha byte, is
    // converted whatever the order. Asked once: the picture always lies in the same place.
    if (!readOrder) {
        GLint preferred = 0, preferredType = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &preferred);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &preferredType);
        const bool asItLies =
            preferredType == GL_UNSIGNED_BYTE || preferredType == GL_UNSIGNED_INT_8_8_8_8_REV;
        readOrder = asItLies && preferred == GL_RGBA ? GL_RGBA : GL_BGRA;
    }
    glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), readOrder, GL_UNSIGNED_BYTE,
                 readBack.data());
    if (pictureTexture)
        engine.video->setRenderTarget(nullptr, false, false);
    return {readBack.data(), size, int(size.Width) * 4, true, readOrder == GL_RGBA};
}

// Burning's Video's picture, its back buffer at the picture's size, scaled while it is held.
void presentSoftwarePicture()
{
    irr::video::IImage* shot = engine.video->createScreenShot();
    if (!shot)
        return;
    if (shot->getColorFormat() == irr::video::ECF_A8R8G8B8)
        presentScaled({static_cast<const uint8_t*>(shot->lock()), shot->getDimension(),
                       int(shot->getPitch()), false});
    shot->unlock();
    shot->drop();
}

// `sayIfRefused`: when the texture is the only way to scale the picture.
bool makePictureTexture(bool sayIfRefused)
{
    if (pictureTexture)
        return true;
    if (textureRefused)
        return false;
    if (engine.video->queryFeature(irr::video::EVDF_RENDER_TO_TARGET))
        pictureTexture = engine.video->addRenderTargetTexture(engine.pictureSize, "picture",
                                                             irr::video::ECF_A8R8G8B8);
    // a renderer may round the size up: a picture it does not hold whole is no picture
    if (pictureTexture && pictureTexture->getSize() != engine.pictureSize) {
        engine.video->removeTexture(pictureTexture);
        pictureTexture = nullptr;
    }
    textureRefused = !pictureTexture;
    if (!pictureTexture && sayIfRefused) {
        logLine("Warning: the picture cannot be scaled to the window on this renderer; "
                "it is drawn at the window's size.\n");
    }
    return pictureTexture != nullptr;
}

bool drawsWithCpu()
{
    if (cpuDraws == Answer::notAsked)
        cpuDraws = rendererDrawsWithCpu(engine.video) ? Answer::yes : Answer::no;
    return cpuDraws == Answer::yes;
}

// Once the window's size differs from the picture's, the means to scale it: the presenter for a
// renderer that draws with the CPU, else (or when the presenter cannot have the window) the
// picture's texture. Each is tried once.
void prepareScaling()
{
    if (engine.video->getScreenSize() == engine.pictureSize || presenterOpen())
        return;
    if (!presenterRefused && drawsWithCpu())
        presenterRefused = !openPresenter();
    if (!presenterOpen())
        makePictureTexture(true);
}

// What a frame's way depends on.
struct WayFacts {
    irr::core::dimension2du picture;          // the chosen mode's size
    irr::core::dimension2du drawing;          // the size the engine draws at: its window's
    bool presenting = false;                  // the presenter has the window...
    irr::core::dimension2du presenterWindow;  // ...of this size
    bool texture = false;                     // the picture's texture is there
};

Way decideWay(const WayFacts& facts)
{
    if (facts.presenting)
        return facts.presenterWindow == facts.picture ? Way::asDrawn : Way::byCpu;
    if (facts.drawing != facts.picture && facts.texture)
        return Way::throughTexture;
    return Way::asDrawn;
}

Way chooseWay()
{
    prepareScaling();
    WayFacts facts;
    facts.picture = engine.pictureSize;
    facts.drawing = engine.video->getScreenSize();
    facts.presenting = presenterOpen();
    if (facts.presenting)
        facts.presenterWindow = presenterWindowSize();
    facts.texture = pictureTexture != nullptr;
    const Way chosen = decideWay(facts);
    // The engine sizes its drawing to every window size it sees: for the presenter it draws
    // the picture's size. OpenGL draws that into the texture, where it can have one.
    if (facts.presenting && facts.drawing != facts.picture)
        engine.video->OnResize(engine.pictureSize);
    if (chosen == Way::byCpu && engine.video->getDriverType() == irr::video::EDT_OPENGL)
        makePictureTexture(false);
    return chosen;
}

}  // namespace

void beginPicture(irr::video::SColor background)
{
    way = chooseWay();
    const bool intoTexture = way == Way::throughTexture || (way == Way::byCpu && pictureTexture);
    if (!intoTexture) {
        engine.video->beginScene(true, true, background);
        return;
    }
    engine.video->beginScene(false, false);
    engine.video->setRenderTarget(pictureTexture, true, true, background);
}

void endPicture()
{
    if (way == Way::byCpu) {
        // the engine's own present would send the whole window: the scaled picture replaces it
        if (engine.video->getDriverType() == irr::video::EDT_OPENGL)
            presentScaled(readOpenGlPicture());
        else
            presentSoftwarePicture();
        countPicture();
        return;
    }
    countPicture();
    if (way == Way::throughTexture) {
        const irr::core::dimension2du window = engine.video->getScreenSize();
        const bool keepsBuffer = engine.video->getDriverType() == irr::video::EDT_BURNINGSVIDEO;
        engine.video->setRenderTarget(nullptr, !keepsBuffer || window != barsPaintedFor, false,
                                      barColour);
        barsPaintedFor = window;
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

int32_t picturesPerSecond()
{
    return presenterOpen() ? picturesPerSecondCounted : engine.video->getFPS();
}

void releasePicture()
{
    if (pictureTexture && engine.video)
        engine.video->removeTexture(pictureTexture);
    pictureTexture = nullptr;
    way = Way::asDrawn;
    textureRefused = false;
    presenterRefused = false;
    barsPaintedFor = irr::core::dimension2du();
    closePresenter();
    cpuDraws = Answer::notAsked;
    readBack = std::vector<uint8_t>();
    readOrder = 0;
    countingSince = std::chrono::steady_clock::time_point();
    picturesCounted = 0;
    picturesPerSecondCounted = 0;
}
