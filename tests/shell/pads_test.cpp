// Pads drive the game through SDL's virtual joystick: the game opens it like any pad, the test
// keeps its own handle to move the controls, and each frame pass polls as the game's loop does.
#include <SDL.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine.h"
#include "frameloop.h"
#include "gamestate.h"
#include "gamestateprint.h"
#include "logcapture.h"
#include "pads.h"
#include "platforms.h"
#include "privatex.h"
#include "runner.h"
#include "testhooks.h"
#include "screens.h"
#include "shellworld.h"

// last: Xlib's macros clash with the engine's headers
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

using namespace irr;

namespace {

// A pad on SDL's virtual joystick driver. A game controller gets SDL's automatic mapping for
// virtual pads: button n is SDL_GameControllerButton n, axis n is SDL_GameControllerAxis n.
class VirtualPad {
public:
    enum Kind { Controller, Joystick };

    // The controller declares every SDL controller axis and button, so SDL maps it automatically.
    // The stick is a flight stick with 2 axes, 8 buttons and 1 hat, so SDL must not map it. A
    // failed attach or open is recorded, but construction goes on.
    explicit VirtualPad(Kind kind)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        if (kind == Controller) {
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "virtual controller";
        } else {
            desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
            desc.naxes = 2;
            desc.nbuttons = 8;
            desc.nhats = 1;
            desc.name = "virtual stick";
        }
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_EQ(SDL_IsGameController(index) == SDL_TRUE, kind == Controller)
            << (kind == Controller ? "SDL gave the virtual controller no mapping"
                                   : "SDL took the plain stick for a controller");
        // The instance ID is kept because device indexes can shift as other pads come and go, and
        // unplug finds this pad again by ID.
        id = SDL_JoystickGetDeviceInstanceID(index);
        handle = SDL_JoystickOpen(index);
        EXPECT_NE(handle, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }

    // Each setter changes the virtual state only; the game and the test see it at the next
    // SDL_JoystickUpdate, which a frame pass performs.
    void button(int number, bool down) { SDL_JoystickSetVirtualButton(handle, number, down); }
    // Only hat 0 exists: the stick declares one hat, and the controller's zeroed description
    // declares none.
    void hat(Uint8 directions) { SDL_JoystickSetVirtualHat(handle, 0, directions); }
    void axis(int number, Sint16 value) { SDL_JoystickSetVirtualAxis(handle, number, value); }

    // A second call does nothing because the handle is cleared, so the destructor after an
    // explicit unplug is harmless. Detaching searches every current index for the saved instance
    // ID.
    void unplug()
    {
        if (!handle)
            return;
        SDL_JoystickClose(handle);
        handle = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id)
                SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_Joystick* handle = nullptr;
    SDL_JoystickID id = -1;
};

// The shell with pads open and the clock held, so a pass polls the pads but runs no step.
struct PadWorld : ShellWorld {
    explicit PadWorld(video::E_DRIVER_TYPE driver = video::EDT_NULL) : ShellWorld(driver)
    {
        openPads();
        // Timer and lastStepTime are equal, so a pass finds 0 ms elapsed; moving the timer to 1017
        // gives a single 17 ms step.
        engine.timer->setTime(1000);
        loop.lastStepTime = 1000;
    }
    ~PadWorld() { closePads(); }
    void pass() { framePass(loop); }
    // True once the real device stops running, which is how a quit shows up.
    bool closed() { return !real->run(); }

    FrameLoop loop;
};

// Everything a press can change, to hold a pad's press against a key's.
struct Outcome {
    GameState state;
    std::string log;
    std::vector<std::string> sounds;  // since the input
    float fallSpeed;
    float jumpStrength;
    bool closed;
};

// Floats are compared exactly: both outcomes start from the same state and seed, so matching
// inputs are expected to give identical values.
bool operator==(const Outcome& a, const Outcome& b)
{
    return a.state == b.state && a.log == b.log && a.sounds == b.sounds &&
           a.fallSpeed == b.fallSpeed && a.jumpStrength == b.jumpStrength && a.closed == b.closed;
}

// Lets GoogleTest print both outcomes when EXPECT_EQ(got, expected) fails.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << "state " << o.state << ", log \"" << o.log << "\", sounds {";
    for (const std::string& sound : o.sounds)
        out << sound << "; ";
    return out << "}, fall speed " << o.fallSpeed << ", jump strength " << o.jumpStrength
               << (o.closed ? ", closed" : ", open");
}

// Both the key run and the pad run reseed rand with this value just before their input, so results
// that depend on rand can match.
const unsigned seed = 4711;

// Counts sound calls before reseeding, then collects the log only while input runs. It then reads
// the state, only the sounds added after that count, the runner's two values and whether the
// device still runs. Setup passes made before the input therefore do not count.
Outcome outcomeAfter(ShellWorld& world, const std::function<void()>& input)
{
    size_t soundsBefore = world.sound.calls.size();
    std::srand(seed);
    LogCapture log;
    input();
    Outcome outcome;
    outcome.state = gameState();
    outcome.log = log.text();
    std::vector<std::string> sounds = world.sound.names();
    outcome.sounds.assign(sounds.begin() + soundsBefore, sounds.end());
    outcome.fallSpeed = runnerState().fallSpeed;
    outcome.jumpStrength = runnerState().jumpStrength;
    outcome.closed = !world.real->run();
    return outcome;
}

// What the same state gives with keys: so many presses of Space, or Escape.
enum class Like { Nothing, OnePress, TwoPresses, Escape };

// The reference runs in a fresh ShellWorld and feeds key events straight to gameEventReceiver,
// with no frame pass.
Outcome keyOutcome(GameState state, Like like)
{
    ShellWorld world;
    enterState(state);
    return outcomeAfter(world, [&] {
        switch (like) {
        case Like::Nothing:
            // Nothing is a Space release rather than no event, so releasing a pad control is held
            // against releasing the key.
            gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, false));
            break;
        case Like::TwoPresses:
            gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
            // Two presses send Space down twice: this case adds one press and then falls through
            // to OnePress.
            [[fallthrough]];
        case Like::OnePress:
            gameEventReceiver.OnEvent(keyEvent(KEY_SPACE, true));
            break;
        case Like::Escape:
            gameEventReceiver.OnEvent(keyEvent(KEY_ESCAPE, true));
            break;
        }
    });
}

struct PadCase {
    const char* name;
    VirtualPad::Kind kind;
    std::function<void(VirtualPad&)> before;  // with the window inactive, one pass after it
    std::function<void(VirtualPad&)> input;   // then one pass with the window active
    Like like;
};

// Used as before by cases that need no earlier input.
const auto nothing = [](VirtualPad&) {};

const PadCase padCases[] = {
    {"controller A", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_A, true); }, Like::OnePress},
    {"controller Start", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_START, true); }, Like::OnePress},
    {"controller shoulder", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); },
     Like::OnePress},
    {"controller D-pad", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, Like::OnePress},
    {"controller A held, then released", VirtualPad::Controller,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_A, true); },
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_A, false); }, Like::Nothing},
    {"controller A down and up within one pass", VirtualPad::Controller, nothing,
     [](VirtualPad& p) {
         p.button(SDL_CONTROLLER_BUTTON_A, true);
         SDL_JoystickUpdate();  // SDL only sees the state at each update
         p.button(SDL_CONTROLLER_BUTTON_A, false);
     },
     Like::OnePress},
    {"controller A and B together", VirtualPad::Controller, nothing,
     [](VirtualPad& p) {
         p.button(SDL_CONTROLLER_BUTTON_A, true);
         p.button(SDL_CONTROLLER_BUTTON_B, true);
     },
     Like::TwoPresses},
    {"controller stick pushed", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); }, Like::Nothing},
    {"controller trigger pulled", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); }, Like::Nothing},
    {"controller Back", VirtualPad::Controller, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_BACK, true); }, Like::Escape},
    {"controller Back, then A in the same pass", VirtualPad::Controller, nothing,
     [](VirtualPad& p) {
         // Back is seen at this update and A only at the pass's own update; the pair must still
         // act as Escape alone.
         p.button(SDL_CONTROLLER_BUTTON_BACK, true);
         SDL_JoystickUpdate();
         p.button(SDL_CONTROLLER_BUTTON_A, true);
     },
     Like::Escape},
    {"controller Back released", VirtualPad::Controller,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_BACK, true); },
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_BACK, false); }, Like::Nothing},
    {"stick button 0", VirtualPad::Joystick, nothing, [](VirtualPad& p) { p.button(0, true); },
     Like::OnePress},
    // on a stick no button is Back, the one numbered like a controller's Back neither
    {"stick button 4", VirtualPad::Joystick, nothing,
     [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_BACK, true); }, Like::OnePress},
    {"stick button released", VirtualPad::Joystick, [](VirtualPad& p) { p.button(7, true); },
     [](VirtualPad& p) { p.button(7, false); }, Like::Nothing},
    {"stick hat pushed", VirtualPad::Joystick, nothing,
     [](VirtualPad& p) { p.hat(SDL_HAT_UP); }, Like::OnePress},
    {"stick hat rolled from up to up-right", VirtualPad::Joystick,
     [](VirtualPad& p) { p.hat(SDL_HAT_UP); },
     [](VirtualPad& p) { p.hat(SDL_HAT_RIGHTUP); }, Like::OnePress},
    {"stick hat rolled back from up-right to up", VirtualPad::Joystick,
     [](VirtualPad& p) { p.hat(SDL_HAT_RIGHTUP); }, [](VirtualPad& p) { p.hat(SDL_HAT_UP); },
     Like::Nothing},
    {"stick hat let go", VirtualPad::Joystick, [](VirtualPad& p) { p.hat(SDL_HAT_DOWN); },
     [](VirtualPad& p) { p.hat(SDL_HAT_CENTERED); }, Like::Nothing},
    {"stick moved", VirtualPad::Joystick, nothing,
     [](VirtualPad& p) { p.axis(1, -32768); }, Like::Nothing},
};

}  // namespace

TEST(Pads, EachPadInputInEachStateActsAsTheKeysWould)
{
    for (GameState state : {GameState::Title, GameState::Playing, GameState::EndScreen}) {
        for (const PadCase& c : padCases) {
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(static_cast<int>(state)));
            // The key outcome is computed first in its own world, so the pad world below starts
            // separately.
            Outcome expected = keyOutcome(state, c.like);

            PadWorld world;
            // Declared after the world, so the pad is unplugged before the world's destructor
            // closes the pads.
            VirtualPad pad(c.kind);
            enterState(state);
            world.window->active = false;
            c.before(pad);
            world.pass();
            // The inactive pass must already have opened the pad and must leave the state
            // untouched by whatever before did.
            ASSERT_EQ(openPadCount(), 1);
            ASSERT_EQ(gameState(), state) << "input reached the game while its window was inactive";
            world.window->active = true;
            world.pass();  // the window back: its sound resumes before the press is measured
            Outcome got = outcomeAfter(world, [&] {
                c.input(pad);
                world.pass();
            });
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(Pads, PlugInPressReleaseUnplugWhileTheGameRuns)
{
    PadWorld world;
    openTitleScreen();
    world.pass();
    EXPECT_EQ(openPadCount(), 0);

    // Kept in an optional so the pad can be unplugged with reset and plugged in again with emplace
    // later in the test.
    std::optional<VirtualPad> first(VirtualPad::Controller);
    world.pass();
    EXPECT_EQ(openPadCount(), 1);

    LogCapture log;
    first->button(SDL_CONTROLLER_BUTTON_A, true);
    world.pass();
    EXPECT_EQ(gameState(), GameState::Playing);
    // With the runner marked started, a press jumps, which shows as a negative fallSpeed.
    runnerForTests().started = true;
    first->button(SDL_CONTROLLER_BUTTON_A, false);
    world.pass();
    EXPECT_EQ(runnerState().fallSpeed, 0.0f) << "a release must not jump";

    // a second pad of the other kind next to the first; both play
    VirtualPad second(VirtualPad::Joystick);
    world.pass();
    EXPECT_EQ(openPadCount(), 2);
    second.button(2, true);
    world.pass();
    EXPECT_LT(runnerState().fallSpeed, 0.0f) << "the stick's press should have jumped";
    // Each jump halves jumpStrength: if this jump leaves s, the next leaves s/2 and the one after
    // s/4.
    float strength = runnerState().jumpStrength;

    first.reset();
    world.pass();
    EXPECT_EQ(openPadCount(), 1);
    // Button 2 is still held from before, so it is released first to let the next press count as
    // new.
    second.button(2, false);
    world.pass();
    second.button(2, true);
    world.pass();
    EXPECT_EQ(runnerState().jumpStrength, strength / 2) << "the remaining pad should still jump";

    // plugged in again: a new pad to SDL, opened like the first time
    first.emplace(VirtualPad::Controller);
    world.pass();
    EXPECT_EQ(openPadCount(), 2);
    first->button(SDL_CONTROLLER_BUTTON_Y, true);
    world.pass();
    EXPECT_EQ(runnerState().jumpStrength, strength / 4);

    // Both pads leave before the same pass, which must close them both and log no warning or
    // error.
    second.unplug();
    first.reset();
    world.pass();
    EXPECT_EQ(openPadCount(), 0);
    std::string logged = log.text();
    EXPECT_EQ(logged.find("Warning"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Error"), std::string::npos) << logged;
}

TEST(Pads, PadsPluggedInBeforeTheStartAreOpenedOnce)
{
    ShellWorld world;
    // ShellWorld alone does not start SDL's joystick subsystem, so the test starts it to attach
    // pads before openPads runs.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    {
        VirtualPad controller(VirtualPad::Controller);
        VirtualPad stick(VirtualPad::Joystick);
        LogCapture log;
        openPads();
        EXPECT_EQ(openPadCount(), 2) << "open before the first pass";
        openTitleScreen();
        FrameLoop loop;
        engine.timer->setTime(500);
        loop.lastStepTime = 500;
        framePass(loop);  // SDL's notices of both pads, already open
        EXPECT_EQ(openPadCount(), 2);
        stick.hat(SDL_HAT_LEFT);
        framePass(loop);
        EXPECT_EQ(gameState(), GameState::Playing);
        // rfind with position 0 checks that the log starts with "NEW GAME ".
        EXPECT_EQ(log.text().rfind("NEW GAME ", 0), 0u) << log.text();

        closePads();
        EXPECT_EQ(openPadCount(), 0);
        // After closePads, Back on a pad that is still attached must neither quit nor change
        // anything.
        controller.button(SDL_CONTROLLER_BUTTON_BACK, true);
        framePass(loop);  // closed pads are no input at all
        EXPECT_TRUE(world.real->run());
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST(Pads, PressesWhileTheWindowIsInactiveAreDroppedNotDelayed)
{
    PadWorld world;
    VirtualPad pad(VirtualPad::Controller);
    openTitleScreen();
    world.window->active = false;
    LogCapture log;

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    // A goes down, then A up with Back down, then Back up, across three inactive passes. None of
    // these may reach the game now or after the window returns.
    world.pass();
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
    world.pass();
    pad.button(SDL_CONTROLLER_BUTTON_BACK, false);
    world.pass();
    EXPECT_EQ(gameState(), GameState::Title);
    EXPECT_FALSE(world.closed());

    world.window->active = true;
    world.pass();
    EXPECT_EQ(gameState(), GameState::Title) << "a press from the inactive time arrived late";
    EXPECT_EQ(log.text(), "");

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    world.pass();
    EXPECT_EQ(gameState(), GameState::Playing);
}

TEST(Pads, APressReachesTheGameBeforeTheStepOfItsPass)
{
    PadWorld world;
    VirtualPad pad(VirtualPad::Joystick);
    openTitleScreen();
    world.pass();
    // The speed-up timer is read before the press so the step below can be measured against it.
    double timerBefore = platformStream().speedUpTimer;

    pad.button(0, true);
    // 17 ms after lastStepTime, so this pass steps by 0.017 s. The timer grows by that much only
    // if the press turned the title into a run before the step.
    engine.timer->setTime(1017);
    EXPECT_DOUBLE_EQ(framePass(world.loop), 0.017);
    EXPECT_EQ(gameState(), GameState::Playing);
    EXPECT_DOUBLE_EQ(platformStream().speedUpTimer, timerBefore + 0.017)
        << "the step of the same pass should already be a step of the run";
}

namespace {

// How long the X server has seen no input, by its own account.
unsigned long idleMilliseconds(Display* display)
{
    // Waits until the server has handled this connection's requests, so the reading is current.
    XSync(display, False);
    XScreenSaverInfo info{};
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info);
    return info.idle;
}

// The game's reset drops idle time near zero. Without one, idle time keeps growing from at least
// 2000 ms, so a reading below 1500 ms can only come from a reset.
const unsigned long quietMs = 2000;   // idle time built up before each check
const unsigned long resetBelowMs = 1500;

void waitUntilIdle(Display* display)
{
    // Polls every 50 ms for at most 60 s; other input on the server can keep idle time low, and
    // then the assertion fails.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (idleMilliseconds(display) < quietMs && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(idleMilliseconds(display), quietMs);
}

// The reset travels on the game's own connection; give the server a moment to see it.
bool idleWasReset(Display* display)
{
    // Polls every 10 ms for up to 300 ms, and the do loop always makes at least one reading.
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    do {
        if (idleMilliseconds(display) < resetBelowMs)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < limit);
    return false;
}

}  // namespace

// With either renderer the reset goes through the desktop's own connection, open beside the device.
TEST(PadsOnX, APressDuringARunResetsTheScreenSaverAndNoOtherPressDoes)
{
    PrivateX x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    // A separate connection that only measures idle time; the game's device and reset use their
    // own connections.
    Display* probe = XOpenDisplay(x.name.c_str());
    ASSERT_NE(probe, nullptr);
    int eventBase, errorBase;
    ASSERT_TRUE(XScreenSaverQueryExtension(probe, &eventBase, &errorBase));

    // The same sequence runs once per renderer, each in a fresh PadWorld and with a fresh pad.
    for (video::E_DRIVER_TYPE driver : {video::EDT_OPENGL, video::EDT_BURNINGSVIDEO}) {
        SCOPED_TRACE(driver == video::EDT_OPENGL ? "OpenGL" : "software renderer");
        PadWorld world(driver);
        keepGlDriverLoaded();
        VirtualPad pad(VirtualPad::Controller);
        // A tap is a press and a release, each followed by its own pass.
        auto tap = [&](int button) {
            pad.button(button, true);
            world.pass();
            pad.button(button, false);
            world.pass();
        };
        enterState(GameState::Playing);
        world.pass();
        waitUntilIdle(probe);

        // A press made while the window is inactive is dropped, so it must not reset the idle time
        // either.
        world.window->active = false;
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        world.pass();
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        world.window->active = true;
        world.pass();
        EXPECT_FALSE(idleWasReset(probe)) << "a press the game never saw";

        // From the end screen, A leads back to the title; that press must not reset the idle time.
        endRun();
        tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_EQ(gameState(), GameState::Title);
        EXPECT_FALSE(idleWasReset(probe)) << "leaving the end screen is no part of a run";

        // From the title, A starts a run, and that press must reset the idle time.
        tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_EQ(gameState(), GameState::Playing);
        EXPECT_TRUE(idleWasReset(probe)) << "the press that starts a run";

        // Once the runner is started and the server is idle again, a D-pad press jumps and must
        // reset the idle time too.
        runnerForTests().started = true;
        waitUntilIdle(probe);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        world.pass();
        EXPECT_LT(runnerState().fallSpeed, 0.0f);
        EXPECT_TRUE(idleWasReset(probe)) << "a jump";
    }
    XCloseDisplay(probe);
}
