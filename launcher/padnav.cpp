#include "padnav.h"

#include <SDL.h>
#include <cstdlib>
#include <map>
#include <set>

#include "logline.h"
#include "sdlsignals.h"

namespace {

// A stick counts as pushed half way out, and as let go again only back inside a quarter: the gap
// keeps a stick wobbling around one level from giving key after key.
const int stickPushLevel = 16384;
const int stickLetGoLevel = 8192;

// Events the dialog has no use for, dropped at once instead of queued. The raw joystick buttons,
// hats and axes stay on: SDL makes the controllers' events from them.
const Uint32 unusedEvents[] = {
    SDL_JOYBALLMOTION,          SDL_JOYBATTERYUPDATED,      SDL_CONTROLLERBUTTONUP,
    SDL_CONTROLLERDEVICEREMAPPED, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
    SDL_CONTROLLERTOUCHPADUP,   SDL_CONTROLLERSENSORUPDATE,
};

struct Pad {
    SDL_GameController* controller = nullptr;
    bool isVirtual = false;
    int stickX = 0;  // -1, 0 or 1: the direction the left stick is held in, across
    int stickY = 0;  // and up (-1) or down (1)
};

bool started = false;
std::map<SDL_JoystickID, Pad> pads;
std::set<SDL_JoystickID> unopenable;  // warned about once; plugged in again it gets a new id

// SDL numbers pads by position, which shifts as pads come and go; a scan finds every new one.
void openNewPads()
{
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || pads.count(id) || unopenable.count(id) || !SDL_IsGameController(index))
            continue;
        Pad pad;
        pad.isVirtual = SDL_JoystickIsVirtual(index);
        pad.controller = SDL_GameControllerOpen(index);
        if (!pad.controller) {
            unopenable.insert(id);
            logLine("Warning: the pad \"%s\" could not be opened (%s).\n",
                    oneLine(SDL_GameControllerNameForIndex(index)).c_str(),
                    oneLine(SDL_GetError()).c_str());
            continue;
        }
        pads[id] = pad;
    }
}

void closePad(SDL_JoystickID id)
{
    auto found = pads.find(id);
    if (found == pads.end())
        return;
    SDL_GameControllerClose(found->second.controller);
    pads.erase(found);
}

// Where a stick is held along one axis after it reported value, given where it was held.
int stickDirection(int held, int value)
{
    if (value <= -stickPushLevel || (held < 0 && value < -stickLetGoLevel))
        return -1;
    if (value >= stickPushLevel || (held > 0 && value > stickLetGoLevel))
        return 1;
    return 0;
}

// A key when the stick has newly been pushed one way (also straight across from the other way).
void moveStick(int& held, int value, PadKey negative, PadKey positive, std::vector<PadKey>& keys)
{
    const int now = stickDirection(held, value);
    if (now != 0 && now != held)
        keys.push_back(now < 0 ? negative : positive);
    held = now;
}

void buttonKey(Uint8 button, std::vector<PadKey>& keys)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: keys.push_back(PadKey::up); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: keys.push_back(PadKey::down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: keys.push_back(PadKey::left); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: keys.push_back(PadKey::right); break;
    case SDL_CONTROLLER_BUTTON_A: keys.push_back(PadKey::accept); break;
    case SDL_CONTROLLER_BUTTON_B: keys.push_back(PadKey::cancel); break;
    case SDL_CONTROLLER_BUTTON_BACK: keys.push_back(PadKey::back); break;
    case SDL_CONTROLLER_BUTTON_START: keys.push_back(PadKey::start); break;
    default: break;  // the other buttons have no place in the dialog
    }
}

}  // namespace

bool openPadNav()
{
    if (started)
        return true;
    keepSignalsFromSdl();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logLine("Warning: gamepads cannot be used in the launcher (%s).\n",
                oneLine(SDL_GetError()).c_str());
        return false;
    }
    started = true;
    for (Uint32 type : unusedEvents)
        SDL_EventState(type, SDL_IGNORE);
    openNewPads();
    return true;
}

void readPadKeys(std::vector<PadKey>& keys)
{
    if (!started)
        return;
    // one pump for the lot: SDL_PollEvent would read the devices again for every event
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            openNewPads();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (pads.count(event.cbutton.which))
                buttonKey(event.cbutton.button, keys);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto found = pads.find(event.caxis.which);
            if (found == pads.end())
                break;
            Pad& pad = found->second;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                moveStick(pad.stickX, event.caxis.value, PadKey::left, PadKey::right, keys);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                moveStick(pad.stickY, event.caxis.value, PadKey::up, PadKey::down, keys);
            break;
        }
        default:
            break;
        }
    }
}

int openPadNavCount()
{
    return static_cast<int>(pads.size());
}

PadNodes padNodes()
{
    PadNodes nodes;
    for (const auto& entry : pads) {
        const char* path = SDL_GameControllerPath(entry.second.controller);
        if (path && *path)
            nodes.paths.push_back(path);
        else if (!entry.second.isVirtual)
            ++nodes.unwatched;
    }
    return nodes;
}

void closePadNav()
{
    if (!started)
        return;
    while (!pads.empty())
        closePad(pads.begin()->first);
    unopenable.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

PadAction padAction(PadKey key, bool popupOpen, FocusKind focus)
{
    if (popupOpen) {
        switch (key) {
        case PadKey::up: return PadAction::popupUp;
        case PadKey::down: return PadAction::popupDown;
        case PadKey::accept: return PadAction::popupChoose;
        // Back is a way out too, but only out of the pop-up: the dialog stays
        case PadKey::cancel:
        case PadKey::back: return PadAction::popupClose;
        default: return PadAction::none;
        }
    }
    switch (key) {
    case PadKey::up: return PadAction::focusUp;
    case PadKey::down: return PadAction::focusDown;
    case PadKey::left: return focus == FocusKind::list ? PadAction::previousEntry : PadAction::none;
    case PadKey::right: return focus == FocusKind::list ? PadAction::nextEntry : PadAction::none;
    case PadKey::accept:
        switch (focus) {
        case FocusKind::button:
        case FocusKind::checkBox: return PadAction::click;
        case FocusKind::list: return PadAction::openList;
        case FocusKind::none: return PadAction::none;
        }
        return PadAction::none;
    case PadKey::cancel:
    case PadKey::back: return PadAction::exitDialog;
    case PadKey::start: return PadAction::play;
    }
    return PadAction::none;
}

bool padClosesMessage(PadKey key)
{
    return key == PadKey::accept || key == PadKey::cancel || key == PadKey::back ||
           key == PadKey::start;
}

int focusNeighbour(const std::vector<ControlBox>& boxes, int current, int step)
{
    if (step == 0 || boxes.empty())
        return current;
    const bool hasCurrent = current >= 0 && current < int(boxes.size());
    // middles doubled, so they stay whole numbers
    auto middleX = [&](int i) { return 2 * boxes[size_t(i)].x + boxes[size_t(i)].width; };
    auto middleY = [&](int i) { return 2 * boxes[size_t(i)].y + boxes[size_t(i)].height; };
    int best = -1;
    long bestDown = 0, bestAcross = 0;
    for (int i = 0; i < int(boxes.size()); ++i) {
        if (i == current)
            continue;
        long down, across;
        if (hasCurrent) {
            down = long(middleY(i)) - middleY(current);
            across = std::labs(long(middleX(i)) - middleX(current));
            if ((step < 0 && down >= 0) || (step > 0 && down <= 0))
                continue;
            down = std::labs(down);
        } else {
            // from nowhere: the far end, the lowest going up and the highest going down
            down = step < 0 ? -long(middleY(i)) : long(middleY(i));
            across = 0;
        }
        if (best < 0 || down < bestDown || (down == bestDown && across < bestAcross)) {
            best = i;
            bestDown = down;
            bestAcross = across;
        }
    }
    return best < 0 ? current : best;
}
