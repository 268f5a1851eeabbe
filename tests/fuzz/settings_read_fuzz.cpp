// Any bytes as launcher.ini: the reader gives one of the three renderers and never shows the
// path error.
#include <cstdint>
#include <cstdlib>

#include "fuzz_util.h"
#include "settings.h"

namespace {
void noBox(const std::string&) { std::abort(); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setSettingsErrorHandler(noBox);
    writeBytes(fuzzDir() + "/launcher.ini", data, size);
    Settings s;
    readSettings(s);
    if (s.renderer != Renderer::direct3d8 && s.renderer != Renderer::openGl &&
        s.renderer != Renderer::software)
        std::abort();
    return 0;
}
