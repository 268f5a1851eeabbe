#include "highscore.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "highscorehooks.h"
#include "logline.h"
#include "replacefile.h"

namespace {

const char* const scoreFile = "score.dat";

// The save running behind the passes, from startHighScoreSave until it is joined.
pthread_t saver;
bool saverRunning = false;
std::atomic<bool> saverDone{true};
int32_t scoreToSave = 0;

void* saveInBackground(void*)
{
    writeHighScore(scoreToSave);
    saverDone = true;
    return nullptr;
}

}  // namespace

ScoreWriter scoreWriter = replaceFile;

int32_t readHighScore()
{
    // O_NONBLOCK: a FIFO of that name must not stop the game; it reads as empty
    int fd = open(scoreFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    unsigned char bytes[4];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n <= 0)
            break;  // end of file, or not a readable file (a directory)
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got < sizeof bytes)
        return 0;  // a short file holds no score
    uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

void writeHighScore(int32_t score)
{
    // Replaced whole, so a crash or a full disk never leaves a truncated score; a read-only
    // score.dat stays as the player protected it.
    uint32_t value = static_cast<uint32_t>(score);
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    if (!scoreWriter(scoreFile, std::string(bytes, sizeof bytes))) {
        logLine("Warning: error saving high score.\n");  // the log must hold it even if the game dies next
    }
}

void startHighScoreSave(int32_t score)
{
    finishHighScoreSave();
    scoreToSave = score;
    saverDone = false;
    if (pthread_create(&saver, nullptr, saveInBackground, nullptr) == 0) {
        saverRunning = true;
        return;
    }
    // no thread to be had: saved here, as it always could be
    writeHighScore(score);
    saverDone = true;
}

bool highScoreSaving()
{
    if (saverRunning && saverDone)
        finishHighScoreSave();
    return saverRunning;
}

void finishHighScoreSave()
{
    if (!saverRunning)
        return;
    pthread_join(saver, nullptr);
    saverRunning = false;
}
