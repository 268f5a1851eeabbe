#pragma once
// The managed texts on screen: announcements, blinking prompts, the end screen's record line.
// Its list lives as long as the program; resetTextOverlay (through resetGameForTests) empties it.
#include <cstdint>
#include <irrlicht.h>
#include <vector>

#include "medianames.h"

// A managed text is named by a serial number that is never reused, so a handle stays valid
// (or plainly stale) while other entries come and go. noText means "no handle".
using TextHandle = uint32_t;
inline constexpr TextHandle noText = 0;

struct OverlayText {
    irr::gui::IGUIStaticText* element = nullptr;
    bool blink = false;
    double lifetime = 0;  // above 0: expires once age exceeds it
    double age = 0;
    double lastToggle = 0;
    TextHandle handle = noText;
};
// The entries in creation order, to read.
const std::vector<OverlayText>& overlayTexts();

// The texts take the three fonts of medianames.h by their base sizes; on a tall picture each
// text takes the font drawn for its scale (textscale.h), the base one if that will not load.

// Where a staticText sits on its point (x, y), in screen pixels.
inline constexpr int32_t anchorTopLeft = 0;     // (x, y) is the top-left corner
inline constexpr int32_t anchorLeftMiddle = 3;  // x the left edge, y the vertical centre
inline constexpr int32_t anchorCentre = 4;      // (x, y) is the centre

// Reads a font, at the picture's scale, into the GUI's cache ahead of its first text; a larger
// font that fails is warned about now, a damaged or missing base font is left for that text to
// report.
void loadFont(const char* fontFile);
// Forgets every entry (their elements go with the GUI environment) and which larger fonts
// loaded. For the test reset.
void resetTextOverlay();
// flag: one of the anchors above; any other logs an error and gives an empty box.
irr::gui::IGUIStaticText* staticText(const wchar_t* text, int32_t x, int32_t y, int32_t flag,
                                     const char* fontFile);
TextHandle centeredText(const wchar_t* text, int32_t y, const char* fontFile);
TextHandle blinkText(const wchar_t* text, int32_t y, double lifetime);
void shoutText(const wchar_t* text, int32_t y);
void updateTexts(double dt);
void removeText(TextHandle handle);
void removeTimedTexts();
int32_t screenCenterX();
int32_t screenCenterY();
