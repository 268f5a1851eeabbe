#pragma once
#include <string>

#include "medianames.h"

// Where a listed media file goes in the folder mediagen writes into.
inline std::string outputPath(const std::string& dir, const std::string& mediaFile)
{
    return dir + "/" + mediaFileName(mediaFile);
}

// Each writes its files into `dir` and returns false when one cannot be written. Some name the
// file that failed; mediagen itself always names the part.
bool writePlatforms(const std::string& dir);
bool writeCarrot(const std::string& dir);
bool writeRabbits(const std::string& dir);
bool writeSprites(const std::string& dir);
bool writeFonts(const std::string& dir);
bool writeSounds(const std::string& dir);
bool writeMusic(const std::string& dir);
