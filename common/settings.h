#pragma once
#include <cstdint>
#include <string>

struct Settings {
    int32_t driver = 0;  // 0 Direct3D 8, 1 OpenGL, 2 software
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t full = 0;
};

inline constexpr const char* settingsSection = "screen";

// launcher.ini's driver values by the settings' driver index: "direct3d8" 0, "opengl" 1,
// "software" 2. Any other value reads as 2; any other index writes "software".
int32_t driverIndex(const std::string& value);
const char* driverValue(int32_t index);

// Full path of launcher.ini in the working directory, or "" after handing the path error to the
// handler below.
std::string settingsPath();
void readSettings(Settings& settings);

// Where the path error goes. Both programs set the message box (showErrorBox) before they first
// ask for the path, so reading the settings itself needs no GTK. Until a handler is set, or after
// nullptr, the error is dropped.
using SettingsErrorHandler = void (*)(const std::string& text);
void setSettingsErrorHandler(SettingsErrorHandler handler);
