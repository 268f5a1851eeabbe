// Bitmap fonts from the DejaVu Sans Bold outlines: white glyphs (the game tints them) inside a
// dark outline with a soft drop shadow, so they read over both the sky and the grass. Each font
// is written at every picture scale the game uses, rendered afresh from the outline with its rim
// and shadow in proportion, so that no text is ever magnified on screen.
#include "generators.h"
#include "pngfile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Some renderers refuse larger textures; a font that needs more spreads over several pages.
const int largestPage = 2048;  // pixels a side
const int cellGap = 2;         // pixels between cells, so filtering never bleeds into a neighbour

struct FontStyle {
    const char* file;  // the base size's, as the list of media names has it
    int pixelSize;  // 0: the largest size at which `fitText` stays within `fitWidth`
    int outline;    // pixels of dark rim around each glyph
    int shadow;     // pixels the shadow drops right and down
    const char* fitText;
    int fitWidth;
};

struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;  // left/top relative to the pen on the baseline
    std::vector<uint8_t> data;
    int at(int x, int y) const  // pen-relative x, y upwards from the baseline
    {
        int cx = x - left, cy = top - y;
        if (cx < 0 || cy < 0 || cx >= width || cy >= rows)
            return 0;
        return data[size_t(cy) * size_t(width) + size_t(cx)];
    }
    // Between pixels, for shadows that drop a fraction of a pixel; whole offsets read exactly.
    float between(float x, float y) const
    {
        float fx0 = std::floor(x), fy0 = std::floor(y);
        float fx = x - fx0, fy = y - fy0;
        int x0 = int(fx0), y0 = int(fy0);
        return float(at(x0, y0)) * (1 - fx) * (1 - fy) + float(at(x0 + 1, y0)) * fx * (1 - fy) +
               float(at(x0, y0 + 1)) * (1 - fx) * fy + float(at(x0 + 1, y0 + 1)) * fx * fy;
    }
};

struct Glyph {
    char code;
    int advance;
    Coverage fill, rim;
};

bool render(FT_Glyph glyph, Coverage& out)
{
    FT_Glyph copy = glyph;
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0)
        return false;
    FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(copy);
    out.left = bg->left;
    out.top = bg->top;
    out.width = int(bg->bitmap.width);
    out.rows = int(bg->bitmap.rows);
    out.data.resize(size_t(out.width) * size_t(out.rows));
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.width; ++x)
            out.data[size_t(y) * size_t(out.width) + size_t(x)] =
                bg->bitmap.buffer[y * bg->bitmap.pitch + x];
    FT_Done_Glyph(copy);
    return true;
}

// size and outline in 1/64 pixel
bool setSize(FT_Face face, long size)
{
    if (size % 64 == 0)
        return FT_Set_Pixel_Sizes(face, 0, FT_UInt(size / 64)) == 0;
    return FT_Set_Char_Size(face, 0, FT_F26Dot6(size), 72, 72) == 0;  // 72 dpi: points are pixels
}

bool loadGlyphs(FT_Face face, long size, long outline, std::vector<Glyph>& glyphs)
{
    if (!setSize(face, size))
        return false;
    FT_Stroker stroker;
    if (FT_Stroker_New(face->glyph->library, &stroker) != 0)
        return false;
    FT_Stroker_Set(stroker, FT_Fixed(outline), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    glyphs.clear();
    bool ok = true;
    for (int ch = 32; ch < 127 && ok; ++ch) {
        Glyph g;
        g.code = char(ch);
        FT_Glyph glyph = nullptr;
        ok = FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT) == 0 &&
             FT_Get_Glyph(face->glyph, &glyph) == 0;
        if (!ok)
            break;
        // A little extra spacing keeps one glyph's rim off its neighbour's face.
        g.advance = int((face->glyph->advance.x + outline + 32) >> 6);
        if (ch != ' ') {
            FT_Glyph stroked = glyph;
            ok = render(glyph, g.fill) && FT_Glyph_Copy(glyph, &stroked) == 0 &&
                 FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0 && render(stroked, g.rim);
            if (stroked != glyph)
                FT_Done_Glyph(stroked);
        }
        FT_Done_Glyph(glyph);
        glyphs.push_back(g);
    }
    FT_Stroker_Done(stroker);
    return ok;
}

std::string escaped(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return std::string(1, c);
    }
}

// The base font's pixel size and the line it lays out: the scaled fonts are drawn in proportion.
struct BaseLine {
    int size = 0;
    int baseline = 0;    // pixels from a cell's top to the baseline
    int lineHeight = 0;  // pixels, every cell's height
};

BaseLine baseLine(FT_Face face, const FontStyle& style)
{
    BaseLine line;
    int size = style.pixelSize;
    if (size == 0) {
        // Advances alone decide the fit, so the search needs no rendering.
        for (size = 96; size > 8; --size) {
            if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
                break;
            int width = 0;
            for (const char* p = style.fitText; *p; ++p)
                if (FT_Load_Char(face, FT_ULong(*p), FT_LOAD_DEFAULT) == 0)
                    width += int((face->glyph->advance.x + 32) >> 6) + style.outline;
            if (width <= style.fitWidth)
                break;
        }
    }
    line.size = size;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
        return BaseLine();
    int ascent = int(std::ceil(face->size->metrics.ascender / 64.0));
    int descent = int(std::ceil(-face->size->metrics.descender / 64.0));
    line.baseline = style.outline + ascent;
    line.lineHeight = line.baseline + descent + style.outline + style.shadow;
    return line;
}

// Each cell spans the pen range [x0, x1) that holds the ink, rim and shadow, on page `page`.
struct Cell {
    int x0, x1, px, py, page;
};

// Rows of cells on one page: the power-of-two page with the smallest area that is no more than
// twice as tall as wide (very long textures trouble some drivers). Without one within
// largestPage, rows fill pages largestPage wide, each as tall as it needs in powers of two.
// Returns each page's size.
std::vector<std::pair<int, int>> packCells(std::vector<Cell>& cells, int lineHeight)
{
    auto pack = [&](int width, bool place) {
        int x = 0, y = 0;
        for (Cell& c : cells) {
            if (x + (c.x1 - c.x0) > width) {
                x = 0;
                y += lineHeight + cellGap;
            }
            if (place) {
                c.px = x;
                c.py = y;
                c.page = 0;
            }
            x += c.x1 - c.x0 + cellGap;
        }
        int height = 1;
        while (height < y + lineHeight)
            height *= 2;
        return height;
    };
    int pageW = 0, pageH = 0;
    for (int w = 256; w <= largestPage; w *= 2) {
        int h = pack(w, false);
        if (h <= 2 * w && h <= largestPage && (pageW == 0 || w * h < pageW * pageH)) {
            pageW = w;
            pageH = h;
        }
    }
    if (pageW != 0) {
        pack(pageW, true);
        return {{pageW, pageH}};
    }
    std::vector<std::pair<int, int>> pages;
    int x = 0, y = 0, page = 0;
    auto closePage = [&](int used) {
        int height = 1;
        while (height < used)
            height *= 2;
        pages.push_back({largestPage, height});
    };
    for (Cell& c : cells) {
        if (x + (c.x1 - c.x0) > largestPage) {
            x = 0;
            y += lineHeight + cellGap;
        }
        if (y + lineHeight > largestPage) {
            closePage(y - cellGap);
            x = y = 0;
            ++page;
        }
        c.px = x;
        c.py = y;
        c.page = page;
        x += c.x1 - c.x0 + cellGap;
    }
    closePage(y + lineHeight);
    return pages;
}

// The font at scale tenths/10 of the base: glyphs from the outline at that pixel size, rim and
// shadow in proportion, and the cells' baseline and height the base's, scaled and rounded, so
// every scale keeps the base's proportions within a pixel.
bool writeFont(FT_Face face, const FontStyle& style, const BaseLine& base, int tenths, const std::string& dir)
{
    const std::string xmlFile = mediaFileName(scaledMediaName(style.file, tenths));
    const std::string name = xmlFile.substr(0, xmlFile.rfind('.'));
    const long size = std::lround(base.size * 64.0 * tenths / 10.0);  // 1/64 pixel
    const long outline = std::lround(style.outline * 64.0 * tenths / 10.0);
    const float shadow = float(style.shadow) * float(tenths) / 10.0f;  // pixels right and down
    const int baseline = int(std::lround(base.baseline * tenths / 10.0));
    const int lineHeight = int(std::lround(base.lineHeight * tenths / 10.0));
    std::vector<Glyph> glyphs;
    if (!loadGlyphs(face, size, outline, glyphs)) {
        std::printf("Error: cannot render the glyphs of %s\n", name.c_str());
        return false;
    }

    std::vector<Cell> cells;
    for (const Glyph& g : glyphs) {
        int x0 = 0, x1 = g.advance;
        if (g.code != ' ') {
            x0 = std::min(0, g.rim.left);
            x1 = std::max(x1, g.rim.left + g.rim.width + int(std::ceil(shadow)));
        }
        cells.push_back({x0, x1, 0, 0, 0});
    }
    std::vector<std::pair<int, int>> pageSizes = packCells(cells, lineHeight);
    // the build lists the pages it expects; a font that packs into other pages needs its count
    // changed there
    const std::vector<std::string> listedPages = fontPageFiles(style.file, tenths);
    if (listedPages.size() != pageSizes.size()) {
        std::printf("Error: %s takes %zu pages, the list of media names %zu\n", name.c_str(), pageSizes.size(),
                    listedPages.size());
        return false;
    }
    std::vector<std::vector<uint8_t>> pages;
    for (const auto& [w, h] : pageSizes)
        pages.emplace_back(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const Cell& c = cells[i];
        const int pageW = pageSizes[size_t(c.page)].first;
        std::vector<uint8_t>& page = pages[size_t(c.page)];
        for (int y = 0; y < lineHeight; ++y)
            for (int x = 0; x < c.x1 - c.x0; ++x) {
                int penX = c.x0 + x, up = baseline - y;
                float fill = g.fill.at(penX, up) / 255.0f;
                float rim = std::max(fill, g.rim.at(penX, up) / 255.0f);
                float dropped = g.rim.between(float(penX) - shadow, float(up) + shadow);
                float a = 0.5f * dropped / 255.0f;
                // Shadow under rim under fill; rim and shadow are black, the fill white.
                a = rim + a * (1 - rim);
                float white = fill;  // premultiplied white amount
                uint8_t* px = &page[(size_t(c.py + y) * size_t(pageW) + size_t(c.px + x)) * 4];
                uint8_t grey = a > 0 ? uint8_t(std::lround(std::min(1.0f, white / a) * 255)) : 255;
                px[0] = px[1] = px[2] = grey;
                px[3] = uint8_t(std::lround(a * 255));
            }
    }
    std::vector<std::string> pageNames;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::string pageName = mediaFileName(listedPages[p]);
        // the base pages keep their bytes; the larger ones are many times their size
        if (!writePng(dir + "/" + pageName, pageSizes[p].first, pageSizes[p].second, pages[p], tenths != 10)) {
            std::printf("Error: cannot write %s\n", pageName.c_str());
            return false;
        }
        pageNames.push_back(pageName);
    }
    std::string xmlPath = dir + "/" + xmlFile;
    FILE* f = std::fopen(xmlPath.c_str(), "wb");
    if (!f) {
        std::printf("Error: cannot write %s\n", xmlPath.c_str());
        return false;
    }
    std::fprintf(f, "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n");
    for (size_t p = 0; p < pageNames.size(); ++p)
        std::fprintf(f, "  <Texture index=\"%zu\" filename=\"%s\" hasAlpha=\"true\" />\n", p, pageNames[p].c_str());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Cell& c = cells[i];
        std::fprintf(f, "  <c c=\"%s\" i=\"%d\" r=\"%d, %d, %d, %d\" u=\"%d\" o=\"%d\" />\n",
                     escaped(glyphs[i].code).c_str(), c.page, c.px, c.py, c.px + c.x1 - c.x0, c.py + lineHeight,
                     c.x0, glyphs[i].advance - c.x1);
    }
    std::fprintf(f, "</font>\n");
    return std::fclose(f) == 0;
}


// One font at every scale, with a FreeType library of its own (a library is not shared between
// threads).
bool writeFontScales(const FontStyle& style, const std::string& dir)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) {
        std::printf("Error: FreeType did not start\n");
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, fontPath, 0, &face) != 0) {
        std::printf("Error: cannot open %s (package fonts-dejavu-core)\n", fontPath);
        FT_Done_FreeType(lib);
        return false;
    }
    BaseLine base = baseLine(face, style);
    bool ok = base.size > 0;
    ok = ok && writeFont(face, style, base, 10, dir);
    for (int tenths : largerScaleTenths)
        ok = ok && writeFont(face, style, base, tenths, dir);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

}  // namespace

bool writeFonts(const std::string& dir)
{
    static const FontStyle styles[] = {
        {blinkFontFile, 36, 3, 2, nullptr, 0},
        {bigFontFile, 0, 4, 3, "CONGRATULATIONS", 620},
        {shoutFontFile, 104, 6, 5, nullptr, 0},
    };
    // The fonts share nothing, so each renders on its own thread: the large scales would
    // otherwise double the generator's time. The bytes do not depend on the order.
    bool ok[std::size(styles)] = {};
    std::vector<std::thread> workers;
    for (size_t i = 0; i < std::size(styles); ++i)
        workers.emplace_back([&, i] { ok[i] = writeFontScales(styles[i], dir); });
    for (std::thread& t : workers)
        t.join();
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}
