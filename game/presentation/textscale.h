#pragma once
// The texts' scale: how much larger the texts, the carrot counter and its icon are drawn on a
// tall picture, and the media drawn for that size. (The picture itself, its size and the way it
// reaches the window, is picture.h's.) A larger file that does not load gives way to the base one, with
// one warning in the log per file.
#include <cstdint>
#include <functional>
#include <irrlicht.h>
#include <string>

// The scale in tenths for a picture of this size: its height over 768 lines to the nearest half
// step, a tie going down, from 10 (every picture up to 960 lines) to 30.
int32_t textScaleTenths(const irr::core::dimension2du& picture);

// Pixels laid out for the base size, at the scale of engine.pictureSize, rounded.
int32_t scaledPixels(int32_t pixels);

// The file drawn for the scale of engine.pictureSize, as scaledMediaName (medianames.h) names it;
// at scale 1 the base file itself.
std::string scaledMediaFile(const char* baseFile);

// The file to load for baseFile at the picture's scale: the larger one while `loads` takes it,
// else baseFile. Each larger file is tried once: when it is missing or `loads` refuses it, one
// "Warning" line names it (unless `loads` logged one already and set `warned`) and baseFile is
// used from then on.
std::string scaledMediaToLoad(const char* baseFile,
                              const std::function<bool(const char* file, bool& warned)>& loads);

// Forgets which larger files loaded, for the test reset.
void resetTextScale();
