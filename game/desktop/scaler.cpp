/*
 * Fits a picture into a window by pure arithmetic: letterbox centres the largest rectangle of the
 * picture's shape with equal bars, and scaleNearest fills it by nearest-pixel sampling. Source
 * columns are computed once per call, repeated rows are copied from the previous output row, and
 * each new row goes through a gather function picked once per process for each pixel order, with
 * AVX2 used only when the running processor has it.
 */
#include "scaler.h"

#include <cstring>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only decides whether the AVX2 code is compiled; bestGatherRow still checks the processor at run
// time.
#define ZARVIK_GATHER_AVX2 1
#endif

namespace {

// opaque whatever the renderer left in the alpha byte: a 32-bit visual would show it through
const uint32_t opaque = 0xFF000000u;

uint32_t redBlueSwapped(uint32_t pixel)
{
    // Swaps bytes 0 and 2 and keeps 1 and 3: 0x11223344 becomes 0x11443322.
    return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
}

template <bool redFirst>
void gatherRow(const uint32_t* in, const uint32_t* sourceColumn, uint32_t* out, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t pixel = in[sourceColumn[x]];
        out[x] = (redFirst ? redBlueSwapped(pixel) : pixel) | opaque;
    }
}

#ifdef ZARVIK_GATHER_AVX2
// Eight pixels an instruction where the processor has it: the row's gather is most of the
// scaling's time, and Debian's baseline processor lacks the instruction, so it is chosen at run
// time.
template <bool redFirst>
__attribute__((target("avx2"))) void gatherRowAvx2(const uint32_t* in,
                                                    const uint32_t* sourceColumn, uint32_t* out,
                                                    uint32_t width)
{
    const __m256i alpha = _mm256_set1_epi32(int(opaque));
    const __m256i swapRedBlue = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12,
                                                 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13,
                                                 12, 15);
    uint32_t x = 0;
    // Whole blocks of eight, the rest through the plain loop: a width of 1917 does 239 blocks
    // (1912 pixels) here and 5 pixels below.
    for (; x + 8 <= width; x += 8) {
        const __m256i columns =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceColumn + x));
        // Each index is a pixel, so scale 4 turns it into a byte offset.
        __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), columns, 4);
        if (redFirst)
            pixels = _mm256_shuffle_epi8(pixels, swapRedBlue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(pixels, alpha));
    }
    gatherRow<redFirst>(in, sourceColumn + x, out + x, width - x);
}
#endif

using GatherRow = void (*)(const uint32_t*, const uint32_t*, uint32_t*, uint32_t);

GatherRow bestGatherRow(bool redFirst)
{
#ifdef ZARVIK_GATHER_AVX2
    if (__builtin_cpu_supports("avx2"))
        return redFirst ? gatherRowAvx2<true> : gatherRowAvx2<false>;
#endif
    return redFirst ? gatherRow<true> : gatherRow<false>;
}

}  // namespace

irr::core::recti letterbox(const irr::core::dimension2du& picture,
                           const irr::core::dimension2du& window)
{
    // A picture with no size fills the whole window.
    if (picture.Width == 0 || picture.Height == 0)
        return irr::core::recti(0, 0, int(window.Width), int(window.Height));
    // In 64 bits the cross products cannot overflow even with both sides near the 32-bit limit.
    const irr::u64 pw = picture.Width, ph = picture.Height, ww = window.Width, wh = window.Height;
    irr::u64 w = ww, h = wh;
    // Compares the shapes by cross-multiplying: 640x480 into 1920x1080 gives 691200 against
    // 921600, so the width is (691200+240)/480 = 1440 and the result is (240,0)-(1680,1080).
    if (pw * wh > ww * ph)
        h = (ph * ww + pw / 2) / pw;  // as wide as the window: bars above and below
    else
        w = (pw * wh + ph / 2) / ph;  // as high as the window: bars at the sides
    // the same parity as the window, so that both bars have the same size
    if ((ww - w) % 2)
        w = w > 1 ? w - 1 : w + 1;
    // With width 1440 in a 1921 window the 481 left over is odd, so the width becomes 1439 and
    // each bar 241.
    if ((wh - h) % 2)
        h = h > 1 ? h - 1 : h + 1;
    const int x = int((ww - w) / 2), y = int((wh - h) / 2);
    return irr::core::recti(x, y, x + int(w), y + int(h));
}

void scaleNearest(const PicturePixels& from, uint8_t* to, const irr::core::dimension2du& toSize,
                  int toPitch)
{
    const uint64_t fromWidth = from.size.Width, fromHeight = from.size.Height;
    const uint32_t width = toSize.Width, height = toSize.Height;
    if (!from.data || !to || fromWidth == 0 || fromHeight == 0 || width == 0 || height == 0)
        return;
    // Static, so the processor is checked once, on the first call.
    static const GatherRow inOrder = bestGatherRow(false), swapped = bestGatherRow(true);
    const GatherRow gather = from.redFirst ? swapped : inOrder;
    std::vector<uint32_t> sourceColumn(width);
    for (uint32_t x = 0; x < width; ++x)
        sourceColumn[x] = uint32_t((2 * x + 1) * fromWidth / (2 * uint64_t(width)));
    // No real row has this index, so the first output row is always gathered.
    uint64_t lastRow = fromHeight;  // none yet
    for (uint32_t y = 0; y < height; ++y) {
        const uint64_t row = (2 * uint64_t(y) + 1) * fromHeight / (2 * uint64_t(height));
        uint32_t* out = reinterpret_cast<uint32_t*>(to + size_t(y) * size_t(toPitch));
        if (row == lastRow) {
            // lastRow matches only after a row was written, so y-1 is a row this call already
            // filled.
            std::memcpy(out, to + size_t(y - 1) * size_t(toPitch), size_t(width) * 4);
            continue;
        }
        // Rows are counted from the top; a bottom-up picture stores the top row last.
        const uint64_t memoryRow = from.bottomUp ? fromHeight - 1 - row : row;
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(from.data + size_t(memoryRow) * size_t(from.pitch));
        gather(in, sourceColumn.data(), out, width);
        lastRow = row;
    }
}
