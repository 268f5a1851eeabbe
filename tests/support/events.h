#pragma once
// Input events as the engine delivers them to the game's receiver.
#include <irrlicht.h>

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressedDown);
irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind);
