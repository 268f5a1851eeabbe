#include "pads.h"

#include <SDL.h>
#include <map>
#include <set>
#include <string>

#include "engine.h"
#include "gamestate.h"
#include "logline.h"
#include "screensaver.h"
#include "sdlsignals.h"

namespace {

const Uint32 padSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// Events nobody reads: dropped by SDL at once instead of piling up between passes.
const Uint32 unusedEvents[] = {
    SDL_JOYAXISMOTION,        SDL_JOYBALLMOTION,         SDL_JOYBATTERYUPDATED,
    SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
    SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE,
};

struct Pad {
    // A pad SDL knows the layout of is a controller, and is read through its named buttons
    // only: SDL reports each of its presses twice, as a controller and as a raw joystick.
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // any other pad: raw buttons and hats
    std::map<Uint8, Uint8> hats;       // hat number to the directions last held
};

bool started = false;
std::map<SDL_JoystickID, Pad> pads;
std::set<SDL_JoystickID> unopenable;  // warned about once; plugged in again it gets a new id

// SDL numbers pads by position, which shifts as pads come and go; a scan finds every new one.
void openNewPads()
{
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || pads.count(id) || unopenable.count(id))
            continue;
        Pad pad;
        if (SDL_IsGameController(index))
            pad.controller = SDL_GameControllerOpen(index);
        else
            pad.joystick = SDL_JoystickOpen(index);
        if (!pad.controller && !pad.joystick) {
            unopenable.insert(id);
            logLine("Warning: the pad \"%s\" could not be opened (%s).\n",
                    oneLine(SDL_JoystickNameForIndex(index)).c_str(),
                    oneLine(SDL_GetError()).c_str());
            continue;
        }
        pads[id] = pad;
    }
}

void closePad(Pad& pad)
{
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    if (pad.joystick)
        SDL_JoystickClose(pad.joystick);
}

Pad* findPad(SDL_JoystickID id, bool controller)
{
    auto found = pads.find(id);
    if (found == pads.end() || (found->second.controller != nullptr) != controller)
        return nullptr;
    return &found->second;
}

void press()
{
    gameInput();
    if (gameState() == GameState::Playing)
        resetScreenSaver();
}

enum class PadInput { Ignored, Press, Quit };

PadInput inputOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
        if (!findPad(event.cbutton.which, true))
            return PadInput::Ignored;
        return event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ? PadInput::Quit
                                                                  : PadInput::Press;
    case SDL_JOYBUTTONDOWN:
        return findPad(event.jbutton.which, false) ? PadInput::Press : PadInput::Ignored;
    case SDL_JOYHATMOTION: {
        Pad* pad = findPad(event.jhat.which, false);
        if (!pad)
            return PadInput::Ignored;
        // a direction that was not held before is a press; letting go or rolling back is not
        Uint8 before = pad->hats[event.jhat.hat];
        pad->hats[event.jhat.hat] = event.jhat.value;
        return (event.jhat.value & ~before) ? PadInput::Press : PadInput::Ignored;
    }
    default:
        return PadInput::Ignored;
    }
}

}  // namespace

void openPads()
{
    if (started)
        return;
    keepSignalsFromSdl();
    if (SDL_InitSubSystem(padSubsystems) != 0) {
        logLine("Warning: gamepads and joysticks cannot be used (%s).\n",
                oneLine(SDL_GetError()).c_str());
        return;
    }
    started = true;
    for (Uint32 type : unusedEvents)
        SDL_EventState(type, SDL_IGNORE);
    openNewPads();
}

void pollPads()
{
    if (!started)
        return;
    // keys reach the game only while its window has the focus; pads likewise
    bool active = engine.device && engine.device->isWindowActive();
    bool quitting = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            openNewPads();
            continue;
        case SDL_JOYDEVICEREMOVED: {
            auto found = pads.find(event.jdevice.which);
            if (found != pads.end()) {
                closePad(found->second);
                pads.erase(found);
            }
            continue;
        }
        default:
            break;
        }
        PadInput input = inputOf(event);  // read even while inactive: it keeps the hats' state
        if (!active || quitting || input == PadInput::Ignored)
            continue;
        if (input == PadInput::Quit) {
            quitGame();
            quitting = true;  // as after Escape, nothing more reaches the game
        } else {
            press();
        }
    }
}

int openPadCount()
{
    return static_cast<int>(pads.size());
}

void closePads()
{
    if (!started)
        return;
    for (auto& entry : pads)
        closePad(entry.second);
    pads.clear();
    unopenable.clear();
    SDL_QuitSubSystem(padSubsystems);
    started = false;
}
