#pragma once
// Write access to the gameplay modules' state for tests and the step benchmark: they set up a
// case (a due time, a held stream, a score, a runner past its start) without playing up to it.
// Only the modules that own the state define these; no game code calls them.
#include <cstdint>

#include "platforms.h"
#include "runner.h"

Runner& runnerForTests();
PlatformStream& platformStreamForTests();
void setCarrotCountForTests(int32_t count);
