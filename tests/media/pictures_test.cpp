// Sprites, icons and the bitmap fonts, loaded the way the game and the launcher load them.
#include "loaderdevice.h"
#include "medianames.h"
#include "zarvikidentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace irr;

namespace {

struct Picture {
    video::IImage* image = nullptr;
    explicit Picture(video::IVideoDriver* driver, const char* file) : image(driver->createImageFromFile(file)) {}
    ~Picture()
    {
        if (image)
            image->drop();
    }
    video::SColor at(u32 x, u32 y) const { return image->getPixel(x, y); }
    u32 width() const { return image->getDimension().Width; }
    u32 height() const { return image->getDimension().Height; }
};

TEST(Sprites, starIsBrightOnBlackForAdditiveBlending)
{
    LoaderDevice engine;
    Picture star(engine.video(), starTextureFile);
    ASSERT_NE(star.image, nullptr);
    EXPECT_EQ(star.width(), star.height());
    EXPECT_GE(star.width(), 32u);
    // n is the last pixel index, so the six points below are the four corners and the midpoints of
    // the top and left edges.
    u32 n = star.width() - 1;
    for (auto [x, y] : {std::pair<u32, u32>{0, 0}, {n, 0}, {0, n}, {n, n}, {n / 2, 0}, {0, n / 2}}) {
        video::SColor c = star.at(x, y);
        // Each checked point must be near black, with red, green and blue summing to under 12.
        // Additive blending then leaves the background unchanged there.
        EXPECT_LT(c.getRed() + c.getGreen() + c.getBlue(), 12u) << x << "," << y;
    }
    // The centre pixel must be bright in red and green. Blue is not checked.
    video::SColor centre = star.at(n / 2, n / 2);
    EXPECT_GT(centre.getRed(), 220u);
    EXPECT_GT(centre.getGreen(), 200u);
}

// One alpha icon file and the inclusive range its square side must fall in. The carrot counter
// allows a range; each theme icon must be exactly its listed size.
struct IconCase {
    std::string file;
    u32 minSize, maxSize;
};

// the carrot counter, and the application icon at every size it is drawn at
std::vector<IconCase> alphaIcons()
{
    // The carrot counter may be anywhere from 64 to 80 pixels a side. Each theme size then adds
    // one case whose minimum and maximum are both that size.
    std::vector<IconCase> cases{{"media/carrot.png", 64, 80}};
    for (int size : themeIconSizes)
        cases.push_back({"media/" + iconFileName(size), u32(size), u32(size)});
    return cases;
}

class AlphaIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(AlphaIcon, isSquareWithTransparentCornersAndASolidMiddle)
{
    LoaderDevice engine;
    Picture icon(engine.video(), GetParam().file.c_str());
    ASSERT_NE(icon.image, nullptr);
    // The icon must load as 32-bit ARGB, or its transparent corners could not be read.
    EXPECT_EQ(icon.image->getColorFormat(), video::ECF_A8R8G8B8);
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_GE(icon.width(), GetParam().minSize);
    EXPECT_LE(icon.width(), GetParam().maxSize);
    u32 n = icon.width() - 1;
    // Only three corners are checked: top-left, top-right and bottom-right.
    EXPECT_EQ(icon.at(0, 0).getAlpha(), 0u);
    EXPECT_EQ(icon.at(n, 0).getAlpha(), 0u);
    EXPECT_EQ(icon.at(n, n).getAlpha(), 0u);
    u32 solid = 0;
    for (u32 y = 0; y <= n; ++y)
        for (u32 x = 0; x <= n; ++x)
            solid += icon.at(x, y).getAlpha() == 255;
    // More than a fifth of the pixels must be fully opaque. For a 64-pixel icon, n is 63 and the
    // bar is 64*64/5 = 819 pixels.
    EXPECT_GT(solid, (n + 1) * (n + 1) / 5) << "enough of it is drawn to be seen";
}

INSTANTIATE_TEST_SUITE_P(Media, AlphaIcon,
                         ::testing::ValuesIn(alphaIcons()),
                         [](const ::testing::TestParamInfo<IconCase>& i) {
                             std::string name = i.param.file;
                             // substr(6, size - 10) drops the six characters of "media/" and the
                             // four of ".png". For example, "media/carrot.png" (16 characters)
                             // gives substr(6, 6) = "carrot".
                             name = name.substr(6, name.size() - 10);  // media/<name>.png
                             // Any stem other than "carrot" loses its first four characters and
                             // gains an "app" prefix. This gives each theme size its own test
                             // name.
                             return name == "carrot" ? name : "app" + name.substr(4);
                         });

class AppIcon : public ::testing::TestWithParam<int> {};

// An icon scaled down from a bigger one has its outlines and eyes smeared into the colours
// around them; one drawn at its own size keeps whole pixels of the outline colour.
TEST_P(AppIcon, keepsSolidPixelsOfItsOutlineColourAtItsOwnSize)
{
    LoaderDevice engine;
    const std::string file = "media/" + iconFileName(GetParam());
    Picture icon(engine.video(), file.c_str());
    ASSERT_NE(icon.image, nullptr);
    u32 solid = 0;
    for (u32 y = 0; y < icon.height(); ++y)
        for (u32 x = 0; x < icon.width(); ++x) {
            video::SColor c = icon.at(x, y);
            // value is accepted when it lies within 12 of want either way. The check is written
            // with additions only, so no unsigned subtraction can wrap.
            auto near = [](u32 value, u32 want) { return value + 12 >= want && value <= want + 12; };
            // Only fully opaque pixels within that tolerance of the outline colour count.
            solid += c.getAlpha() == 255 && near(c.getRed(), 0x3a) && near(c.getGreen(), 0x30) &&
                     near(c.getBlue(), 0x46);
        }
    // Eight such pixels is the minimum an icon drawn at its own size must keep.
    EXPECT_GE(solid, 8u) << file;
}

INSTANTIATE_TEST_SUITE_P(Media, AppIcon, ::testing::ValuesIn(themeIconSizes));

// Counts fully opaque orange pixels in the top-left side-by-side square: red above 200, green
// between 60 and 190, blue under 80. The callers pass either the whole width or just the drawn
// art.
u32 orangePixels(const Picture& icon, u32 side)
{
    u32 orange = 0;
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x) {
            video::SColor c = icon.at(x, y);
            orange += c.getAlpha() == 255 && c.getRed() > 200 && c.getGreen() > 60 && c.getGreen() < 190 &&
                      c.getBlue() < 80;
        }
    return orange;
}

TEST(Sprites, carrotIconIsOrange)
{
    LoaderDevice engine;
    Picture icon(engine.video(), carrotIconFile);
    ASSERT_NE(icon.image, nullptr);
    ASSERT_NE(icon.image, nullptr);
    // More than a tenth of the carrot icon's area must be orange.
    EXPECT_GT(orangePixels(icon, icon.width()), icon.width() * icon.height() / 10);
}

// One larger carrot icon: its file, the side its art fills, and the side of the whole picture.
struct LargerIconCase {
    const char* file;
    u32 art;   // pixels a side the carrot is drawn in: the base icon's 72 at the scale
    u32 side;  // the picture's: a power of two, so that no renderer resizes it
};

class LargerCarrotIcon : public ::testing::TestWithParam<LargerIconCase> {};

// The base icon drawn at the scale in the top-left corner, the rest of the square clear.
TEST_P(LargerCarrotIcon, isTheBaseIconAtItsScaleInAPowerOfTwoSquare)
{
    const LargerIconCase& c = GetParam();
    LoaderDevice engine;
    Picture base(engine.video(), carrotIconFile);
    Picture icon(engine.video(), c.file);
    // Both the base icon and the larger one must load, since every expectation below compares the
    // two.
    ASSERT_TRUE(base.image && icon.image) << c.file;
    EXPECT_EQ(icon.image->getColorFormat(), video::ECF_A8R8G8B8);
    EXPECT_EQ(icon.width(), c.side);
    EXPECT_EQ(icon.height(), c.side);
    u32 outside = 0, solid = 0, baseSolid = 0;
    for (u32 y = 0; y < icon.height(); ++y)
        for (u32 x = 0; x < icon.width(); ++x) {
            u32 alpha = icon.at(x, y).getAlpha();
            // Any pixel with non-zero alpha outside the top-left art square counts as drawn beyond
            // its place.
            if (x >= c.art || y >= c.art)
                outside += alpha != 0;
            solid += alpha == 255;
        }
    for (u32 y = 0; y < base.height(); ++y)
        for (u32 x = 0; x < base.width(); ++x)
            baseSolid += base.at(x, y).getAlpha() == 255;
    EXPECT_EQ(outside, 0u) << "drawn beyond its place";
    // area is the ratio of the art square to the base picture. With a 72-pixel base and art of
    // 108, it is 108*108 / (72*72) = 2.25, so a base with 1000 solid pixels should scale to about
    // 2250.
    const float area = float(c.art * c.art) / float(base.width() * base.height());
    // The solid count may differ from the scaled base count by up to 10 percent either way.
    EXPECT_NEAR(float(solid), baseSolid * area, baseSolid * area * 0.1f);
    float orange = float(orangePixels(base, base.width())) * area;
    // Orange is counted only inside the art square and compared with the base's orange count times
    // area, again within 10 percent.
    EXPECT_NEAR(float(orangePixels(icon, c.art)), orange, orange * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Media, LargerCarrotIcon,
                         ::testing::Values(LargerIconCase{"media/carrot15.png", 108, 128},
                                           LargerIconCase{"media/carrot20.png", 144, 256},
                                           LargerIconCase{"media/carrot25.png", 180, 256},
                                           LargerIconCase{"media/carrot30.png", 216, 256}),
                         [](const ::testing::TestParamInfo<LargerIconCase>& i) {
                             std::string name = i.param.file;
                             // Strips "media/" and ".png" to name each case; for example,
                             // "media/carrot20.png" becomes "carrot20".
                             return name.substr(6, name.size() - 10);  // media/<name>.png
                         });

class BitmapFont : public ::testing::TestWithParam<std::string> {};

TEST_P(BitmapFont, hasEveryPrintableCharacter)
{
    LoaderDevice engine;
    gui::IGUIFont* font = engine.gui()->getFont(GetParam().c_str());
    ASSERT_NE(font, nullptr) << GetParam();
    // The static_cast below relies on this check that the font really is a bitmap font.
    ASSERT_EQ(font->getType(), gui::EGFT_BITMAP);
    auto* bitmap = static_cast<gui::IGUIFontBitmap*>(font);
    const wchar_t space = L' ';
    // A character sharing the space's sprite is taken as one the font has no glyph for.
    u32 spaceSprite = bitmap->getSpriteNoFromChar(&space);
    // Covers the printable ASCII range from '!' to '~'. The space itself is excluded, because it
    // is the reference.
    for (wchar_t c = L'!'; c <= L'~'; ++c) {
        EXPECT_NE(bitmap->getSpriteNoFromChar(&c), spaceSprite) << char(c);
        // getDimension needs a zero-terminated string, so each character is measured as a
        // one-character text.
        wchar_t text[2] = {c, 0};
        EXPECT_GT(font->getDimension(text).Width, 0u) << char(c);
    }
}

// every font at every scale it is drawn at
std::vector<std::string> fontFiles()
{
    std::vector<std::string> files;
    // For F fonts and S larger scales this yields F*(1+S) files: each base file followed by its
    // scaled variants.
    for (const FontPages& font : fontPages) {
        files.push_back(font.file);
        for (int32_t tenths : largerScaleTenths)
            files.push_back(scaledMediaName(font.file, tenths));
    }
    return files;
}

INSTANTIATE_TEST_SUITE_P(Media, BitmapFont, ::testing::ValuesIn(fontFiles()));

// A larger font is the base one drawn at its scale: the same glyphs, cells as tall as the base's
// times the scale within a pixel, letters and texts as large within a few percent, and its
// pages no larger than the renderers take.
struct ScaledFontCase {
    std::string base;
    std::string scaled;
    float scale;
};

// every font at every larger scale
std::vector<ScaledFontCase> scaledFonts()
{
    std::vector<ScaledFontCase> cases;
    for (const FontPages& font : fontPages)
        for (int32_t tenths : largerScaleTenths)
            cases.push_back({font.file, scaledMediaName(font.file, tenths), float(tenths) / 10.0f});
    return cases;
}

class ScaledFont : public ::testing::TestWithParam<ScaledFontCase> {};

// Rows of the glyph's cell that hold solid white fill (the letter itself, not its rim or shadow).
u32 fillRows(LoaderDevice& engine, gui::IGUIFontBitmap* font, wchar_t c)
{
    gui::IGUISpriteBank* bank = font->getSpriteBank();
    // The character's sprite is looked up, and its first frame gives both the cell rectangle and
    // the page texture.
    const gui::SGUISprite& sprite = bank->getSprites()[font->getSpriteNoFromChar(&c)];
    const core::recti& cell = bank->getPositions()[sprite.Frames[0].rectNumber];
    // The page is loaded again from the texture's path so its pixels can be read. If it fails to
    // load, the function returns 0 rows, and the caller's check on the base font turns that into a
    // failure.
    Picture page(engine.video(), bank->getTexture(sprite.Frames[0].textureNumber)->getName().getPath().c_str());
    if (!page.image)
        return 0;
    u32 rows = 0;
    // The cell's lower-right corner is exclusive, so y stops one short of it.
    for (s32 y = cell.UpperLeftCorner.Y; y < cell.LowerRightCorner.Y; ++y) {
        bool filled = false;
        // The scan of a row stops at its first fill pixel, because one such pixel is enough to
        // count the row.
        for (s32 x = cell.UpperLeftCorner.X; x < cell.LowerRightCorner.X && !filled; ++x) {
            video::SColor p = page.at(u32(x), u32(y));
            // Fill means alpha and red both above 200. Dark rim and shadow pixels fail the red
            // test.
            filled = p.getAlpha() > 200 && p.getRed() > 200;
        }
        rows += filled;
    }
    return rows;
}

TEST_P(ScaledFont, isTheBaseFontInProportion)
{
    const ScaledFontCase& c = GetParam();
    LoaderDevice engine;
    gui::IGUIFont* base = engine.gui()->getFont(c.base.c_str());
    gui::IGUIFont* scaled = engine.gui()->getFont(c.scaled.c_str());
    ASSERT_TRUE(base && scaled) << c.scaled;
    auto* baseBitmap = static_cast<gui::IGUIFontBitmap*>(base);
    auto* scaledBitmap = static_cast<gui::IGUIFontBitmap*>(scaled);

    // every glyph's cell is the line's height
    EXPECT_NEAR(float(scaled->getDimension(L"A").Height), base->getDimension(L"A").Height * c.scale, 1.0f);
    // The letters themselves are hinted to whole pixels at each size (the base font's round
    // letters lose their overshoot), so they follow the scale less closely than the cells.
    for (wchar_t ch : {L'H', L'x', L'g', L'0'}) {
        u32 baseInk = fillRows(engine, baseBitmap, ch);
        // A base glyph with no fill rows would make the proportion meaningless, so the test stops
        // there.
        ASSERT_GT(baseInk, 0u) << char(ch);
        float want = baseInk * c.scale;
        // The tolerance is 8 percent: 20 base rows at scale 1.5 want 30 rows, give or take 2.4.
        EXPECT_NEAR(float(fillRows(engine, scaledBitmap, ch)), want, want * 0.08f) << char(ch);
    }
    for (const wchar_t* text : {L"< press to play >", L"CONGRATULATIONS", L"GO!", L"Last High Score: 0123456789"}) {
        float want = base->getDimension(text).Width * c.scale;
        // Whole texts must scale within 3 percent, tighter than single letters, because per-glyph
        // rounding averages out over a line.
        EXPECT_NEAR(float(scaled->getDimension(text).Width), want, want * 0.03f) << c.scaled;
    }
    // the same glyph set: every character the base has, and none it lacks
    const wchar_t space = L' ';
    const u32 baseSpace = baseBitmap->getSpriteNoFromChar(&space);
    const u32 scaledSpace = scaledBitmap->getSpriteNoFromChar(&space);
    // For every character from 1 to 255, being missing (mapped to space's sprite) must agree
    // between the base font and the scaled one.
    for (wchar_t ch = 1; ch < 256; ++ch)
        EXPECT_EQ(baseBitmap->getSpriteNoFromChar(&ch) == baseSpace, scaledBitmap->getSpriteNoFromChar(&ch) == scaledSpace)
            << int(ch);
    // The sprite banks must hold the same number of sprites.
    EXPECT_EQ(baseBitmap->getSpriteBank()->getSprites().size(), scaledBitmap->getSpriteBank()->getSprites().size());

    gui::IGUISpriteBank* bank = scaledBitmap->getSpriteBank();
    // Each page of the scaled font must load and be at most 2048 pixels on each side.
    for (u32 i = 0; i < bank->getTextureCount(); ++i) {
        Picture page(engine.video(), bank->getTexture(i)->getName().getPath().c_str());
        ASSERT_NE(page.image, nullptr) << c.scaled << " page " << i;
        EXPECT_LE(page.width(), 2048u) << c.scaled << " page " << i;
        EXPECT_LE(page.height(), 2048u) << c.scaled << " page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Media, ScaledFont, ::testing::ValuesIn(scaledFonts()),
                         [](const ::testing::TestParamInfo<ScaledFontCase>& i) {
                             std::string name = i.param.scaled;
                             // Strips "media/" and the four-character extension to name each case.
                             return name.substr(6, name.size() - 10);  // media/<name>.xml
                         });

TEST(BitmapFonts, sizesFitTheScreensTheyAreUsedOn)
{
    LoaderDevice engine;
    gui::IGUIFont* blink = engine.gui()->getFont(blinkFontFile);
    gui::IGUIFont* shout = engine.gui()->getFont(shoutFontFile);
    gui::IGUIFont* big = engine.gui()->getFont(bigFontFile);
    ASSERT_TRUE(blink && shout && big);
    // The big font's headline must fit 640 pixels across but stay at least 480 wide.
    core::dimension2du headline = big->getDimension(L"CONGRATULATIONS");
    EXPECT_LE(headline.Width, 640u);
    EXPECT_GE(headline.Width, 480u) << "a headline, not small print";
    // End-screen lines are 100 pixels apart; their boxes must not overlap.
    core::dimension2du line = blink->getDimension(L"Carrots");
    EXPECT_LE(line.Height, 100u);
    // Two line boxes centred 100 pixels apart overlap only when their half-heights add up to more
    // than 100.
    EXPECT_LE(headline.Height / 2 + line.Height / 2, 100u);
    EXPECT_LE(blink->getDimension(L"< administering speed >").Width, 760u);
    // A score with the most digits a 32-bit int can show must still fit 760 pixels.
    EXPECT_LE(blink->getDimension(L"Last High Score: 2147483647").Width, 760u);
    // "GO!" is the loudest thing on screen.
    core::dimension2du go = shout->getDimension(L"GO!");
    // The height of "GO!" must beat both the headline and the end-screen line.
    EXPECT_GT(go.Height, headline.Height);
    EXPECT_GT(go.Height, line.Height);
    EXPECT_LT(go.Width, 640u);
}

TEST(BitmapFonts, glyphsAreWhiteInsideADarkRim)
{
    LoaderDevice engine;
    for (const char* font : {blinkFontFile, shoutFontFile, bigFontFile}) {
        // Only the first page file of each font is examined.
        const std::string page = fontPageFiles(font, 10).at(0);
        Picture p(engine.video(), page.c_str());
        ASSERT_NE(p.image, nullptr) << page;
        u32 white = 0, dark = 0;
        for (u32 y = 0; y < p.height(); ++y)
            for (u32 x = 0; x < p.width(); ++x) {
                video::SColor c = p.at(x, y);
                // Pixels that are not almost fully opaque are skipped, so anti-aliased edges count
                // as neither white nor dark.
                if (c.getAlpha() < 250)
                    continue;
                // Both white and dark mean all three channels within 5 or 10 of the extreme. More
                // than 1000 of each must appear on the page.
                white += c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
                dark += c.getRed() < 10 && c.getGreen() < 10 && c.getBlue() < 10;
            }
        EXPECT_GT(white, 1000u) << page << ": the game tints white glyphs";
        EXPECT_GT(dark, 1000u) << page << ": the rim keeps text readable on any background";
    }
}

}  // namespace
