#include <gtest/gtest.h>

#include "engine.h"
#include "frameloop.h"
#include "logcapture.h"
#include "nullengine.h"
#include "picture.h"
#include "textoverlay.h"

using irr::core::dimension2du;
using irr::core::recti;

TEST(Letterbox, TheWholePictureAsLargeAsFitsCentredWithEqualBars)
{
    struct Case {
        dimension2du picture, window;
        recti expected;
    };
    const Case cases[] = {
        {{800, 600}, {800, 600}, {0, 0, 800, 600}},            // one to one
        {{800, 600}, {1920, 1080}, {240, 0, 1680, 1080}},      // 4:3 on 16:9: bars at the sides
        {{1024, 768}, {1920, 1080}, {240, 0, 1680, 1080}},
        {{1920, 1080}, {1024, 768}, {0, 96, 1024, 672}},       // 16:9 on 4:3: above and below
        {{3840, 2160}, {1920, 1080}, {0, 0, 1920, 1080}},      // larger than the monitor: down
        {{640, 480}, {1280, 720}, {160, 0, 1120, 720}},
        {{1280, 1024}, {1920, 1080}, {285, 0, 1635, 1080}},    // 5:4: 1350 wide, odd bars avoided
        {{800, 600}, {1921, 1080}, {241, 0, 1680, 1080}},      // an odd window: 1439 wide
        {{1, 1}, {1920, 1080}, {420, 0, 1500, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.Width << "x" << c.picture.Height << " in "
                                        << c.window.Width << "x" << c.window.Height);
        const recti shown = letterbox(c.picture, c.window);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(shown.UpperLeftCorner.X, int(c.window.Width) - shown.LowerRightCorner.X);
        EXPECT_EQ(shown.UpperLeftCorner.Y, int(c.window.Height) - shown.LowerRightCorner.Y);
    }
}

// The NULL renderer cannot draw into a texture: the picture goes straight to the window, the
// log says so once, and the layout stays the chosen mode's.
TEST(Picture, WithoutATextureTheWindowTakesThePictureAndTheLogSaysSoOnce)
{
    NullEngine null(800, 600);
    LogCapture log;
    drawFrame();
    EXPECT_EQ(log.text(), "") << "a window of the picture's size needs no texture";

    engine.video->OnResize(dimension2du(1920, 1080));  // the window made full screen
    drawFrame();
    drawFrame();
    EXPECT_EQ(log.text(), "Warning: the picture cannot be scaled to the window on this renderer; "
                          "it is drawn at the window's size.\n");
    EXPECT_EQ(screenCenterX(), 400);
    EXPECT_EQ(screenCenterY(), 300);
}
