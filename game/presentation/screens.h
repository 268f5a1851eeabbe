#pragma once
// The title screen and the end screen: each builds and removes its own texts. Their handles are
// cleared when the screen is removed, and by resetScreens (through resetGameForTests).
// The game state is not theirs: gamestate.cpp sets it before it shows a screen; the end
// screen reads the run's carrot count, so that is reset only once the screen is gone.
#include <irrlicht.h>

#include "textoverlay.h"

// What the screens have up; a removed or failed text is nullptr or noText.
struct EndScreenTexts {
    irr::gui::IGUIStaticText* headline = nullptr;   // "CONGRATULATIONS"
    irr::gui::IGUIStaticText* count = nullptr;      // the run's carrots
    irr::gui::IGUIStaticText* label = nullptr;      // "Carrots"
    TextHandle record = noText;                     // "New High Score!!!", after a record only
    irr::gui::IGUIStaticText* lastScore = nullptr;  // "Last High Score: ..."
};
TextHandle titlePromptText();
const EndScreenTexts& endScreenTexts();

// The prompt, the pose of the camera at the runner's start point, the title music; it also
// installs the game's event receiver and resets the platform stream.
void showTitleScreen();
void removeTitleScreen();

// Clears the run's announcements and carrot HUD, then shows the run's score against the stored
// record, stores a new record and plays the end music. A failure to store the record is logged
// as a warning; the screen shows all the same.
void showEndScreen();
void removeEndScreen();

void resetScreens();
