#include "displaymode.h"

#include "xrandrmodes.h"
#include "textconv.h"

std::vector<DisplayMode> displayModes;

namespace {

const int32_t fewestBits = 16;  // bits per pixel a mode needs to be offered
// The largest mode preselected when the settings name none that is listed, in pixels.
const int32_t defaultWidthMax = 1024;
const int32_t defaultHeightMax = 768;

}  // namespace

void enumerateDisplayModes()
{
    for (const ReportedMode& mode : reportDisplayModes())
        addReportedMode(mode.bits, mode.width, mode.height);
}

void addReportedMode(uint32_t bits, int32_t width, int32_t height)
{
    if (bits < uint32_t(fewestBits))
        return;
    // refresh rates are not offered, so their variants collapse into the first one
    if (isModeListed(width, height, int32_t(bits)))
        return;
    const std::string label =
        intToString(width) + "x" + intToString(height) + "x" + intToString(int32_t(bits));
    displayModes.push_back({width, height, int32_t(bits), label});
}

bool isModeListed(int32_t width, int32_t height, int32_t bits)
{
    for (const DisplayMode& mode : displayModes) {
        if (mode.width == width && mode.height == height && mode.bits == bits)
            return true;
    }
    return false;
}

int defaultModeIndex()
{
    // the first mode starts as candidate even when it is larger than the largest default
    int candidate = 0;
    for (int i = 0; i < int(displayModes.size()); ++i) {
        const DisplayMode& mode = displayModes[size_t(i)];
        if (mode.width > defaultWidthMax || mode.height > defaultHeightMax ||
            mode.bits < fewestBits)
            continue;
        const DisplayMode& best = displayModes[size_t(candidate)];
        if (mode.width >= best.width && mode.height >= best.height && mode.bits >= best.bits)
            candidate = i;
    }
    return candidate;
}

int findModeIndex(int32_t width, int32_t height, int32_t bits)
{
    for (int i = 0; i < int(displayModes.size()); ++i) {
        const DisplayMode& mode = displayModes[size_t(i)];
        if (mode.width == width && mode.height == height && mode.bits == bits)
            return i;
    }
    return defaultModeIndex();
}
