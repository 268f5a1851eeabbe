#pragma once
// A private X server (Xvfb, 800x600 at depth 24) for the tests that need a real one: started with
// -displayfd, so it picks a free display, and made DISPLAY while the object lives; the DISPLAY
// before comes back and the server is stopped at the end. `name` stays empty when the server did
// not start.
#include <string>
#include <sys/types.h>

class PrivateX {
public:
    PrivateX();
    ~PrivateX();
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    std::string name;  // ":<number>"

private:
    pid_t pid = -1;
    std::string previousDisplay;
};

// Mesa leaves two small blocks behind when the last GL context unloads its driver, and the leak
// check cannot name an unloaded module (see tests/lsan.supp); kept loaded, they stay reachable.
// Call it while an OpenGL device lives.
void keepGlDriverLoaded();
