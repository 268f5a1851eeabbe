// The desktop on a real X server, with either renderer: the window it finds is the device's,
// and the events a module asks for come on its connection, not the engine's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cpurenderer.h"
#include "desktop.h"
#include "engine.h"
#include "privatex.h"
#include "shellworld.h"

// last: Xlib's macros clash with the engine's headers
#include "desktopx.h"
#include <X11/Xutil.h>
#include <X11/extensions/Xpresent.h>

namespace {

std::vector<XConfigureEvent> configures;
void noteConfigure(XEvent& event)
{
    if (event.type == ConfigureNotify)
        configures.push_back(event.xconfigure);
}

// Reads the desktop's events until one configure says the window has this size.
bool configuredTo(unsigned width, unsigned height)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        readDesktopEvents();
        for (const XConfigureEvent& c : configures)
            if (c.window == desktopWindow() && unsigned(c.width) == width &&
                unsigned(c.height) == height)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

// Waits for the desktop's window to carry this name; the engine sends it when it will.
bool named(irr::IrrlichtDevice* device, const std::string& caption)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        device->run();
        XSync(desktopDisplay(), False);
        char* name = nullptr;
        const bool same = XFetchName(desktopDisplay(), desktopWindow(), &name) && name == caption;
        if (name)
            XFree(name);
        if (same)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

TEST(DesktopOnX, FindsTheDevicesWindowAndHandsOutItsEvents)
{
    PrivateX x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    for (irr::video::E_DRIVER_TYPE driver :
         {irr::video::EDT_OPENGL, irr::video::EDT_BURNINGSVIDEO}) {
        SCOPED_TRACE(driver == irr::video::EDT_OPENGL ? "OpenGL" : "software renderer");
        ShellWorld world(driver);  // opens the desktop beside the device
        keepGlDriverLoaded();
        Display* display = desktopDisplay();
        ASSERT_NE(display, nullptr);
        ASSERT_NE(desktopWindow(), 0u);
        openDesktop(engine.device);
        EXPECT_EQ(desktopDisplay(), display) << "one connection";

        // the caption the engine sets, on its own connection, becomes the found window's name
        const std::string caption = "Zarvik desktop test";
        world.real->setWindowCaption(std::wstring(caption.begin(), caption.end()).c_str());
        EXPECT_TRUE(named(world.real, caption));

        configures.clear();
        handleDesktopEvents(noteConfigure);
        handleDesktopEvents(noteConfigure);  // kept once
        watchGameWindow(StructureNotifyMask);
        XResizeWindow(display, desktopWindow(), 640, 480);
        EXPECT_TRUE(configuredTo(640, 480));
        size_t seen = 0;
        for (const XConfigureEvent& c : configures)
            seen += unsigned(c.width) == 640 && unsigned(c.height) == 480;
        EXPECT_EQ(seen, 1u) << "each event once, to each handler";
        EXPECT_TRUE(world.real->run()) << "the engine's connection runs on beside it";

        stopHandlingDesktopEvents(noteConfigure);
        configures.clear();
        XResizeWindow(display, desktopWindow(), 320, 240);
        XSync(display, False);
        readDesktopEvents();
        EXPECT_TRUE(configures.empty()) << "a handler taken back hears nothing";
    }
}

int presentOpcode = 0;
std::vector<uint32_t> presentSerials;  // of the completions whose data came with them
void notePresent(XEvent& event)
{
    if (event.type != GenericEvent || event.xcookie.extension != presentOpcode ||
        event.xcookie.evtype != PresentCompleteNotify || !event.xcookie.data)
        return;
    presentSerials.push_back(
        static_cast<XPresentCompleteNotifyEvent*>(event.xcookie.data)->serial_number);
}

// The refresh clock's events (the Present extension's, which pace frames) come on the desktop's
// connection too, each with its data for the handler.
TEST(DesktopOnX, AnExtensionsEventsComeWithTheirData)
{
    PrivateX x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    ShellWorld world(irr::video::EDT_BURNINGSVIDEO);
    Display* display = desktopDisplay();
    ASSERT_NE(desktopWindow(), 0u);
    int events = 0, errors = 0;
    ASSERT_TRUE(XPresentQueryExtension(display, &presentOpcode, &events, &errors));
    presentSerials.clear();
    handleDesktopEvents(notePresent);
    XPresentSelectInput(display, desktopWindow(), PresentCompleteNotifyMask);
    const uint32_t serial = 4711;
    XPresentNotifyMSC(display, desktopWindow(), serial, 0, 1, 0);  // at the next refresh
    XFlush(display);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (presentSerials.empty() && std::chrono::steady_clock::now() < giveUp) {
        readDesktopEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(presentSerials, std::vector<uint32_t>{serial});
}

// Xvfb has no graphics card: its OpenGL is one of Mesa's rasterisers, and says so.
TEST(DesktopOnX, OpenGlOnXvfbAndTheSoftwareRendererDrawWithTheCpu)
{
    PrivateX x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    for (irr::video::E_DRIVER_TYPE driver :
         {irr::video::EDT_OPENGL, irr::video::EDT_BURNINGSVIDEO}) {
        ShellWorld world(driver);
        keepGlDriverLoaded();
        EXPECT_TRUE(rendererDrawsWithCpu(engine.video)) << engine.video->getName();
    }
    ShellWorld null;
    EXPECT_FALSE(rendererDrawsWithCpu(engine.video)) << "nothing is drawn at all";
}

}  // namespace
