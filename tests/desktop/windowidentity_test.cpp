#include <gtest/gtest.h>
#include <cstdlib>

#include "engine.h"
#include "logcapture.h"
#include "shellworld.h"
#include "windowidentity.h"

// Each test runs in a process of its own, so the display can be taken away here.
TEST(WindowIdentity, WithoutAnXDisplayOneWarningAndTheGameRunsOn)
{
    unsetenv("DISPLAY");
    ShellWorld world;
    LogCapture log;
    nameGameWindow(engine.device);
    EXPECT_EQ(log.text(), "Warning: the game window could not be given its name and icon (no X display).\n");
}
