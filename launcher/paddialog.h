#pragma once
#include <gtk/gtk.h>

#include "padnav.h"

// The glue between the pads and the launcher dialog: while the dialog has the focus, each pad key
// does what padAction says to the dialog's widgets, with the focus ring shown. Once the dialog
// has ended, a message box of the launcher's that has the focus (the game could not be started)
// is closed by the keys that padClosesMessage names. Keys that come while another window has the
// focus are dropped.
// Without pad support (see padnav.h) the dialog is as it was.

struct PadDialogControls {
    GtkWindow* window;
    GtkWidget* exitButton;
    GtkWidget* playButton;
    GtkWidget* focusable[5];  // every control that takes the focus, lists, box and buttons
};

// Opens the pads and starts reading them from GTK's main loop.
void startDialogPads(const PadDialogControls& controls);

// Reads the pads now, as their wake-up would: whatever moves one of SDL's virtual pads calls it.
void readDialogPads();

// Does what one key does to the dialog.
void padDialogKey(PadKey key);

// Stops reading and closes the pads.
void stopDialogPads();
