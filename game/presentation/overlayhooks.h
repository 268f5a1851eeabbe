#pragma once
// Write access to the overlay's entries for tests: they set up a case (a lifetime changed after
// creation) without waiting for it. No game code calls this.
#include <vector>

#include "textoverlay.h"

std::vector<OverlayText>& overlayTextsForTests();
