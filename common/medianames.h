#pragma once
// Every media file of the game, by the name the game opens it under (relative to its working
// folder). The generator writes exactly these, the build and the install take their file lists
// from here, and the game and the tests load them by these names. Names only: nothing here fails.
// The application icons, media/icon<size>.png, go by the icon theme's sizes and are not listed.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

inline constexpr const char* mediaFolder = "media/";

// The platforms: numbered meshes (plat0.obj, plat1.obj, plat2.obj) sharing one material, which
// names its two textures.
inline constexpr const char* platformMeshPrefix = "media/plat";
inline constexpr const char* platformMeshSuffix = ".obj";
inline constexpr int32_t platformMeshCount = 3;
inline constexpr const char* platformMaterialFile = "media/platform.mtl";
inline constexpr const char* grassTextureFile = "media/platgrass.png";
inline constexpr const char* earthTextureFile = "media/platearth.png";

inline constexpr const char* carrotMeshFile = "media/carrotsmall.obj";
inline constexpr const char* carrotMaterialFile = "media/carrotsmall.mtl";
inline constexpr const char* runnerMeshFile = "media/rabbit.b3d";          // the player
inline constexpr const char* sittingRabbitMeshFile = "media/rabbit2.b3d";  // on some platforms

inline constexpr const char* starTextureFile = "media/star.png";  // the runner's and pickups' stars
inline constexpr const char* carrotIconFile = "media/carrot.png";  // the carrot counter's icon

// The three bitmap fonts, by the file name the GUI environment loads and caches them under.
inline constexpr const char* blinkFontFile = "media/blinkfont.xml";  // prompts, counter, lines
inline constexpr const char* shoutFontFile = "media/shoutfont.xml";  // announcements
inline constexpr const char* bigFontFile = "media/bigfont.xml";      // the end screen's headline

// Effects: a jump and a fall each play one of three numbered calls (la0.wav .. la2.wav,
// die0.wav .. die2.wav).
inline constexpr const char* jumpSoundPrefix = "media/la";
inline constexpr const char* fallSoundPrefix = "media/die";
inline constexpr const char* effectSuffix = ".wav";
inline constexpr int32_t jumpSoundCount = 3;
inline constexpr int32_t fallSoundCount = 3;
inline constexpr const char* speedUpSoundFile = "media/speed.wav";
inline constexpr const char* carrotSoundFile = "media/pop0.wav";     // a small carrot
inline constexpr const char* bigCarrotSoundFile = "media/boom.wav";  // the big one

inline constexpr const char* titleMusicFile = "media/main_loop.ogg";
inline constexpr const char* runMusicFile = "media/ingame_loop.ogg";
inline constexpr const char* endMusicFile = "media/end_loop.ogg";

// The picture scales above the base, in tenths, that the fonts and the carrot icon are also
// drawn at; their files carry the tenths after the base name (blinkfont15.xml, carrot30.png).
inline constexpr int32_t largerScaleTenths[] = {15, 20, 25, 30};

// How many page textures each font takes at the base scale and at each larger one, in the
// order above. A font of one page names it after itself (shoutfont15.png), one of more numbers
// them (shoutfont20_0.png, shoutfont20_1.png). The generator refuses to write other pages.
struct FontPages {
    const char* file;
    int32_t pages[1 + std::size(largerScaleTenths)];
};
inline constexpr FontPages fontPages[] = {
    {blinkFontFile, {1, 1, 1, 1, 1}},
    {shoutFontFile, {1, 1, 2, 2, 3}},
    {bigFontFile, {1, 1, 1, 1, 1}},
};

// The numbered files, 0 up to their count less one: prefix, number, suffix.
std::string platformMeshFile(int32_t number);
std::string jumpSoundFile(int32_t number);
std::string fallSoundFile(int32_t number);
// Every platform mesh, by number.
std::vector<std::string> platformMeshFiles();
// baseFile drawn at tenths/10 of its size: the tenths before the extension
// ("media/blinkfont.xml" 15 gives "media/blinkfont15.xml"); at 10 baseFile itself.
std::string scaledMediaName(const std::string& baseFile, int32_t tenths);
// The page textures of a font at a scale, as fontPages counts them; none for a font or scale
// not there.
std::vector<std::string> fontPageFiles(const std::string& fontFile, int32_t tenths);
// Every effect, the jumps first, then the falls, the speed-up and the two carrots.
std::vector<std::string> soundEffectFiles();
// Every file the generator writes but the application icons.
std::vector<std::string> generatedMediaFiles();
// file without the media folder ("media/plat0.obj" gives "plat0.obj"), as the generator writes
// it into the folder it is given and as one file names another.
std::string mediaFileName(const std::string& file);
