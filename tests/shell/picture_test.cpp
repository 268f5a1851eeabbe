#include <gtest/gtest.h>

#include "engine.h"
#include "frameloop.h"
#include "logcapture.h"
#include "nullengine.h"
#include "picture.h"
#include "textoverlay.h"

using irr::core::dimension2du;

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
