#pragma once
#include <string>
#include <vector>

// When to read the pads, from GLib's default main loop (GTK's), without waking while nothing
// happens: an open pad's device node wakes the loop when the pad has something new, and the
// device folder when a pad may have come or gone; after that the pads are read a few times a
// second for a while, as the system may take that long to set a new pad up. A pad that has no
// node, or whose node cannot be opened, is read at the frame rate. Input that comes without rest
// is read at most once per rest period. A device folder that is not there yet is waited for. On
// failure nothing is lost but idleness: a folder that cannot be watched (nor its parent) means a
// read every few seconds instead.
// The wake lives from startPadWake to stopPadWake.

// Starts waking, read() at once and then whenever the pads may have something to say.
// folder is where pads appear (/dev/input).
void startPadWake(void (*read)(), const char* folder);

// The nodes to watch from now on, and how many pads have none (read at the frame rate).
void watchPadNodes(const std::vector<std::string>& paths, int unwatched);

// Stops waking and closes what it watched; may be called from within read().
void stopPadWake();

// Timings, in milliseconds.
inline constexpr int padFrameMs = 16;            // a pad with no node: read about 60 times a second
inline constexpr int padRestMs = 8;              // input without rest: read at most this often
inline constexpr int padSettleMs = 3000;         // after a change in the device folder ...
inline constexpr int padSettleReadMs = 100;      // ... the pads are read this often
inline constexpr int padFolderRescanMs = 3000;   // no folder to watch: read this often
