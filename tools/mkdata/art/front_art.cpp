/*
 * Paints gradients, glows, silhouettes, panels and text straight into the caller's canvas, pixel
 * by pixel. Most painters blend over what is there, so the order of calls decides what covers
 * what; grain and layers rework pixels already painted and come after them. Only text keeps state
 * between calls: a string is decoded to code points, and their glyphs come from FreeType faces
 * that are opened on first use and shared by later calls, along with the pixel size and glyph slot
 * each face holds.
 */
#include "front_art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "fonts.h"
#include "noise.h"
#include "raster.h"

namespace MkData {

namespace {

// The faces are opened once per run of the tool.
class Faces {
public:
    Faces() {
        if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType could not be started");
    }
    ~Faces() {
        // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns
        // and the handles in the map would then dangle.
        for (auto& [name, face] : faces_) FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }
    // The cache keeps ownership, so callers must not close the face. A failed open throws before
    // anything is stored, and a later call tries the file again.
    FT_Face Get(const std::string& name) {
        auto it = faces_.find(name);
        if (it != faces_.end()) return it->second;
        FT_Face face = nullptr;
        std::string path = TrueTypeFolder() + "/" + name;
        if (FT_New_Face(library_, path.c_str(), 0, &face)) throw std::runtime_error("cannot open the TrueType font " + path);
        faces_[name] = face;
        return face;
    }
    static Faces& Instance() {
        static Faces f;
        return f;
    }

private:
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

std::u32string DecodeUtf8(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t b = uint8_t(utf8[i]);
        // The lead byte gives the number of continuation bytes, six bits each. For C3 A9, 0xC3
        // leaves 3, and 3 << 6 | 0x29 is U+00E9. The bound in the loop below stops a sequence cut
        // off by the end of the string from reading past it.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra && i + size_t(k) < utf8.size(); ++k) cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace

uint32_t Lighter(uint32_t argb, float t) { return (argb & 0xFF000000) | (MixColor(argb, 0xFFFFFFFF, t) & 0xFFFFFF); }

void VerticalGradient(Canvas& c, int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
    for (int j = 0; j < h; ++j) {
        // Dividing by h - 1 puts the exact bottom colour on the last row; a single row takes the
        // top colour instead of dividing by zero.
        uint32_t colour = MixColor(top, bottom, h > 1 ? float(j) / float(h - 1) : 0.0f);
        for (int i = 0; i < w; ++i) c.Blend(x + i, y + j, colour);
    }
}

void SoftGlow(Canvas& c, float cx, float cy, float r, uint32_t argb) {
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
        for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy) / r;
            // Squaring the falloff makes the rim fade gently: halfway out, a quarter of the
            // strength is left.
            if (d < 1) c.Blend(x, y, argb, (1 - d) * (1 - d));
        }
}

void Skyline(Canvas& c, int y0, int y1, float scale, uint32_t top, uint32_t bottom, uint32_t seed) {
    for (int x = 0; x < c.Width(); ++x) {
        float n = FractalNoise(float(x), 0.5f, scale, 2, seed);
        float sky = float(y0) + float(y1 - y0) * n;
        for (int y = int(sky); y < c.Height(); ++y) {
            // The floor of 1 avoids a division by zero where the ground starts at the canvas's
            // bottom edge.
            float t = (float(y) - sky) / std::max(1.0f, float(c.Height()) - sky);
            // The first row is weighted by the part of it below the skyline, which smooths the
            // edge: at sky 40.25, row 40 gets 0.75.
            c.Blend(x, y, MixColor(top, bottom, t), y == int(sky) ? 1 - (sky - float(int(sky))) : 1.0f);
        }
    }
}

void CastleSilhouette(Canvas& c, float cx, float baseY, float size, uint32_t body, uint32_t windows) {
    const float s = size / 100.0f;
    // The castle is laid out in hundredths of its size, with y pointing up from the base; the
    // flag's tip at 100 makes it exactly `size` high.
    auto at = [&](float x, float y) { return PointF{cx + x * s, baseY - y * s}; };
    auto box = [&](float x, float y, float w, float h) {
        FillPolygonAA(c, {at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h)}, body);
    };
    if (body >> 24) {
        box(-60, 0, 120, 40);  // the wall with its battlements
        // Merlons are 4 wide with gaps of 4, and the test on k + 4 keeps the last one from
        // overhanging the wall.
        for (float k = -60; k + 4 <= 60; k += 8) box(k, 40, 4, 5);
        for (float tx : {-70.0f, 50.0f}) {  // corner towers with pointed roofs
            box(tx, 0, 20, 65);
            FillPolygonAA(c, {at(tx - 3, 65), at(tx + 23, 65), at(tx + 10, 88)}, body);
        }
        box(-18, 0, 36, 80);  // the keep, its battlements, the flag
        for (float k = -18; k + 4 <= 18; k += 8) box(k, 80, 4, 5);
        box(-2, 85, 4, 15);
        FillPolygonAA(c, {at(2, 100), at(16, 96), at(2, 92)}, body);
    }
    if (windows >> 24) {
        for (float wx : {-6.0f, 6.0f}) FillEllipseAA(c, cx + wx * s, baseY - 59 * s, 3 * s, 3 * s, windows);
        for (float wx : {-60.0f, 60.0f}) FillEllipseAA(c, cx + wx * s, baseY - 50 * s, 2.2f * s, 2.2f * s, windows);
        // The gate glows at a quarter of the window colour, and is made opaque even if that colour
        // is translucent.
        FillPolygonAA(c, {at(-8, 0), at(8, 0), at(8, 16), at(-8, 16)}, ScaleColor(windows, 0.25f) | 0xFF000000);
    }
}

void BevelPanel(Canvas& c, int x, int y, int w, int h, float radius, uint32_t face, uint32_t outline) {
    const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const float px = float(i) + 0.5f, py = float(j) + 0.5f;
            // The sign is flipped so that edge grows inwards from the outline; rim below turns
            // negative within 2.5 pixels of it.
            const float edge = -RoundRectDistance(px, py, l, t, r, b, radius);
            if (edge <= -0.5f) continue;
            // Light from the top left: bright upper rim, dark lower rim, the face shaded between.
            const float rim = -RoundRectDistance(px, py, l + 2.5f, t + 2.5f, r - 2.5f, b - 2.5f, std::max(0.0f, radius - 2.5f));
            // The face runs from about 1.3 times its colour at the top left to 0.95 at the bottom
            // right.
            uint32_t colour = ScaleColor(face, 1.1f + 0.2f * (1.0f - float(j - y) / float(h)) - 0.15f * float(i - x) / float(w));
            if (rim < 0) colour = j - y < h / 2 ? Lighter(face, 0.45f) : ScaleColor(face, 0.5f);
            // Tested last so that the outline wins over the rim, leaving about one pixel of rim
            // visible.
            if (edge < 1.5f) colour = outline;
            c.Blend(i, j, colour, std::clamp(edge + 0.5f, 0.0f, 1.0f));
        }
}

void AddGrain(Canvas& c, int x, int y, int w, int h, float scale, float strength, uint32_t seed) {
    for (int j = std::max(0, y); j < std::min(c.Height(), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(c.Width(), x + w); ++i) {
            uint32_t& p = c.At(i, j);
            if ((p >> 24) == 0) continue;
            float n = FractalNoise(float(i), float(j), scale, 3, seed);
            // Noise of 0.5 leaves a pixel unchanged; at strength 0.15 the extremes 0 and 1 scale
            // it by 0.85 and 1.15.
            p = ScaleColor(p, 1.0f + (n - 0.5f) * 2 * strength);
        }
}

void LayOver(Canvas& dst, const Canvas& layer, float opacity, int dx, int dy) {
    // Opacity is scaled to 256, not 255, so that the shift by 8 below returns the layer's alpha
    // unchanged at full opacity.
    const uint32_t o = uint32_t(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 256));
    if (o == 0) return;
    for (int y = std::max(0, dy); y < std::min(dst.Height(), dy + layer.Height()); ++y)
        for (int x = std::max(0, dx); x < std::min(dst.Width(), dx + layer.Width()); ++x) {
            const uint32_t s = layer.Get(x - dx, y - dy);
            const uint32_t a = ((s >> 24) * o) >> 8;
            if (a == 0) continue;
            uint32_t& d = dst.At(x, y);
            auto ch = [&](int shift) {
                // The weights a and 255 - a add up to 255, so a channel cannot overflow into its
                // neighbour: 200 over 100 at a = 128 gives 150.
                return ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
            };
            d = 0xFF000000 | ch(16) | ch(8) | ch(0);
        }
}

int DrawTrueTypeText(Canvas& c, const std::string& utf8, const std::string& faceName, int pixelSize, float x,
                     float baseline, uint32_t argb, bool centred, int outline, uint32_t outlineArgb) {
    FT_Face face = Faces::Instance().Get(faceName);
    // The face is shared and remembers its last size, so the size must be set on every call before
    // measuring.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) throw std::runtime_error("the font has no such size");
    const std::u32string text = DecodeUtf8(utf8);
    int width = 0;
    // Advances are in 1/64 pixel, hence the shift. Characters that fail to load are skipped here
    // and in the drawing pass alike, so centring matches what is drawn.
    for (char32_t cp : text)
        if (!FT_Load_Char(face, cp, FT_LOAD_DEFAULT)) width += int(face->glyph->advance.x >> 6);
    if (centred) x -= float(width) / 2;
    auto pass = [&](int dx, int dy, uint32_t colour) {
        float pen = x;
        for (char32_t cp : text) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
            // The face has a single glyph slot, which the next load overwrites, so the bitmap is
            // used up before moving on.
            const FT_GlyphSlot g = face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    // Rows are pitch bytes apart, which may be more than the width.
                    const uint8_t v = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                    if (v)
                        c.Blend(int(pen) + g->bitmap_left + int(col) + dx, int(baseline) - g->bitmap_top + int(row) + dy,
                                colour, float(v) / 255.0f);
                }
            pen += float(g->advance.x >> 6);
        }
    };
    // The rim is the whole text stamped at each offset in a rough disc. The + 1 keeps the
    // diagonals at outline 1 (8 stamps); at 2 only the four corners drop out (20 stamps).
    for (int oy = -outline; oy <= outline; ++oy)
        for (int ox = -outline; ox <= outline; ++ox)
            if ((ox || oy) && ox * ox + oy * oy <= outline * outline + 1) pass(ox, oy, outlineArgb);
    // The fill goes last, to cover the stamps that fall inside the letters.
    pass(0, 0, argb);
    return width;
}

}  // namespace MkData
