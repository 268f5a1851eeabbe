/*
 * A fake sound engine that turns each play2D, stop and drop into a line of text in calls and
 * counts live handles. play2D hands out a RecordedSound pointing back at its engine, but only when
 * tracking is asked for and the file is not the unplayable one. Dropping a handle logs it, lowers
 * liveHandles and deletes it, so the handle must not be touched after drop.
 */
#pragma once
// A sound layer that records the music module's calls as text.
#include <string>
#include <vector>

#include "sound.h"

struct RecordingSoundEngine : SoundEngine {
    struct RecordedSound : Sound {
        RecordedSound(RecordingSoundEngine* owner, std::string file) : owner(owner), file(file) {}
        void stop() override { owner->calls.push_back("stop " + file); }
        void drop() override
        {
            owner->calls.push_back("drop " + file);
            --owner->liveHandles;
            delete this;
        }
        RecordingSoundEngine* owner;
        std::string file;
    };

    Sound* play2D(const char* file, bool looped, bool startPaused, bool track, int mode) override
    {
        calls.push_back(std::string("play ") + file + (looped ? " looped" : "") +
                        (startPaused ? " paused" : "") + (track ? " tracked" : "") + " mode " +
                        std::to_string(mode));
        // The play line is recorded before this check, so a refused file still shows up in calls.
        if (!track || unplayable == file)
            return nullptr;
        ++liveHandles;
        return new RecordedSound(this, file);
    }
    void drop() override { calls.push_back("drop engine"); }

    std::vector<std::string> calls;
    std::string unplayable;  // a file this engine cannot play
    int liveHandles = 0;
};
