// Flat pictures: the star sprite for additive trails, the carrot counter icon and the
// launcher's application icon.
#include "canvas.h"
#include "generators.h"
#include "pngfile.h"
#include "zarvikidentity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const float pi = 3.14159265358979f;

// A rotated ellipse (angle in radians), grown by `grow` pixels for outlines.
std::function<bool(float, float)> ellipse(float cx, float cy, float rx, float ry, float angle, float grow = 0)
{
    float c = std::cos(angle), s = std::sin(angle);
    rx += grow;
    ry += grow;
    return [=](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float u = dx * c + dy * s, v = -dx * s + dy * c;
        return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f;
    };
}

std::function<Rgba(float, float)> flat(Rgba c)
{
    return [=](float, float) { return c; };
}

Canvas star()
{
    const int n = 64;
    Canvas c = makeCanvas(n, n, Rgba{0, 0, 0, 1});
    const int ss = 4;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float cover = 0;
            float glow = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    float px = float(x) + (i + 0.5f) / ss - n / 2.0f;
                    float py = float(y) + (j + 0.5f) / ss - n / 2.0f;
                    float r = std::sqrt(px * px + py * py);
                    float a = std::atan2(py, px) + pi / 2;
                    // Five points: the edge swings between an inner and an outer radius.
                    float f = a / (2 * pi / 5) + 0.5f;
                    float k = 1 - std::fabs(2 * (f - std::floor(f)) - 1);
                    float edge = 6.0f + 11.5f * std::pow(k, 1.4f);
                    cover += r < edge ? 1.0f : 0.0f;
                    glow += std::exp(-(r * r) / 60.0f);
                }
            cover /= ss * ss;
            glow /= ss * ss;
            float centre = std::exp(-(float((x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5))) / 40.0f);
            float v = std::min(1.0f, cover * 0.8f + glow * 0.4f);
            Rgba col{v, v * (0.86f + 0.14f * centre), v * (0.45f + 0.55f * centre), 1};
            c.pixels[size_t(y) * n + size_t(x)] = col;
        }
    return c;
}

void paintCarrot(Canvas& c, float tipX, float tipY, float topX, float topY, float width, float outline)
{
    float dx = topX - tipX, dy = topY - tipY;
    float len = std::sqrt(dx * dx + dy * dy);
    float ax = dx / len, ay = dy / len;  // along the carrot
    float nx = -ay, ny = ax;             // across it
    auto body = [=](float grow) {
        return [=](float x, float y) {
            float px = x - tipX, py = y - tipY;
            float t = (px * ax + py * ay) / len, s = px * nx + py * ny;
            if (t < 0)
                return px * px + py * py <= grow * grow;
            float tx = px - ax * len, ty = py - ay * len;  // round shoulder at the top
            if (tx * tx + ty * ty <= (width + grow) * (width + grow))
                return true;
            return t <= 1 && std::fabs(s) <= width * std::pow(t, 0.75f) + grow;
        };
    };
    // Leaves first, so the root overlaps their stems.
    float leafAngles[3] = {-0.55f, 0.0f, 0.55f};
    float base = std::atan2(ay, ax);
    for (float g : {outline, 0.0f})
        for (int i = 0; i < 3; ++i) {
            float a = base + leafAngles[i];
            float l = width * (i == 1 ? 1.2f : 0.95f);
            float cx = topX + std::cos(a) * (width * 0.6f + l), cy = topY + std::sin(a) * (width * 0.6f + l);
            Rgba leaf = i == 1 ? rgbaHex(0x5ccf32) : rgbaHex(0x3fae28);
            paintShape(c, ellipse(cx, cy, l, width * 0.42f, a, g), flat(g > 0 ? rgbaHex(0x1d4a12) : leaf));
        }
    paintShape(c, body(outline), flat(rgbaHex(0x6a2a08)));
    paintShape(c, body(0), [=](float x, float y) {
        float s = (x - tipX) * nx + (y - tipY) * ny;
        float t = ((x - tipX) * ax + (y - tipY) * ay) / len;
        Rgba col = mixRgba(rgbaHex(0xffa43a), rgbaHex(0xe85d0c), std::clamp(0.5f + s / (2 * width), 0.0f, 1.0f));
        // A few soft grooves across the root.
        float groove = std::fabs(std::sin(t * 26.0f));
        if (groove < 0.18f && std::fabs(s) < width * 0.55f * std::pow(std::max(t, 0.01f), 0.75f))
            col = mixRgba(col, rgbaHex(0xb84408), 0.55f);
        return col;
    });
    // Shine along the lit side.
    paintShape(c, ellipse(tipX + dx * 0.62f - nx * width * 0.45f, tipY + dy * 0.62f - ny * width * 0.45f,
                          len * 0.2f, width * 0.14f, base),
               flat(rgbaHex(0xffe0b0, 0.8f)));
}

// The counter's icon at a picture scale in tenths, drawn at that size rather than magnified. A
// larger one sits in the top-left corner of a transparent square whose side is a power of two:
// the software renderer would shrink any other size to one and stretch it back on screen.
Canvas carrotIcon(int tenths)
{
    const float k = float(tenths) / 10.0f;
    int n = int(std::lround(72 * k));
    if (tenths != 10) {
        int side = 1;
        while (side < n)
            side *= 2;
        n = side;
    }
    Canvas c = makeCanvas(n, n, Rgba{0, 0, 0, 0});
    paintCarrot(c, 11 * k, 62 * k, 40 * k, 33 * k, 10.5f * k, 2.5f * k);
    return c;
}

// The application icon, drawn at each size it is installed at rather than scaled from one
// picture: positions are laid out for 48 pixels and scaled, but outlines never go below a whole
// pixel and the round corners sit on pixel edges, and the small sizes drop the details they
// would only blur (inner ears, cheeks); below 48 pixels the eyes are blocks of whole pixels.
Canvas appIcon(int n)
{
    const float k = float(n) / 48.0f;
    const bool small = n < 32;
    const float outline = std::max(1.0f, std::round(1.5f * k));
    Canvas c = makeCanvas(n, n, Rgba{0, 0, 0, 0});
    auto at = [k](float v) { return v * k; };
    // the background tile: a square with round corners on whole pixels
    const float centre = float(n) / 2;
    const float margin = std::round(at(1.0f));
    const float corner = std::max(3.0f, std::round(at(6.0f)));
    const float half = centre - margin - corner;
    auto rounded = [=](float x, float y) {
        float qx = std::max(std::fabs(x - centre) - half, 0.0f), qy = std::max(std::fabs(y - centre) - half, 0.0f);
        return qx * qx + qy * qy <= corner * corner;
    };
    const float horizon = at(33);
    paintShape(c, rounded, [=](float, float y) {
        return y < horizon ? mixRgba(rgbaHex(0xffff9a), rgbaHex(0xffe65a), y / horizon) : rgbaHex(0x5cc83a);
    });
    Rgba fur = rgbaHex(0xffffff), shade = rgbaHex(0x3a3046);
    // Rabbit head with tall ears; small ears stand upright so their edges fall on pixel columns.
    const float earTilt = small ? 0.0f : 0.18f;
    const float earX = small ? std::max(2.0f, std::round(at(6.5f))) : at(6.5f);
    const float earHalfWidth = small ? std::max(1.0f, std::round(at(4.2f))) : at(4.2f);
    for (float s : {-1.0f, 1.0f})
        paintShape(c, ellipse(centre + earX * s, at(13), earHalfWidth, at(10), earTilt * s, outline), flat(shade));
    paintShape(c, ellipse(centre, at(28), at(11.5f), at(9.5f), 0, outline), flat(shade));
    for (float s : {-1.0f, 1.0f}) {
        paintShape(c, ellipse(centre + earX * s, at(13), earHalfWidth, at(10), earTilt * s), flat(fur));
        if (!small)
            paintShape(c, ellipse(centre + earX * s, at(13.5f), at(2.1f), at(7), earTilt * s),
                       flat(rgbaHex(0xff9ab8)));
    }
    paintShape(c, ellipse(centre, at(28), at(11.5f), at(9.5f), 0), flat(fur));
    for (float s : {-1.0f, 1.0f}) {
        if (n < 48) {
            // one solid block of whole pixels per eye
            const float eye = std::max(1.0f, std::round(at(3)));
            const float left = std::round(centre + at(4.6f) * s - eye / 2), top = std::round(at(26.5f) - eye / 2);
            paintShape(c, [=](float x, float y) { return x >= left && x < left + eye && y >= top && y < top + eye; },
                       flat(shade));
            continue;
        }
        paintShape(c, ellipse(centre + at(4.6f) * s, at(26.5f), at(1.8f), at(2.3f), 0), flat(shade));
        paintShape(c, ellipse(centre + at(4.1f) * s, at(25.8f), at(0.6f), at(0.6f), 0), flat(fur));
        paintShape(c, ellipse(centre + at(7.5f) * s, at(31), at(2.2f), at(1.3f), 0), flat(rgbaHex(0xffb0c8)));
    }
    if (!small)
        paintShape(c, ellipse(centre, at(30.5f), at(1.6f), at(1.1f), 0), flat(rgbaHex(0xff6f9a)));
    paintCarrot(c, at(28), at(44), at(38), at(34), std::max(1.5f, at(4.2f)), std::max(1.0f, at(1.2f)));
    return c;
}

bool save(const std::string& dir, const char* name, const Canvas& c)
{
    if (writePng(dir + "/" + name, c.width, c.height, canvasBytes(c)))
        return true;
    std::printf("Error: cannot write %s\n", name);
    return false;
}

}  // namespace

bool writeSprites(const std::string& dir)
{
    if (!save(dir, mediaFileName(starTextureFile).c_str(), star()) ||
        !save(dir, mediaFileName(carrotIconFile).c_str(), carrotIcon(10)))
        return false;
    for (int tenths : largerScaleTenths) {
        const std::string name = mediaFileName(scaledMediaName(carrotIconFile, tenths));
        if (!save(dir, name.c_str(), carrotIcon(tenths)))
            return false;
    }
    // every size of the desktop's icon theme; the launcher's own window icon is the 48-pixel one
    for (int size : themeIconSizes) {
        const std::string name = iconFileName(size);
        if (!save(dir, name.c_str(), appIcon(size)))
            return false;
    }
    return true;
}
