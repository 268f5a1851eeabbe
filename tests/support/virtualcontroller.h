#pragma once
// A game controller on SDL's virtual joystick driver, plugged in while the object lives. SDL gives
// virtual pads its automatic mapping: button n is SDL_GameControllerButton n, axis n is
// SDL_GameControllerAxis n. SDL's joystick subsystem is held from the constructor to the
// destructor, with SDL's signal handlers off. A pad SDL would not attach leaves ok() false and
// SDL_GetError() saying why; its moves then do nothing.
#include <SDL.h>

#include "sdlsignals.h"

class VirtualController {
public:
    explicit VirtualController(const char* name = "virtual controller")
    {
        keepSignalsFromSdl();
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return;
        id = SDL_JoystickGetDeviceInstanceID(index);
        handle = SDL_JoystickOpen(index);  // SDL takes a virtual pad's moves through a handle
    }
    ~VirtualController()
    {
        unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    bool ok() const { return handle != nullptr; }
    void button(int which, bool down) { SDL_JoystickSetVirtualButton(handle, which, down); }
    void axis(int which, Sint16 value) { SDL_JoystickSetVirtualAxis(handle, which, value); }

    // Pulled out; the object stays, doing nothing.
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
