#pragma once
#include <string>

// The picture scales above the base, in tenths, that the fonts and the carrot icon are also drawn
// at; their files carry the tenths after the base name (blinkfont15.xml, carrot30.png).
inline constexpr int largerScaleTenths[] = {15, 20, 25, 30};

// Each writes its files into `dir` and returns false when one cannot be written. Some name the
// file that failed; mediagen itself always names the part.
bool writePlatforms(const std::string& dir);
bool writeCarrot(const std::string& dir);
bool writeRabbits(const std::string& dir);
bool writeSprites(const std::string& dir);
bool writeFonts(const std::string& dir);
bool writeSounds(const std::string& dir);
bool writeMusic(const std::string& dir);
