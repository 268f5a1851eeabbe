/*
 * Prints a GameState by its enumerator name in test messages; any other value prints as
 * "GameState" followed by its number.
 */
#pragma once
// Game states by name in test messages.
#include <ostream>

#include "gamestate.h"

inline std::ostream& operator<<(std::ostream& out, GameState state)
{
    switch (state) {
    case GameState::Title:
        return out << "Title";
    case GameState::Playing:
        return out << "Playing";
    case GameState::EndScreen:
        return out << "EndScreen";
    }
    return out << "GameState " << static_cast<int>(state);
}
