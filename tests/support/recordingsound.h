#pragma once
// The sound layer of the tests: it plays nothing and records every call, with what the game
// looked like at that moment, so a test can check what was played and in which order.
#include <cstddef>
#include <string>
#include <vector>

#include "gamestate.h"
#include "sound.h"

class RecordingSound : public SoundEngine {
public:
    struct Call {
        std::string what;  // "play <file>", "stop <file>", "drop <file>", "drop engine"
        GameState gameState;
        bool runnerExists;
        size_t overlayCount;
        int carrotCount;
        size_t guiCount;        // elements directly under the GUI root
        std::string logSoFar;   // standard output up to this call, while a LogCapture runs
        int deviceReferences;   // of engine.device, 0 once it is gone
        std::string arguments;  // a play's: "looped", "paused", "tracked" as given, and the mode
        bool timerStopped;
    };
    // The play calls with their arguments.
    struct Played {
        std::string file;
        bool looped, paused, track;
        int mode;
    };
    std::vector<Call> calls;
    std::vector<Played> played;
    int liveHandles = 0;
    std::string unplayable;  // a file this layer cannot play: no handle comes back

    Sound* play2D(const char* file, bool looped, bool startPaused, bool track, int mode) override;
    void drop() override { record("drop engine"); }
    // recorded as "preload <file>" / "preload music <file>", with the timer's state
    bool preload(const char* file, bool music) override;
    void setPaused(bool paused) override { record(paused ? "pause" : "resume"); }
    std::vector<std::string> names() const;  // each call's what
    std::vector<std::string> files() const;  // each played file
    // each call's what with a play's arguments: "play media/main_loop.ogg looped tracked mode 2"
    std::vector<std::string> described() const;
    void record(const std::string& what);
};
