#pragma once
#include <string>
#include <vector>

// The launcher's pads: SDL's game controllers (as the game opens them, plugged in at start or
// later, any number at once), each press turned into a step through the dialog. No window here:
// the dialog's glue asks padAction what a key does and focusNeighbour where the focus goes.
// On failure the dialog keeps its mouse and keyboard: when SDL's controller support cannot start,
// openPadNav writes one warning line and the other calls do nothing; a pad that cannot be opened
// gets one warning line and is left alone. The open pads live from openPadNav to closePadNav.

// What a pad says, whichever pad and whichever of its controls said it. The D-pad and the left
// stick give the four directions; a held control gives one key, never a repeat.
enum class PadKey { up, down, left, right, accept, cancel, back, start };

// Starts SDL's game-controller subsystem with SDL's signal handlers off, and opens the pads there.
// False when it cannot start.
bool openPadNav();

// Reads what SDL has gathered since the last call: opens the pads plugged in and closes the ones
// pulled out, and appends each key, in the order they came, to keys.
void readPadKeys(std::vector<PadKey>& keys);

// How many pads are open now.
int openPadNavCount();

// The device nodes of the open pads, which say when a pad has something new. A pad SDL names no
// node for is counted in unwatched. SDL's virtual pads are neither: only this process moves
// them, and whatever moves one reads the pads afterwards.
struct PadNodes {
    std::vector<std::string> paths;
    int unwatched = 0;
};
PadNodes padNodes();

// Closes every pad and the subsystem; openPadNav may start it again.
void closePadNav();

// What a key does in the dialog, from what has the focus and whether a list's pop-up is open.
enum class FocusKind { none, button, checkBox, list };
enum class PadAction {
    none,
    focusUp,        // the control above on screen
    focusDown,      // the control below
    previousEntry,  // the focused list's entry before the chosen one, if any
    nextEntry,
    click,          // the focused button or box, as a mouse click would
    openList,       // the focused list's pop-up
    popupUp,        // within the open pop-up
    popupDown,
    popupChoose,    // the pop-up's highlighted entry becomes the list's choice
    popupClose,     // closes the pop-up, the choice unchanged
    exitDialog,     // the "Exit" button
    play,           // the "Play" button
};
PadAction padAction(PadKey key, bool popupOpen, FocusKind focus);

// Whether a key closes a message box that has the focus (its one button, OK): any of the keys
// that confirm or leave, never a direction.
bool padClosesMessage(PadKey key);

// A control's rectangle on screen.
struct ControlBox {
    int x, y, width, height;
};

// The control to move to from boxes[current] one step up (step < 0) or down (step > 0): the one
// whose middle lies nearest above or below the current one's middle, the nearer across where two
// are as near. At the top or the bottom the focus stays: current is returned. With no current
// control (-1), up goes to the lowest control and down to the highest.
int focusNeighbour(const std::vector<ControlBox>& boxes, int current, int step);
