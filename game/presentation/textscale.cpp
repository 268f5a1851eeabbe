/*
 * Picks the text scale from the picture's height and the media files drawn at that scale, and
 * remembers for each larger file whether it loaded. textScaleTenths feeds scaledPixels and
 * scaledMediaFile. scaledMediaToLoad checks triedFiles first, so each larger file is tested and
 * warned about only once until resetTextScale.
 */
#include "textscale.h"

#include <cmath>
#include <map>

#include "engine.h"
#include "logline.h"
#include "medianames.h"

namespace {

const uint32_t baseLines = 768;  // picture height at which everything has its base size
const int32_t smallestHalves = 2;  // scale 1
const int32_t largestHalves = 6;   // scale 3: the largest files drawn

std::map<std::string, bool> triedFiles;  // larger files by name: whether they loaded

}  // namespace

int32_t textScaleTenths(const irr::core::dimension2du& picture)
{
    const uint32_t halfStep = baseLines / 2;
    // rounded to the nearest half step, a tie going down
    int32_t halves = static_cast<int32_t>((picture.Height + halfStep / 2 - 1) / halfStep);
    if (halves < smallestHalves)
        halves = smallestHalves;
    if (halves > largestHalves)
        halves = largestHalves;
    return halves * 5;
}

int32_t scaledPixels(int32_t pixels)
{
    return static_cast<int32_t>(std::lround(pixels * textScaleTenths(engine.pictureSize) / 10.0));
}

std::string scaledMediaFile(const char* baseFile)
{
    return scaledMediaName(baseFile, textScaleTenths(engine.pictureSize));
}

std::string scaledMediaToLoad(const char* baseFile,
                              const std::function<bool(const char* file, bool& warned)>& loads)
{
    std::string larger = scaledMediaFile(baseFile);
    if (larger == baseFile)
        return larger;
    auto tried = triedFiles.find(larger);
    if (tried != triedFiles.end())
        return tried->second ? larger : baseFile;
    bool warned = false;
    // A missing file stops the check before loads runs, so warned stays false and the warning
    // below names that file.
    bool loaded = engine.device->getFileSystem()->existFile(larger.c_str()) && loads(larger.c_str(), warned);
    triedFiles[larger] = loaded;
    if (loaded)
        return larger;
    if (!warned)
        logLine("Warning: could not load %s; using %s.\n", larger.c_str(), baseFile);
    return baseFile;
}

void resetTextScale()
{
    triedFiles.clear();
}
