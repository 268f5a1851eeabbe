#include "picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine.h"
#include "logline.h"
#include "presenter.h"
#include "scaler.h"

namespace {

// How this frame reaches the window.
enum class Way {
    asDrawn,      // the window has the picture's size, or nothing better is possible
    throughTexture,  // a GPU scales the picture, drawn into a texture, over the window
    byCpu,        // the renderer draws with the CPU: it draws the picture's size, the CPU scales
};
Way way = Way::asDrawn;

// Lives from the first frame the window's size differs from the picture's until shutdown.
irr::video::ITexture* pictureTexture = nullptr;
bool textureRefused = false;  // the renderer could not make it; said once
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

bool rendererDrawsWithCpu()
{
    if (cpuDraws == Answer::notAsked) {
        bool software = engine.video->getDriverType() == irr::video::EDT_BURNINGSVIDEO;
        if (engine.video->getDriverType() == irr::video::EDT_OPENGL) {
            // Mesa's rasterisers when there is no GPU to drive
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            software = name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                                std::strstr(name, "Software Rasterizer") ||
                                std::strstr(name, "swrast"));
        }
        cpuDraws = software ? Answer::yes : Answer::no;
    }
    return cpuDraws == Answer::yes;
}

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

// The renderer has drawn the picture at its size (OpenGL into the picture's texture, or the
// lower-left corner of its buffer without one; Burning's Video into its back buffer): the CPU
// scales it over the window.
void showScaledByCpu()
{
    PicturePixels picture;
    irr::video::IImage* shot = nullptr;
    if (engine.video->getDriverType() == irr::video::EDT_OPENGL) {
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
            const bool asItLies = preferredType == GL_UNSIGNED_BYTE ||
                                  preferredType == GL_UNSIGNED_INT_8_8_8_8_REV;
            readOrder = asItLies && preferred == GL_RGBA ? GL_RGBA : GL_BGRA;
        }
        const GLenum order = readOrder;
        glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), order, GL_UNSIGNED_BYTE,
                     readBack.data());
        picture = {readBack.data(), size, int(size.Width) * 4, true, order == GL_RGBA};
        if (pictureTexture)
            engine.video->setRenderTarget(nullptr, false, false);
    } else {
        shot = engine.video->createScreenShot();
        if (!shot)
            return;
        if (shot->getColorFormat() == irr::video::ECF_A8R8G8B8)
            picture = {static_cast<const uint8_t*>(shot->lock()), shot->getDimension(),
                       int(shot->getPitch()), false};
    }
    if (picture.data)
        presentScaled(picture);
    if (shot) {
        shot->unlock();
        shot->drop();
    }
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

// Which way this frame goes. The engine sizes its drawing to every window size it sees; for a
// renderer the CPU scales for, it is put back to the picture's size.
Way chooseWay()
{
    const bool windowDiffers = engine.video->getScreenSize() != engine.pictureSize;
    if (presenterOpen() ||
        (windowDiffers && rendererDrawsWithCpu() && openPresenter())) {
        if (windowDiffers)
            engine.video->OnResize(engine.pictureSize);
        if (presenterWindowSize() == engine.pictureSize)
            return Way::asDrawn;
        if (engine.video->getDriverType() == irr::video::EDT_OPENGL)
            makePictureTexture(false);
        return Way::byCpu;
    }
    if (windowDiffers && makePictureTexture(true))
        return Way::throughTexture;
    return Way::asDrawn;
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
        showScaledByCpu();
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
    barsPaintedFor = irr::core::dimension2du();
    closePresenter();
    cpuDraws = Answer::notAsked;
    readBack = std::vector<uint8_t>();
    readOrder = 0;
    countingSince = std::chrono::steady_clock::time_point();
    picturesCounted = 0;
    picturesPerSecondCounted = 0;
}
