#include "quitsignals.h"

#include "sdlsignals.h"

#include <csignal>
#include <cstring>

namespace {

volatile std::sig_atomic_t signalled = 0;

const int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteSignal(int)
{
    signalled = 1;
}

}  // namespace

void watchQuitSignals()
{
    keepSignalsFromSdl();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the engine's X calls carry on; the loop looks each pass
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);  // fails only for a signal that does not exist
}

bool quitSignalled()
{
    return signalled != 0;
}

void clearQuitSignalForTests()
{
    signalled = 0;
}
