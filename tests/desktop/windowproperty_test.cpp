// The window-property helper against a real X server: what it reads back is what was set,
// whatever the size, and a property of another kind, or a window that is gone, reads as none.
#include <gtest/gtest.h>

#include <vector>

#include "privatex.h"
#include "windowproperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct XWindowTest : testing::Test {
    void SetUp() override
    {
        ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
        display = XOpenDisplay(x.name.c_str());
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
        name = XInternAtom(display, "ZARVIK_TEST", False);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }
    Atom atom(const char* text) { return XInternAtom(display, text, False); }

    PrivateX x;
    Display* display = nullptr;
    Window window = 0;
    Atom name = None;
};

TEST_F(XWindowTest, ItemsComeBackAsTheyWereSetOfTheirTypeOnly)
{
    EXPECT_FALSE(windowHasProperty(display, window, name));
    EXPECT_TRUE(windowProperty(display, window, name, XA_CARDINAL).empty());

    struct Case {
        const char* what;
        std::vector<unsigned long> items;
    } cases[] = {
        {"one", {7}},
        {"the ends of 32 bits", {0, 0xFFFFFFFFul, 0x80000000ul, 0xFF00FF00ul}},
        {"none at all", {}},
        // an icon of every window size is some 22000 items; this is more than one reply holds
        {"more than one reply", std::vector<unsigned long>(200003)},
    };
    for (unsigned long i = 0; i < cases[3].items.size(); ++i)
        cases[3].items[i] = i * 2654435761ul & 0xFFFFFFFFul;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setWindowProperty(display, window, name, XA_CARDINAL, c.items);
        EXPECT_EQ(windowProperty(display, window, name, XA_CARDINAL), c.items);
        EXPECT_TRUE(windowHasProperty(display, window, name));
        EXPECT_TRUE(windowProperty(display, window, name, XA_ATOM).empty()) << "another type";
    }

    // 8-bit text is no list of 32-bit items, though the window has it
    const char text[] = "Zarvik";
    XChangeProperty(display, window, name, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), int(sizeof text - 1));
    EXPECT_TRUE(windowHasProperty(display, window, name));
    EXPECT_TRUE(windowProperty(display, window, name, XA_STRING).empty());
}

TEST_F(XWindowTest, AnAtomListHoldsOnlyTheAtomsInIt)
{
    const Atom above = atom("_NET_WM_STATE_ABOVE"), full = atom("_NET_WM_STATE_FULLSCREEN");
    EXPECT_FALSE(windowPropertyHolds(display, window, name, full));
    setWindowProperty(display, window, name, XA_ATOM, {above, full});
    EXPECT_TRUE(windowPropertyHolds(display, window, name, full));
    EXPECT_TRUE(windowPropertyHolds(display, window, name, above));
    EXPECT_FALSE(windowPropertyHolds(display, window, name, atom("_NET_WM_STATE_HIDDEN")));
    // the same numbers as cardinals are no atoms
    setWindowProperty(display, window, name, XA_CARDINAL, {above, full});
    EXPECT_FALSE(windowPropertyHolds(display, window, name, full));
}

// Xlib's default answer to the error would end the test program here.
TEST_F(XWindowTest, AWindowThatIsGoneHasNoProperties)
{
    setWindowProperty(display, window, name, XA_CARDINAL, {1, 2, 3});
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_FALSE(windowHasProperty(display, window, name));
    EXPECT_TRUE(windowProperty(display, window, name, XA_CARDINAL).empty());
    EXPECT_FALSE(windowPropertyHolds(display, window, name, XA_CARDINAL));
    // and the connection still works
    const Window other =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    setWindowProperty(display, other, name, XA_CARDINAL, {9});
    EXPECT_EQ(windowProperty(display, other, name, XA_CARDINAL), std::vector<unsigned long>{9});
}

}  // namespace
