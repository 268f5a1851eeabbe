#include "carrots.h"

#include <cstdlib>
#include <string>

#include "engine.h"
#include "medianames.h"
#include "random.h"
#include "runner.h"
#include "sound.h"
#include "stars.h"
#include "textconv.h"
#include "testhooks.h"
#include "textoverlay.h"
#include "textscale.h"

using namespace irr;

namespace {

int32_t score = 0;
std::vector<scene::ISceneNode*> carrots;  // one reference held on each

gui::IGUIImage* carrotIcon = nullptr;
gui::IGUIStaticText* counterText = nullptr;

// What a platform carries.
const int32_t carrotPlatformsPerMille = 800;  // platforms in a thousand that carry carrots
const int32_t rowMin = 2;                     // small carrots in a row
const int32_t rowSizes = 8;                   // rows of rowMin .. rowMin + 7 carrots
const int32_t bigPercent = 5;                 // carrying platforms in a hundred: one big carrot

// The layout's numbers are half world units: each position is doubled at the end.
const float layoutScale = 2.0f;
const float sidewaysReach = 3.0f;    // half units either way along x
const float rowSpacing = 4.0f;       // half units from one carrot to the next along z
const float smallHeight = 3.0f;      // half units above the platform's origin
const float bigHeightMin = 10.0f;    // half units
const float bigHeightRange = 20.0f;  // half units, not reached
const float smallScale = 1.0f;
const float bigScale = 4.0f;
const float bigTiltMax = 20.0f;     // degrees about x, not reached
const float fullTurn = 360.0f;      // degrees about y
const float bigScaleAbove = 1.01f;  // a carrot scaled beyond this is the big one

const int32_t smallPoints = 1;
const int32_t bigPoints = 100;

// The score display, in screen pixels from the top-left corner at scale 1.
const int32_t iconLeft = 30, iconTop = 30;  // the icon's top-left corner
const int32_t counterX = 120;               // the counter's left edge
const int32_t counterY = 65;                // and its vertical centre

void dropEntry(size_t index)
{
    carrots[index]->drop();
    carrots.erase(carrots.begin() + index);
}

}  // namespace

void placeCarrots(scene::ISceneNode* platform)
{
    if (std::rand() % 1000 >= carrotPlatformsPerMille)
        return;
    int32_t n = rowMin + std::rand() % rowSizes;
    float h = smallHeight;
    float k = smallScale;
    core::vector3df rotation(0.0f, 0.0f, 0.0f);
    if (std::rand() % 100 < bigPercent) {
        float a = randomUnit();
        float b = randomUnit();
        float c = randomUnit();
        n = 1;
        h = bigHeightMin + bigHeightRange * a;
        k = bigScale;
        rotation = core::vector3df(bigTiltMax * c, fullTurn * b, 0.0f);
    }

    for (int32_t i = 0; i < n; ++i) {
        scene::IAnimatedMesh* mesh = engine.scene->getMesh(carrotMeshFile);
        scene::IAnimatedMeshSceneNode* node = engine.scene->addAnimatedMeshSceneNode(
            mesh, platform, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
            core::vector3df(1, 1, 1), false);
        // the sideways draw is spent even without a node, so the stream stays the same
        float s = randomSigned();
        if (!node)
            continue;
        core::vector3df halfUnits(sidewaysReach * s, h, rowSpacing * i - n);
        node->setPosition(halfUnits * layoutScale);
        node->setScale(core::vector3df(k, k, k));
        node->setRotation(rotation);
        node->grab();
        carrots.push_back(node);
    }
}

void collectCarrots()
{
    size_t i = 0;
    while (i < carrots.size()) {
        scene::ISceneNode* carrot = carrots[i];
        bool reached = touchesRunner(carrot);
        scene::ISceneNode* parent = carrot->getParent();
        if (parent && !reached) {
            ++i;
            continue;
        }
        if (reached) {
            if (carrot->getScale().X > bigScaleAbove) {
                playOneShot(bigCarrotSoundFile, effectMode);
                score += bigPoints;
            } else {
                playOneShot(carrotSoundFile, effectMode);
                score += smallPoints;
            }
            pickupEffect(parent, carrot->getPosition(), starTextureFile,
                         video::EMT_TRANSPARENT_ADD_COLOR);
            carrot->remove();
        }
        dropEntry(i);
    }
    updateCarrotCounter(score);
}

void pickupEffect(scene::ISceneNode* parent, const core::vector3df& position,
                  const char* textureFile, int32_t materialType)
{
    addStars(engine.scene, engine.video, parent, position, pickupStars, textureFile,
             static_cast<video::E_MATERIAL_TYPE>(materialType));
}

video::ITexture* carrotIconTexture()
{
    std::string file = scaledMediaToLoad(carrotIconFile, [](const char* larger, bool&) {
        return engine.video->getTexture(larger) != nullptr;
    });
    return engine.video->getTexture(file.c_str());
}

void showCarrotHud()
{
    video::ITexture* texture = carrotIconTexture();
    if (!texture)
        return;  // no icon; the counter still shows the count
    core::position2di corner(scaledPixels(iconLeft), scaledPixels(iconTop));
    carrotIcon = engine.gui->addImage(texture, corner, true, nullptr, -1, nullptr);
}

void updateCarrotCounter(int32_t count)
{
    if (counterText)
        counterText->remove();
    std::wstring text = widen(intToString(count));
    counterText = staticText(text.c_str(), scaledPixels(counterX), scaledPixels(counterY), anchorLeftMiddle,
                             blinkFontFile);
}

void removeCarrotHud()
{
    if (counterText)
        counterText->remove();
    counterText = nullptr;
    if (carrotIcon)
        carrotIcon->remove();
    carrotIcon = nullptr;
}

void resetCarrotCount()
{
    score = 0;
}

void releaseCarrots()
{
    for (scene::ISceneNode* carrot : carrots)
        carrot->drop();
    carrots.clear();
}

void releaseLostCarrots()
{
    size_t i = 0;
    while (i < carrots.size()) {
        if (carrots[i]->getParent())
            ++i;
        else
            dropEntry(i);
    }
}

void resetCarrots()
{
    releaseCarrots();
    removeCarrotHud();
    resetCarrotCount();
}

int32_t carrotCount()
{
    return score;
}

const std::vector<scene::ISceneNode*>& carrotNodes()
{
    return carrots;
}

void setCarrotCountForTests(int32_t count)
{
    score = count;
}
