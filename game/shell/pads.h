#pragma once

// Gamepads and joysticks, through SDL2. Every pad that is plugged in, at start or later, is
// open; a button or D-pad press on any of them is the same game input as a key press, and a game
// controller's Back quits like Escape. Analog sticks and triggers are not input.
// On failure the game plays on with keys and mouse: when SDL's joystick support cannot start,
// openPads writes one warning line and the other calls do nothing; a pad that cannot be opened
// gets one warning line and is left alone.
// The open pads live from openPads to closePads; closePads is their reset (tests call it
// between cases, as the game does at its end).

// Starts SDL's joystick and game-controller subsystems and opens the pads already there.
void openPads();

// Once per loop pass, right after the window's messages and before a step: opens the pads
// plugged in and closes the ones pulled out since the last call, and hands each press to the
// game while its window is active, in the order they came. A press during a run also resets
// the X screen saver, which never sees pad input itself.
void pollPads();

// How many pads are open now.
int openPadCount();

// Closes every pad and the subsystems; openPads may start them again.
void closePads();
