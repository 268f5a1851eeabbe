// Texts, the carrot counter and its icon on pictures of every size: the scale taken from the
// picture, the layout of the title, a run and the end screen at that scale, and the base files
// standing in for larger ones that will not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "carrots.h"
#include "engine.h"
#include "events.h"
#include "frameloop.h"
#include "gamestate.h"
#include "logcapture.h"
#include "nullengine.h"
#include "platforms.h"
#include "screens.h"
#include "tempfolder.h"
#include "testhooks.h"
#include "textoverlay.h"
#include "textscale.h"

using namespace irr;
namespace fs = std::filesystem;

namespace {

TEST(TextScale, HalfStepsOfTheHeightOver768LinesATieGoingDown)
{
    struct Case {
        u32 width, height;
        int32_t tenths;
    } cases[] = {
        {640, 480, 10},    {800, 600, 10},    {1024, 768, 10},   {1280, 960, 10},  // 1.25: a tie
        {1280, 1024, 15},  {1920, 1080, 15},  {1920, 1200, 15},  {2560, 1440, 20},
        {2560, 1343, 15},  {2560, 1344, 15},  {2560, 1345, 20},  // around 1.75
        {3840, 2160, 30},  {7680, 4320, 30},  {1, 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textScaleTenths(core::dimension2du(c.width, c.height)), c.tenths)
            << c.width << "x" << c.height;
}

// What each picture size should show: the files' suffix and the base layout's pixels scaled.
struct Layout {
    u32 width, height;
    const char* suffix;  // after the base name of each font and of the icon
    int32_t counterLeft, counterY, iconCorner, lineStep;
};

const Layout layouts[] = {
    {1024, 768, "", 120, 65, 30, 100},
    {1920, 1080, "15", 180, 98, 45, 150},
    {2560, 1440, "20", 240, 130, 60, 200},
    {3840, 2160, "30", 360, 195, 90, 300},
};

std::string scaledName(const char* base, const char* suffix)
{
    std::string name = base;
    return name.insert(name.rfind('.'), suffix);
}

// One text as shown: its element, where its box must be centred (x is the left edge for the
// counter) and the base font it is drawn in.
struct Shown {
    const char* what;
    gui::IGUIElement* element;
    core::vector2di anchor;
    bool leftEdge;
    const char* baseFont;
};

gui::IGUIElement* overlayElement(const wchar_t* text)
{
    for (const OverlayText& entry : overlayTexts())
        if (std::wstring(entry.element->getText()) == text)
            return entry.element;
    return nullptr;
}

gui::IGUIImage* carrotIconShown()
{
    for (gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
        if (child->getType() == gui::EGUIET_IMAGE)
            return static_cast<gui::IGUIImage*>(child);
    return nullptr;
}

// Steps of a run, as the frame loop takes them but without aging the texts, until `text` is on
// screen.
void runUntilShown(const wchar_t* text)
{
    const double dt = stepInterval / 1000.0;
    for (int step = 0; step < 600 && !overlayElement(text); ++step) {
        engine.timer->setTime(engine.timer->getTime() + 17);
        spawnPlatform(static_cast<int32_t>(engine.timer->getTime()));
        scrollPlatforms(dt);
        ASSERT_FALSE(playStep(dt)) << "the run ended before it was shown";
    }
}

void checkShown(const Shown& s, const Layout& layout)
{
    SCOPED_TRACE(s.what);
    ASSERT_NE(s.element, nullptr);
    auto* text = static_cast<gui::IGUIStaticText*>(s.element);
    gui::IGUIFont* font = engine.gui->getFont(scaledName(s.baseFont, layout.suffix).c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(text->getOverrideFont(), font) << "not the font drawn for this size";
    core::dimension2du size = font->getDimension(text->getText());
    int32_t w = static_cast<int32_t>(size.Width), h = static_cast<int32_t>(size.Height);
    core::recti box = s.element->getRelativePosition();
    EXPECT_EQ(box.getHeight(), h / 2 * 2);
    EXPECT_EQ(box.getWidth(), s.leftEdge ? w : w / 2 * 2);
    EXPECT_EQ(s.leftEdge ? box.UpperLeftCorner.X : box.getCenter().X, s.anchor.X);
    EXPECT_EQ(box.getCenter().Y, s.anchor.Y);

    // the share of the picture's height it had at 768 lines, within a quarter
    gui::IGUIFont* base = engine.gui->getFont(s.baseFont);
    double baseShare = base->getDimension(text->getText()).Height / 768.0;
    double share = double(h) / layout.height;
    EXPECT_GE(share, 0.75 * baseShare);
    EXPECT_LE(share, 1.25 * baseShare);
}

// The title, a run and an end screen after a record, built by the game's own code at each
// picture size; every text is checked for its font, size and place.
TEST(TextScale, EveryTextOfTheTitleARunAndTheEndScreenAtEachSize)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height));
        TempWorkingFolder folder("zarvik-scale", TempWorkingFolder::linkMedia);
        NullEngine null(layout.width, layout.height);
        engine.timer->stop();
        const int32_t cx = static_cast<int32_t>(layout.width / 2);
        const int32_t cy = static_cast<int32_t>(layout.height / 2);
        std::vector<Shown> shown;

        openTitleScreen();
        checkShown({"prompt", overlayElement(L"< press to play >"), {cx, cy}, false, blinkFontFile}, layout);

        gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
        ASSERT_EQ(gameState(), GameState::Playing);
        runUntilShown(L"GO!");
        platformStreamForTests().speedUpTimer = 1000;  // due
        runUntilShown(L"< administering speed >");
        setCarrotCountForTests(12);
        updateCarrotCounter(carrotCount());
        shown.push_back({"GO!", overlayElement(L"GO!"), {cx, cy}, false, shoutFontFile});
        shown.push_back({"speed", overlayElement(L"< administering speed >"), {cx, cy}, false, blinkFontFile});
        for (gui::IGUIElement* child : engine.gui->getRootGUIElement()->getChildren())
            if (std::wstring(child->getText()) == L"12")
                shown.push_back({"counter", child, {layout.counterLeft, layout.counterY}, true, blinkFontFile});
        ASSERT_EQ(shown.size(), 3u) << "the counter is missing";
        gui::IGUIImage* icon = carrotIconShown();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getRelativePosition().UpperLeftCorner,
                  core::vector2di(layout.iconCorner, layout.iconCorner));
        EXPECT_EQ(fs::path(icon->getImage()->getName().getPath().c_str()).filename(),
                  scaledName("carrot.png", layout.suffix));

        for (const Shown& s : shown)
            checkShown(s, layout);
        shown.clear();  // the end screen removes them, and the title's prompt went with the key

        endRun();  // a record: no score file in this folder
        finishEndOfRun();
        const EndScreenTexts& end = endScreenTexts();
        int32_t y = cy - 2 * layout.lineStep;
        shown.push_back({"headline", end.headline, {cx, y}, false, bigFontFile});
        shown.push_back({"count", end.count, {cx, y + layout.lineStep}, false, blinkFontFile});
        shown.push_back({"label", end.label, {cx, y + 2 * layout.lineStep}, false, blinkFontFile});
        shown.push_back({"record", overlayElement(L"New High Score!!!"), {cx, y + 3 * layout.lineStep}, false,
                         blinkFontFile});
        shown.push_back({"last score", end.lastScore, {cx, y + 4 * layout.lineStep}, false, blinkFontFile});

        for (const Shown& s : shown)
            checkShown(s, layout);
        // the line step keeps its share of the picture's height too
        double stepShare = double(layout.lineStep) / layout.height;
        EXPECT_GE(stepShare, 0.75 * 100 / 768.0);
        EXPECT_LE(stepShare, 1.25 * 100 / 768.0);
    }
}

// A media folder of links to the generated files, with some left out or replaced.
struct BrokenMedia {
    explicit BrokenMedia(const std::vector<std::string>& missing)
    {
        const fs::path generated = fs::current_path() / "media";
        folder = std::make_unique<TempWorkingFolder>("zarvik-brokenmedia");
        fs::create_directory("media");
        for (const fs::directory_entry& entry : fs::directory_iterator(generated)) {
            std::string name = entry.path().filename();
            if (std::find(missing.begin(), missing.end(), name) == missing.end())
                fs::create_symlink(entry.path(), fs::path("media") / name);
        }
    }
    std::unique_ptr<TempWorkingFolder> folder;
};

// Larger files that are missing, damaged or missing a page give way to the base ones, with one
// warning each however often they are asked for; a missing base font is reported as ever.
// Scale 2.5, which no other test here uses: the damage check remembers a file for the program's
// life.
TEST(TextScale, LargerFilesThatWillNotLoadGiveWayToTheBaseOnesWithOneWarningEach)
{
    BrokenMedia media({"blinkfont25.xml", "shoutfont25_1.png", "carrot25.png", "bigfont25.xml", "bigfont.xml"});
    {
        std::ofstream cut("media/bigfont25.xml");
        cut << "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n  <c c=\"A\" r=\"0, 0, ";
    }
    NullEngine null(3200, 1800);
    LogCapture log;
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_NE(blinkText(L"< press to play >", 900, 0), noText);
        shoutText(L"GO!", 900);
        EXPECT_EQ(staticText(L"CONGRATULATIONS", 1600, 400, anchorCentre, bigFontFile), nullptr);
        showCarrotHud();
        removeCarrotHud();
    }
    EXPECT_EQ(log.text(),
              "Warning: could not load media/blinkfont25.xml; using media/blinkfont.xml.\n"
              "Warning: could not load media/shoutfont25.xml; using media/shoutfont.xml.\n"
              "Warning: damaged media file skipped: media/bigfont25.xml\n"
              "Error, could not load font: media/bigfont.xml\n"
              "Warning: could not load media/carrot25.png; using media/carrot.png.\n"
              "Error, could not load font: media/bigfont.xml\n");
    ASSERT_EQ(overlayTexts().size(), 4u);
    EXPECT_EQ(static_cast<gui::IGUIStaticText*>(overlayTexts()[0].element)->getOverrideFont(),
              engine.gui->getFont(blinkFontFile));
    EXPECT_EQ(static_cast<gui::IGUIStaticText*>(overlayTexts()[1].element)->getOverrideFont(),
              engine.gui->getFont(shoutFontFile));
    showCarrotHud();
    ASSERT_NE(carrotIconShown(), nullptr);
    EXPECT_EQ(fs::path(carrotIconShown()->getImage()->getName().getPath().c_str()).filename(), "carrot.png");
    EXPECT_EQ(carrotIconShown()->getRelativePosition().UpperLeftCorner, core::vector2di(75, 75))
        << "the base icon still sits at the picture's scale";
}

// Below the scaled sizes nothing is asked of the larger files: a folder without any of them
// shows every text with the base fonts and logs nothing.
TEST(TextScale, BaseSizesNeverLookForLargerFiles)
{
    std::vector<std::string> larger;
    for (const char* base : {"blinkfont", "shoutfont", "bigfont"})
        for (const char* suffix : {"15", "20", "25", "30"})
            larger.push_back(std::string(base) + suffix + ".xml");
    BrokenMedia media(larger);
    NullEngine null(1280, 960);
    LogCapture log;
    EXPECT_NE(blinkText(L"< press to play >", 480, 0), noText);
    shoutText(L"GO!", 480);
    EXPECT_NE(staticText(L"CONGRATULATIONS", 640, 330, anchorCentre, bigFontFile), nullptr);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
