/*
 * Builds the media file names that medianames.h declares from its prefixes, counts and scale
 * table, as plain strings without touching any file. The numbered helpers go through numberedName.
 * scaledMediaName puts a scale's tenths before the extension, and fontPageFiles uses it to name a
 * font's page pictures at one scale. generatedMediaFiles gathers everything in a fixed order, each
 * base file before its scaled copies.
 */
#include "medianames.h"

#include <cstring>

#include "textconv.h"

std::string platformMeshFile(int32_t number)
{
    return numberedName(platformMeshPrefix, number, platformMeshSuffix);
}

std::string jumpSoundFile(int32_t number)
{
    return numberedName(jumpSoundPrefix, number, effectSuffix);
}

std::string fallSoundFile(int32_t number)
{
    return numberedName(fallSoundPrefix, number, effectSuffix);
}

std::vector<std::string> platformMeshFiles()
{
    std::vector<std::string> files;
    for (int32_t i = 0; i < platformMeshCount; ++i)
        files.push_back(platformMeshFile(i));
    return files;
}

std::string scaledMediaName(const std::string& baseFile, int32_t tenths)
{
    std::string file = baseFile;
    if (tenths == 10)
        return file;
    // A dot counts only in the last path part, so "dir.d/x" gets the tenths at its end;
    // "media/carrot.png" at 30 gives "media/carrot30.png".
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || file.find('/', dot) != std::string::npos)
        dot = file.size();
    return file.insert(dot, intToString(tenths));
}

std::vector<std::string> fontPageFiles(const std::string& fontFile, int32_t tenths)
{
    // scale indexes FontPages::pages: 0 for tenths 10 and i+1 for largerScaleTenths[i], so 20
    // gives 2. A tenths value that is not listed stays -1 and yields no files.
    int32_t scale = -1;
    if (tenths == 10)
        scale = 0;
    for (size_t i = 0; i < std::size(largerScaleTenths); ++i)
        if (largerScaleTenths[i] == tenths)
            scale = static_cast<int32_t>(i + 1);
    std::vector<std::string> files;
    for (const FontPages& font : fontPages) {
        if (scale < 0 || fontFile != font.file)
            continue;
        // the font's own name with the picture's extension
        const std::string scaled = scaledMediaName(fontFile, tenths);
        // The stem drops the extension: "media/shoutfont20.xml" gives "media/shoutfont20", whose
        // two pages become shoutfont20_0.png and shoutfont20_1.png.
        const std::string stem = scaled.substr(0, scaled.rfind('.'));
        const int32_t pages = font.pages[scale];
        for (int32_t page = 0; page < pages; ++page)
            files.push_back(pages == 1 ? stem + ".png" : numberedName(stem + "_", page, ".png"));
    }
    return files;
}

std::vector<std::string> soundEffectFiles()
{
    std::vector<std::string> files;
    for (int32_t i = 0; i < jumpSoundCount; ++i)
        files.push_back(jumpSoundFile(i));
    for (int32_t i = 0; i < fallSoundCount; ++i)
        files.push_back(fallSoundFile(i));
    for (const char* file : {speedUpSoundFile, bigCarrotSoundFile, carrotSoundFile})
        files.push_back(file);
    return files;
}

std::vector<std::string> generatedMediaFiles()
{
    std::vector<std::string> files = platformMeshFiles();
    for (const char* file : {platformMaterialFile, grassTextureFile, earthTextureFile,
                             carrotMeshFile, carrotMaterialFile, runnerMeshFile,
                             sittingRabbitMeshFile, starTextureFile, carrotIconFile})
        files.push_back(file);
    for (int32_t tenths : largerScaleTenths)
        files.push_back(scaledMediaName(carrotIconFile, tenths));
    // Each font file is followed by its own page pictures at the same scale.
    auto addFont = [&files](const char* file, int32_t tenths) {
        files.push_back(scaledMediaName(file, tenths));
        for (const std::string& page : fontPageFiles(file, tenths))
            files.push_back(page);
    };
    for (const FontPages& font : fontPages) {
        addFont(font.file, 10);
        for (int32_t tenths : largerScaleTenths)
            addFont(font.file, tenths);
    }
    for (const std::string& file : soundEffectFiles())
        files.push_back(file);
    for (const char* file : {titleMusicFile, runMusicFile, endMusicFile})
        files.push_back(file);
    return files;
}

std::string mediaFileName(const std::string& file)
{
    const size_t folder = std::strlen(mediaFolder);
    // Only a leading "media/" is cut; any other name comes back whole.
    return file.compare(0, folder, mediaFolder) == 0 ? file.substr(folder) : file;
}
