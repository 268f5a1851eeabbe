#pragma once
#include <cstdint>
#include <string>

// The renderers the launcher offers, in the order of its list. Direct3D 8 stays for the files'
// sake: the game draws it with OpenGL here.
enum class Renderer { direct3d8, openGl, software };

struct Settings {
    Renderer renderer = Renderer::direct3d8;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool full = false;
};

inline constexpr const char* settingsSection = "screen";

// launcher.ini's keys in section "screen" and what a missing one reads as: the one table the
// game's reader and the launcher's writer share. The launcher writes them in this order.
struct SettingKey {
    const char* name;
    const char* fallback;
};
inline constexpr SettingKey driverKey{"driver", "direct3d8"};  // the launcher's first entry
inline constexpr SettingKey widthKey{"width", "1024"};
inline constexpr SettingKey heightKey{"height", "768"};
inline constexpr SettingKey bitsKey{"bits", "16"};
inline constexpr SettingKey fullKey{"full", "1"};  // any number but 0 is full screen

// The renderer a "driver" value names: "direct3d8", "opengl" or "software", exactly so; any
// other value is the software renderer. And the value that names a renderer.
Renderer rendererNamed(const std::string& value);
const char* rendererValue(Renderer renderer);

// full=0 is a window, any other number full screen; and the value written for each.
bool fullScreenValue(const std::string& value);
const char* fullScreenText(bool full);

// Full path of launcher.ini in the working directory, or "" after handing the path error to the
// handler below.
std::string settingsPath();
void readSettings(Settings& settings);

// Where the path error goes. Both programs set the message box (showErrorBox) before they first
// ask for the path, so reading the settings itself needs no GTK. Until a handler is set, or after
// nullptr, the error is dropped.
using SettingsErrorHandler = void (*)(const std::string& text);
void setSettingsErrorHandler(SettingsErrorHandler handler);
