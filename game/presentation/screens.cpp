#include "screens.h"

#include <string>

#include "carrots.h"
#include "engine.h"
#include "gamestate.h"
#include "highscore.h"
#include "medianames.h"
#include "music.h"
#include "platforms.h"
#include "runner.h"
#include "textconv.h"
#include "textoverlay.h"
#include "textscale.h"

using namespace irr;

namespace {

TextHandle titlePrompt = noText;
EndScreenTexts endTexts;

const int32_t baseLineStep = 100;  // pixels from one end-screen line to the next, at scale 1

// The element is freed by its parent, so the handle must not keep pointing at it.
void removeElement(irr::gui::IGUIStaticText*& text)
{
    if (text)
        text->remove();
    text = nullptr;
}

}  // namespace

void showTitleScreen()
{
    engine.device->setEventReceiver(&gameEventReceiver);
    resetPlatforms();
    titlePrompt = blinkText(L"< press to play >", screenCenterY(), 0);

    // the pose the follow camera takes for a runner standing at its start point
    followWithCamera(core::vector3df(0.0f, startHeight, 0.0f));
    playMusic(titleMusicFile);
}

void showEndScreen()
{
    // what the run left on screen goes first
    removeTimedTexts();
    removeCarrotHud();

    int32_t stored = readHighScore();
    const int32_t lineStep = scaledPixels(baseLineStep);
    int32_t y = screenCenterY();
    bool record = carrotCount() > stored;
    // five lines after a record, four otherwise, centred on the middle of the screen
    y -= record ? 2 * lineStep : lineStep + lineStep / 2;
    int32_t x = screenCenterX();

    endTexts.headline = staticText(L"CONGRATULATIONS", x, y, anchorCentre, bigFontFile);
    y += lineStep;
    std::wstring count = widen(intToString(carrotCount()));
    endTexts.count = staticText(count.c_str(), x, y, anchorCentre, blinkFontFile);
    y += lineStep;
    endTexts.label = staticText(L"Carrots", x, y, anchorCentre, blinkFontFile);
    y += lineStep;
    if (record) {
        endTexts.record = blinkText(L"New High Score!!!", y, 0);
        y += lineStep;
        startHighScoreSave(carrotCount());
    } else {
        endTexts.record = noText;
    }
    std::wstring lastScore = L"Last High Score: " + widen(intToString(stored));
    endTexts.lastScore = staticText(lastScore.c_str(), x, y, anchorCentre, blinkFontFile);

    playMusic(endMusicFile);
}

void removeTitleScreen()
{
    removeText(titlePrompt);
    titlePrompt = noText;
}

void removeEndScreen()
{
    removeElement(endTexts.headline);
    removeElement(endTexts.count);
    removeElement(endTexts.label);
    if (endTexts.record != noText)
        removeText(endTexts.record);
    endTexts.record = noText;
    removeElement(endTexts.lastScore);
}

void resetScreens()
{
    titlePrompt = noText;
    endTexts = EndScreenTexts();
}

TextHandle titlePromptText()
{
    return titlePrompt;
}

const EndScreenTexts& endScreenTexts()
{
    return endTexts;
}
