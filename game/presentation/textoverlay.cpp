/*
 * Keeps the list of managed overlay texts and lays out every GUI text the game draws. staticText
 * makes a bare element that the caller keeps and removes. centeredText makes an element and enters
 * it in the list under a fresh serial; blinkText and shoutText then find that entry again to set
 * its blinking and its lifetime. updateTexts runs once per step with the step's seconds: it ages
 * every entry, erases those past their lifetime and toggles the blinking ones. Every text gets its
 * font through overlayFont, which asks textscale for the file at the picture's scale and refuses
 * damaged files.
 */
#include "textoverlay.h"

#include <cstdio>

#include "engine.h"
#include "logline.h"
#include "mediacheck.h"
#include "overlayhooks.h"
#include "textscale.h"

using namespace irr;

namespace {

std::vector<OverlayText> entries;  // creation order

const video::SColor textColor(255, 255, 77, 0);
const double blinkPeriod = 0.5;    // seconds between toggles
const double shoutLifetime = 2.0;  // seconds

TextHandle lastHandle = noText;  // serials only grow, so a removed entry's handle stays stale

gui::IGUIStaticText* addText(const wchar_t* text, const core::recti& box, gui::IGUIFont* font)
{
    gui::IGUIStaticText* element =
        engine.gui->addStaticText(text, box, false, false, nullptr, -1, false);
    element->setOverrideFont(font);
    element->setOverrideColor(textColor);
    return element;
}

// Removes the entry at index from the GUI and the list; later entries move up one place.
void eraseText(size_t index)
{
    if (entries[index].element)
        entries[index].element->remove();
    entries.erase(entries.begin() + index);
}

// A linear search. The pointer holds only until the list next grows or shrinks, because either can
// move entries.
OverlayText* findText(TextHandle handle)
{
    for (OverlayText& entry : entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

// A damaged font file counts as missing: the engine's loader would crash on it.
gui::IGUIFont* intactFont(const char* fontFile)
{
    return fontFileIntact(fontFile) ? engine.gui->getFont(fontFile) : nullptr;
}

// The font drawn for the picture's size; the base one (named by fontFile) when that is missing.
gui::IGUIFont* overlayFont(const char* fontFile)
{
    // Setting warned for a damaged file stops scaledMediaToLoad from logging a second warning for
    // it.
    std::string file = scaledMediaToLoad(fontFile, [](const char* larger, bool& warned) {
        warned = !fontFileIntact(larger);  // the check has logged the damage itself
        return !warned && engine.gui->getFont(larger) != nullptr;
    });
    return intactFont(file.c_str());
}

}  // namespace

// The returned font is dropped. What matters is the GUI's cached copy and textscale's record of
// whether the larger file loaded.
void loadFont(const char* fontFile)
{
    overlayFont(fontFile);
}

gui::IGUIStaticText* staticText(const wchar_t* text, int32_t x, int32_t y, int32_t flag,
                                const char* fontFile)
{
    gui::IGUIFont* font = overlayFont(fontFile);
    if (!font) {
        logLine("Error, could not load font: %s\n", fontFile);
        return nullptr;
    }
    // Worked example: a 201 by 41 text centred on (512, 384) gets a box from (412, 364) to (612,
    // 404). Halving truncates, so an odd size loses a pixel.
    core::dimension2du size = font->getDimension(text);
    int32_t w = static_cast<int32_t>(size.Width);
    int32_t h = static_cast<int32_t>(size.Height);

    core::recti box(0, 0, 0, 0);
    switch (flag) {
    case anchorTopLeft:
        box = core::recti(x, y, x + w, y + h);
        break;
    case anchorLeftMiddle:
        box = core::recti(x, y - h / 2, x + w, y + h / 2);
        break;
    case anchorCentre:
        box = core::recti(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
        break;
    default:
        logLine("Error: staticText: invalid flag (%i)\n", static_cast<int>(flag));
        break;
    }
    // The element is not entered in the list, so updateTexts never touches it and only the caller
    // removes it.
    return addText(text, box, font);
}

TextHandle centeredText(const wchar_t* text, int32_t y, const char* fontFile)
{
    gui::IGUIFont* font = overlayFont(fontFile);
    if (!font) {
        logLine("Error: font not found.\n");
        return noText;
    }
    core::dimension2du size = font->getDimension(text);
    int32_t w = static_cast<int32_t>(size.Width);
    int32_t h = static_cast<int32_t>(size.Height);
    int32_t cx = screenCenterX();

    OverlayText entry;
    entry.element = addText(text, core::recti(cx - w / 2, y - h / 2, cx + w / 2, y + h / 2), font);
    // The serial is incremented before use, so the first handle is 1 and no handle equals noText.
    entry.handle = ++lastHandle;
    entries.push_back(entry);
    return entry.handle;
}

TextHandle blinkText(const wchar_t* text, int32_t y, double lifetime)
{
    TextHandle handle = centeredText(text, y, blinkFontFile);
    // The entry just pushed is looked up again by its handle. With a lifetime of 0, a blinking
    // text stays until it is removed.
    if (OverlayText* entry = handle != noText ? findText(handle) : nullptr) {
        entry->blink = true;
        entry->lifetime = lifetime;
    }
    return handle;
}

void shoutText(const wchar_t* text, int32_t y)
{
    TextHandle handle = centeredText(text, y, shoutFontFile);
    if (OverlayText* entry = handle != noText ? findText(handle) : nullptr)
        entry->lifetime = shoutLifetime;
}

void updateTexts(double dt)
{
    size_t i = 0;
    while (i < entries.size()) {
        OverlayText& entry = entries[i];
        entry.age += dt;
        if (entry.lifetime > 0 && entry.age > entry.lifetime) {
            eraseText(i);  // the next entry now sits at i
            continue;
        }
        // At 60 steps a second, age grows by about 0.0167 per step, so the first toggle comes on
        // the step that passes 0.5 seconds, about the 31st.
        if (entry.blink && entry.age > entry.lastToggle + blinkPeriod) {
            // phases are not caught up: the next one counts from this step
            entry.lastToggle = entry.age;
            entry.element->setVisible(!entry.element->isVisible());
        }
        ++i;
    }
}

// Handles are unique, so the first match is the only one. noText never matches and ends in the
// warning.
void removeText(TextHandle handle)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (handle != noText && entries[i].handle == handle) {
            eraseText(i);
            return;
        }
    }
    logLine("Warning: removeText: text not found.\n");
}

// Only entries with a lifetime are removed; blinking prompts created with lifetime 0 stay.
void removeTimedTexts()
{
    size_t i = 0;
    while (i < entries.size()) {
        if (entries[i].lifetime > 0)
            eraseText(i);
        else
            ++i;
    }
}

// Half the picture size, not the window's: 1024 by 768 gives (512, 384).
int32_t screenCenterX()
{
    return static_cast<int32_t>(engine.pictureSize.Width) / 2;
}

int32_t screenCenterY()
{
    return static_cast<int32_t>(engine.pictureSize.Height) / 2;
}

const std::vector<OverlayText>& overlayTexts()
{
    return entries;
}

std::vector<OverlayText>& overlayTextsForTests()
{
    return entries;
}

// lastHandle is kept, so handles given out before the reset stay stale rather than naming new
// entries.
void resetTextOverlay()
{
    entries.clear();
    resetTextScale();
}
