#pragma once
// Window properties of 32-bit items (atoms, cardinals, windows), the one place that sets up
// XGetWindowProperty and XChangeProperty. Xlib hands such items as longs, one each, whatever
// the size of a long; they come back here as the 32 bits that were set. A window that is gone
// reads as one without the property.
#include <X11/Xlib.h>

#include <vector>

// Every item of the property when it has this type and 32-bit items; empty when the window
// lacks it, it has another type or item size, or the window is gone.
std::vector<unsigned long> windowProperty(Display* display, Window window, Atom property,
                                          Atom type);

// Whether the window has the property, of any type.
bool windowHasProperty(Display* display, Window window, Atom property);

// Whether an atom list (type ATOM) holds the atom.
bool windowPropertyHolds(Display* display, Window window, Atom property, Atom atom);

// Replaces the property with these items. Queued: the next flush or round trip sends it.
void setWindowProperty(Display* display, Window window, Atom property, Atom type,
                       const std::vector<unsigned long>& items);
