#pragma once
// Holds every save of score.dat made while it lives until release() (or its end, or 10 s), so
// a test sees what the game does while a slow disk writes; then the save goes to the real writer.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "highscore.h"
#include "highscorehooks.h"
#include "replacefile.h"

class HeldScoreWriter {
public:
    HeldScoreWriter() : previous(scoreWriter)
    {
        held = true;
        scoreWriter = write;
    }
    ~HeldScoreWriter()
    {
        release();
        finishHighScoreSave();  // before the writer it may still call is put back
        scoreWriter = previous;
    }
    static void release() { held = false; }

private:
    static bool write(const std::string& path, const std::string& content)
    {
        // a game that saved within its pass would wait here for ever: give up after a while
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return replaceFile(path, content);
    }
    static inline std::atomic<bool> held{false};
    ScoreWriter previous;
};
