#pragma once
// The writer behind writeHighScore, for tests that hold a save or make it fail; replaceFile
// unless a test puts another in. No game code changes it.
#include <string>

using ScoreWriter = bool (*)(const std::string& path, const std::string& content);
extern ScoreWriter scoreWriter;
