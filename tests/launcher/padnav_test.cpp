// The launcher's pads through SDL's virtual joystick, with no display: what each control of a
// pad says, what each key does in the dialog, and where the focus goes.
#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "padnav.h"
#include "sdlsignals.h"
#include "virtualcontroller.h"

namespace {

// A controller that must have been plugged in.
struct Controller : VirtualController {
    explicit Controller(const char* name = "virtual controller") : VirtualController(name)
    {
        EXPECT_TRUE(ok()) << SDL_GetError();
    }
    void button(SDL_GameControllerButton which, bool down) { VirtualController::button(which, down); }
    void axis(SDL_GameControllerAxis which, Sint16 value) { VirtualController::axis(which, value); }
};

std::vector<PadKey> read()
{
    std::vector<PadKey> keys;
    readPadKeys(keys);
    return keys;
}

// A press, seen by a read, then let go and read again: SDL reports a virtual pad's state as it is
// at each read, so a press and its release between two reads would be lost.
std::vector<PadKey> press(Controller& pad, SDL_GameControllerButton which)
{
    pad.button(which, true);
    std::vector<PadKey> keys = read();
    pad.button(which, false);
    for (PadKey key : read())
        keys.push_back(key);
    return keys;
}

struct PadNav : ::testing::Test {
    void TearDown() override { closePadNav(); }
};

using Keys = std::vector<PadKey>;

TEST_F(PadNav, EachButtonTheDialogUsesGivesItsKeyOnceAndTheOthersNone)
{
    Controller pad;
    ASSERT_TRUE(openPadNav());
    read();  // the pad's arrival
    ASSERT_EQ(openPadNavCount(), 1);
    const struct {
        SDL_GameControllerButton button;
        Keys keys;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {PadKey::up}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {PadKey::down}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {PadKey::left}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {PadKey::right}},
        {SDL_CONTROLLER_BUTTON_A, {PadKey::accept}},
        {SDL_CONTROLLER_BUTTON_B, {PadKey::cancel}},
        {SDL_CONTROLLER_BUTTON_BACK, {PadKey::back}},
        {SDL_CONTROLLER_BUTTON_START, {PadKey::start}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(pad, c.button), c.keys) << SDL_GameControllerGetStringForButton(c.button);
}

TEST_F(PadNav, AHeldButtonGivesOneKeyNotARepeat)
{
    Controller pad;
    ASSERT_TRUE(openPadNav());
    read();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(read(), Keys{PadKey::down});
    for (int pass = 0; pass < 20; ++pass) {
        SDL_Delay(5);
        EXPECT_EQ(read(), Keys{}) << "pass " << pass;
    }
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(read(), Keys{});
    EXPECT_EQ(press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN), Keys{PadKey::down});
}

TEST_F(PadNav, TheLeftStickPushedHalfWayIsADirectionUntilLetGoInsideAQuarter)
{
    Controller pad;
    ASSERT_TRUE(openPadNav());
    read();
    // value after value on one axis, and the keys each gives
    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Keys keys;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, 10000, {}},             // not half way
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, {PadKey::down}},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, {}},             // further: still the same push
        {SDL_CONTROLLER_AXIS_LEFTY, 12000, {}},             // back, but not inside a quarter
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, {}},             // so out again is no new push
        {SDL_CONTROLLER_AXIS_LEFTY, 4000, {}},              // let go
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, {PadKey::down}}, // half way exactly is a push
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {PadKey::up}},  // straight across
        {SDL_CONTROLLER_AXIS_LEFTY, 0, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, -20000, {PadKey::left}},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, {PadKey::right}},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, {}},            // the other stick and the triggers
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
    };
    for (const auto& step : steps) {
        pad.axis(step.axis, step.value);
        EXPECT_EQ(read(), step.keys) << SDL_GameControllerGetStringForAxis(step.axis) << " "
                                     << step.value;
    }
}

TEST_F(PadNav, TwoPadsBothWorkEachWithItsOwnStick)
{
    Controller first("first"), second("second");
    ASSERT_TRUE(openPadNav());
    read();
    ASSERT_EQ(openPadNavCount(), 2);
    EXPECT_EQ(press(first, SDL_CONTROLLER_BUTTON_A), Keys{PadKey::accept});
    EXPECT_EQ(press(second, SDL_CONTROLLER_BUTTON_B), Keys{PadKey::cancel});
    // one stick held down does not swallow the other's push
    first.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(read(), Keys{PadKey::down});
    second.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(read(), Keys{PadKey::down});
    // presses on both between two reads both count (SDL reads the pads in an order of its own)
    first.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    second.button(SDL_CONTROLLER_BUTTON_START, true);
    Keys both = read();
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (Keys{PadKey::left, PadKey::start}));
}

TEST_F(PadNav, APadPluggedInLaterIsOpenedAndOnePulledOutIsClosed)
{
    ASSERT_TRUE(openPadNav());
    EXPECT_EQ(read(), Keys{});
    EXPECT_EQ(openPadNavCount(), 0);
    {
        Controller pad;
        read();
        EXPECT_EQ(openPadNavCount(), 1);
        EXPECT_EQ(press(pad, SDL_CONTROLLER_BUTTON_START), Keys{PadKey::start});
        // a virtual pad has no device node, and needs none: its mover reads the pads
        const PadNodes nodes = padNodes();
        EXPECT_EQ(nodes.paths, std::vector<std::string>{});
        EXPECT_EQ(nodes.unwatched, 0);
        pad.unplug();
        EXPECT_EQ(read(), Keys{});
        EXPECT_EQ(openPadNavCount(), 0);
    }
    Controller again;
    read();
    EXPECT_EQ(openPadNavCount(), 1);
    EXPECT_EQ(press(again, SDL_CONTROLLER_BUTTON_A), Keys{PadKey::accept});
}

TEST_F(PadNav, APlainJoystickIsNotAControllerAndIsLeftAlone)
{
    keepSignalsFromSdl();
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 2;
    desc.nbuttons = 4;
    desc.name = "virtual stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0);
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_TRUE(openPadNav());
    read();
    EXPECT_EQ(openPadNavCount(), 0);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    EXPECT_EQ(read(), Keys{});
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST(PadAction, EveryKeyInTheDialogAndInAPopUp)
{
    using A = PadAction;
    using F = FocusKind;
    const struct {
        PadKey key;
        bool popup;
        FocusKind focus;
        PadAction action;
    } cases[] = {
        {PadKey::up, false, F::button, A::focusUp},
        {PadKey::down, false, F::list, A::focusDown},
        {PadKey::up, false, F::none, A::focusUp},
        {PadKey::left, false, F::list, A::previousEntry},
        {PadKey::right, false, F::list, A::nextEntry},
        {PadKey::left, false, F::button, A::none},
        {PadKey::right, false, F::checkBox, A::none},
        {PadKey::accept, false, F::button, A::click},
        {PadKey::accept, false, F::checkBox, A::click},
        {PadKey::accept, false, F::list, A::openList},
        {PadKey::accept, false, F::none, A::none},
        {PadKey::cancel, false, F::list, A::exitDialog},
        {PadKey::back, false, F::checkBox, A::exitDialog},
        {PadKey::start, false, F::list, A::play},
        {PadKey::up, true, F::list, A::popupUp},
        {PadKey::down, true, F::list, A::popupDown},
        {PadKey::accept, true, F::list, A::popupChoose},
        {PadKey::cancel, true, F::list, A::popupClose},
        {PadKey::back, true, F::list, A::popupClose},  // out of the pop-up, not the dialog
        {PadKey::start, true, F::list, A::none},
        {PadKey::left, true, F::list, A::none},
        {PadKey::right, true, F::list, A::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padAction(c.key, c.popup, c.focus), c.action)
            << "key " << int(c.key) << " popup " << c.popup << " focus " << int(c.focus);
}

TEST(PadAction, AMessageBoxClosesWithTheKeysThatConfirmOrLeaveNotWithADirection)
{
    const struct {
        PadKey key;
        bool closes;
    } cases[] = {
        {PadKey::accept, true}, {PadKey::cancel, true}, {PadKey::back, true},
        {PadKey::start, true},  {PadKey::up, false},    {PadKey::down, false},
        {PadKey::left, false},  {PadKey::right, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padClosesMessage(c.key), c.closes) << "key " << int(c.key);
}

// The dialog's controls as it lays them out (pixels at 96 dpi), in their tab order: Exit, Play,
// the driver list, the mode list, the full-screen box.
const std::vector<ControlBox> dialogBoxes = {
    {30, 278, 231, 75}, {30, 192, 231, 75}, {78, 57, 159, 30}, {78, 117, 159, 30},
    {78, 150, 141, 24}};

TEST(FocusNeighbour, UpAndDownGoByTheScreenNotByTheTabOrderAndStopAtTheEnds)
{
    const int exitButton = 0, play = 1, driver = 2, mode = 3, full = 4;
    const struct {
        int from, step, to;
    } cases[] = {
        {exitButton, -1, play}, {play, -1, full},  {full, -1, mode},  {mode, -1, driver},
        {driver, -1, driver},  // the top: stays
        {driver, 1, mode},      {mode, 1, full},   {full, 1, play},   {play, 1, exitButton},
        {exitButton, 1, exitButton},  // the bottom: stays
        {-1, 1, driver},        {-1, -1, exitButton},  // from no focus, the far end
        {play, 0, play},
    };
    for (const auto& c : cases)
        EXPECT_EQ(focusNeighbour(dialogBoxes, c.from, c.step), c.to)
            << "from " << c.from << " step " << c.step;
}

TEST(FocusNeighbour, OfTwoAsNearTheNearerAcrossWins)
{
    // two controls side by side below the current one, the right one under it
    const std::vector<ControlBox> boxes = {{100, 0, 50, 20}, {0, 50, 50, 20}, {100, 50, 50, 20}};
    EXPECT_EQ(focusNeighbour(boxes, 0, 1), 2);
    EXPECT_EQ(focusNeighbour(boxes, 1, -1), 0);
    EXPECT_EQ(focusNeighbour({}, -1, 1), -1);
}

}  // namespace
