/*
 * Implements a fake sound engine that records each call with a snapshot of the game at that
 * moment: the state, the runner node, overlay and carrot counts, GUI children, the log so far,
 * device references and the timer. play2D gives a RecordingHandle only to tracked sounds not named
 * in unplayable. Each handle reports stop and drop to its owner and stays counted in liveHandles
 * until dropped.
 */
#include "recordingsound.h"

#include "carrots.h"
#include "engine.h"
#include "logcapture.h"
#include "runner.h"
#include "textoverlay.h"

namespace {

class RecordingHandle : public Sound {
public:
    // The handle keeps a raw pointer to its owner, so the owner must outlive every handle that is
    // not yet dropped.
    RecordingHandle(RecordingSound* owner, std::string file) : owner(owner), file(file) {}
    void stop() override { owner->record("stop " + file); }
    void drop() override
    {
        owner->record("drop " + file);
        --owner->liveHandles;
        // The handle owns itself; once dropped it must not be touched again.
        delete this;
    }

private:
    RecordingSound* owner;
    std::string file;
};

}  // namespace

void RecordingSound::record(const std::string& what)
{
    // the engine handles are gone once shutdown has dropped the device
    calls.push_back({what, gameState(), runnerState().runnerNode != nullptr, overlayTexts().size(),
                     carrotCount(),
                     engine.gui ? engine.gui->getRootGUIElement()->getChildren().size() : 0,
                     LogCapture::active ? LogCapture::active->text() : std::string(),
                     engine.device ? engine.device->getReferenceCount() : 0, std::string(),
                     engine.timer && engine.timer->isStopped()});
}

Sound* RecordingSound::play2D(const char* file, bool looped, bool startPaused, bool track, int mode)
{
    record(std::string("play ") + file);
    calls.back().arguments = std::string(looped ? "looped " : "") + (startPaused ? "paused " : "") +
                             (track ? "tracked " : "") + "mode " + std::to_string(mode);
    played.push_back({file, looped, startPaused, track, mode});
    // Returns null without raising liveHandles for an untracked sound or the unplayable file, so
    // tests see how the game copes with having no handle.
    if (!track || unplayable == file)
        return nullptr;
    ++liveHandles;
    return new RecordingHandle(this, file);
}

bool RecordingSound::preload(const char* file, bool music)
{
    record(std::string(music ? "preload music " : "preload ") + file);
    return true;
}

std::vector<std::string> RecordingSound::names() const
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.what);
    return result;
}

std::vector<std::string> RecordingSound::files() const
{
    std::vector<std::string> result;
    for (const Played& p : played)
        result.push_back(p.file);
    return result;
}

// Adds a call's arguments when it has any, e.g. "play a.ogg tracked mode 2"; other calls appear as
// just their name.
std::vector<std::string> RecordingSound::described() const
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.arguments.empty() ? call.what : call.what + " " + call.arguments);
    return result;
}
