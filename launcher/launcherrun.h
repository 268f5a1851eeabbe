#pragma once

// The launcher from its start to its end: the settings path, the screen modes, then the dialog,
// or the message that there is no display to choose from. Every failure is shown to the player;
// nothing is returned.
void runLauncher();
