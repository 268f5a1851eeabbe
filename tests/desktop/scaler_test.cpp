/*
 * Tests the two steps that fit a rendered picture to a window. letterbox picks the centred
 * rectangle the picture fills at its own aspect, and scaleNearest copies pixels into a destination
 * of another size by nearest neighbour, making each one opaque. The scaler also follows the
 * source's row pitch, bottom-up row order and red-first byte order. The scaler tests number each
 * source pixel by its place, so every output word shows which source pixel it took.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scaler.h"

using irr::core::dimension2du;
using irr::core::recti;

TEST(Letterbox, TheWholePictureAsLargeAsFitsCentredWithEqualBars)
{
    struct Case {
        dimension2du picture, window;
        recti expected;
    };
    // The expected rectangles keep the picture's aspect at the window's full height or width. For
    // example, 800x600 in 1920x1080 is 1080 high and 800*1080/600 = 1440 wide, leaving (1920 -
    // 1440) / 2 = 240 on each side. In a 1921-wide window, 1440 would leave 481 columns that
    // cannot split evenly, so 1439 is expected, with 241 a side; 1x1 grows to 1080x1080 with 420 a
    // side.
    const Case cases[] = {
        {{800, 600}, {800, 600}, {0, 0, 800, 600}},            // one to one
        {{800, 600}, {1920, 1080}, {240, 0, 1680, 1080}},      // 4:3 on 16:9: bars at the sides
        {{1024, 768}, {1920, 1080}, {240, 0, 1680, 1080}},
        {{1920, 1080}, {1024, 768}, {0, 96, 1024, 672}},       // 16:9 on 4:3: above and below
        {{3840, 2160}, {1920, 1080}, {0, 0, 1920, 1080}},      // larger than the monitor: down
        {{640, 480}, {1280, 720}, {160, 0, 1120, 720}},
        {{1280, 1024}, {1920, 1080}, {285, 0, 1635, 1080}},    // 5:4: 1350 wide, odd bars avoided
        {{800, 600}, {1921, 1080}, {241, 0, 1680, 1080}},      // an odd window: 1439 wide
        {{1, 1}, {1920, 1080}, {420, 0, 1500, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.Width << "x" << c.picture.Height << " in "
                                        << c.window.Width << "x" << c.window.Height);
        const recti shown = letterbox(c.picture, c.window);
        EXPECT_EQ(shown, c.expected);
        // Equal left and right bars mean the window width minus the shown width must be even;
        // likewise for the top and bottom bars.
        EXPECT_EQ(shown.UpperLeftCorner.X, int(c.window.Width) - shown.LowerRightCorner.X);
        EXPECT_EQ(shown.UpperLeftCorner.Y, int(c.window.Height) - shown.LowerRightCorner.Y);
    }
}

// Source pixels numbered by place (row * 16 + column) in the lower bytes; the scaler makes them
// opaque, so each comes back with 0xFF in the top byte.
struct SmallPicture {
    dimension2du size;
    // Bytes from the start of one memory row to the next, padding words included.
    int pitch;
    bool bottomUp;
    std::vector<uint32_t> words;
    SmallPicture(unsigned w, unsigned h, unsigned padWords = 0, bool upsideDown = false)
        : size(w, h), pitch(int(w + padWords) * 4), bottomUp(upsideDown), words((w + padWords) * h)
    {
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w + padWords; ++x) {
                // Upside down, memory row y holds picture row h - 1 - y, so for a 2x3 picture the
                // first memory row holds 0x20 and 0x21. Padding words get 0xDEAD, which must never
                // appear in a result.
                const unsigned row = upsideDown ? h - 1 - y : y;
                words[y * (w + padWords) + x] = x < w ? row * 16 + x : 0xDEADu;
            }
    }
    PicturePixels pixels() const
    {
        return {reinterpret_cast<const uint8_t*>(words.data()), size, pitch, bottomUp};
    }
};

// Scales into a tightly packed w by h buffer (pitch w*4), checks that every word came out opaque,
// then strips the top byte so results compare with the source numbers.
std::vector<uint32_t> scaled(const SmallPicture& from, unsigned w, unsigned h)
{
    std::vector<uint32_t> out(w * h, 0);
    scaleNearest(from.pixels(), reinterpret_cast<uint8_t*>(out.data()), dimension2du(w, h),
                 int(w) * 4);
    for (uint32_t& word : out) {
        EXPECT_EQ(word >> 24, 0xFFu) << "opaque";
        word &= 0xFFFFFF;
    }
    return out;
}

TEST(ScaleNearest, EachPixelTakesTheSourcePixelUnderItsCentre)
{
    struct Case {
        const char* what;
        SmallPicture from;
        unsigned width, height;
        std::vector<uint32_t> expected;
    };
    // Traced through pixel centres: halving 4 to 2 maps centres 0.5 and 1.5 to source 1 and 3.
    // Three to two maps them to 0.75 and 2.25, so columns 0 and 2. Two to three maps 0.5, 1.5 and
    // 2.5 to 0.33, 1.0 and 1.67, so 0, 1, 1.
    const Case cases[] = {
        {"doubled", SmallPicture(2, 2), 4, 4,
         {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01,
          0x10, 0x10, 0x11, 0x11, 0x10, 0x10, 0x11, 0x11}},
        {"one to one", SmallPicture(3, 2), 3, 2, {0x00, 0x01, 0x02, 0x10, 0x11, 0x12}},
        {"halved: the middle of each pair", SmallPicture(4, 4), 2, 2, {0x11, 0x13, 0x31, 0x33}},
        {"three to two", SmallPicture(3, 3), 2, 2, {0x00, 0x02, 0x20, 0x22}},
        {"1.5 times: every other row and column twice", SmallPicture(2, 2), 3, 3,
         {0x00, 0x01, 0x01, 0x10, 0x11, 0x11, 0x10, 0x11, 0x11}},
        {"rows padded in memory", SmallPicture(2, 2, 3), 2, 2, {0x00, 0x01, 0x10, 0x11}},
        {"OpenGL's order: the lowest row first in memory", SmallPicture(2, 3, 1, true), 2, 3,
         {0x00, 0x01, 0x10, 0x11, 0x20, 0x21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scaled(c.from, c.width, c.height), c.expected);
    }
}

// Red first in memory (OpenGL's texture): the window's order has blue first. Wide enough for
// the eight-at-a-time path and its tail.
TEST(ScaleNearest, RedAndBlueTradePlacesWhenRedComesFirst)
{
    // Doubled, 13 pixels give 26 outputs: three runs of eight and a tail of two.
    const unsigned w = 13;
    std::vector<uint32_t> source(w);
    for (unsigned x = 0; x < w; ++x)
        source[x] = 0x00102030u + x;  // bytes in memory: 0x30+x, 0x20, 0x10, 0
    for (bool redFirst : {false, true}) {
        SCOPED_TRACE(redFirst ? "red first" : "blue first");
        std::vector<uint32_t> out(2 * w);
        scaleNearest({reinterpret_cast<const uint8_t*>(source.data()), dimension2du(w, 1),
                      int(w) * 4, false, redFirst},
                     reinterpret_cast<uint8_t*>(out.data()), dimension2du(2 * w, 1), int(w) * 8);
        for (unsigned x = 0; x < 2 * w; ++x) {
            const uint32_t in = source[x / 2];
            // With red first, bytes 0 and 2 trade places: pixel 0, 0x00102030, must become
            // 0xFF302010. With blue first it only gains 0xFF in the top byte.
            const uint32_t expected =
                redFirst ? 0xFF000000u | ((in & 0xFF) << 16) | (in & 0xFF00) | ((in >> 16) & 0xFF)
                         : 0xFF000000u | in;
            ASSERT_EQ(out[x], expected) << "pixel " << x;
        }
    }
}

// 800x600 on a 1920x1080 monitor: 1440x1080. Every row and column of the picture shows, in
// order, once or twice, none dropped.
TEST(ScaleNearest, AFullScreenPictureLosesNoRowOrColumn)
{
    // 800 columns to 1440 means a + b = 800 and 2a + b = 1440, so 640 columns are shown twice and
    // 160 once; rows go 600 to 1080, 480 twice and 120 once.
    const unsigned w = 800, h = 600, outW = 1440, outH = 1080;
    std::vector<uint32_t> source(w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            source[y * w + x] = (y << 12) | x;
    std::vector<uint32_t> out(outW * outH);
    scaleNearest({reinterpret_cast<const uint8_t*>(source.data()), dimension2du(w, h), int(w) * 4,
                  false},
                 reinterpret_cast<uint8_t*>(out.data()), dimension2du(outW, outH), int(outW) * 4);
    std::vector<int> rowShown(h), columnShown(w);
    // Rows are counted from each output row's first pixel and columns from the first output row
    // only; the copy check below covers the rest of repeated rows.
    for (unsigned y = 0; y < outH; ++y)
        ++rowShown[(out[y * outW] & 0xFFFFFF) >> 12];
    for (unsigned x = 0; x < outW; ++x)
        ++columnShown[out[x] & 0xFFF];
    for (unsigned y = 0; y < h; ++y)
        ASSERT_TRUE(rowShown[y] == 1 || rowShown[y] == 2) << "row " << y << " " << rowShown[y];
    for (unsigned x = 0; x < w; ++x)
        ASSERT_TRUE(columnShown[x] == 1 || columnShown[x] == 2) << "column " << x;
    for (unsigned y = 1; y < outH; ++y)  // a repeated row is a copy of the whole row
        if ((out[y * outW] & 0xFFFFFF) >> 12 == (out[(y - 1) * outW] & 0xFFFFFF) >> 12) {
            ASSERT_TRUE(std::equal(out.begin() + y * outW, out.begin() + (y + 1) * outW,
                                   out.begin() + (y - 1) * outW));
        }
}
