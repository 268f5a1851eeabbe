/*
 * Builds Irrlicht input events the way the engine hands them to the game's receiver: each starts
 * zero-initialised, and only the fields for its kind are set.
 */
#include "events.h"

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressedDown)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressedDown;
    // No typed character comes with the key, only its code.
    event.KeyInput.Char = 0;
    return event;
}

irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = 10;
    event.MouseInput.Y = 10;
    return event;
}
