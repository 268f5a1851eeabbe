#pragma once
#include <string>

// One line of the log (standard output, which start-up points at log.txt), written through at
// once: the log must hold it even if the program dies next, and tests read it while the game
// runs. The format is printf's; a failed write is not reported.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text from outside (a device's name, a library's error) made fit for one log line: control
// characters become '?', and none gives "".
std::string oneLine(const char* text);
