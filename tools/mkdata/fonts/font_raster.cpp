// TrueType to bitmap font. The game draws glyphs by adding a colour to every ink pixel, so there
// is no room for grey edges: glyphs are rendered in one bit, hinted for the pixel grid.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "fonts.h"
#include "platform/codepage.h"

namespace MkData {

namespace {

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const std::string& path) {
        if (FT_Init_FreeType(&library)) throw std::runtime_error("FreeType could not be started");
        if (FT_New_Face(library, path.c_str(), 0, &face)) {
            FT_Done_FreeType(library);
            throw std::runtime_error("cannot open the TrueType font " + path);
        }
    }
    ~FreeType() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

struct Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> bits;  // one byte per pixel, 1 = ink
};

bool HasGlyph(uint8_t byte) {
    // Control characters and the bytes the code page leaves unassigned have no glyph.
    if (byte < 32 || byte == 0x7F) return false;
    switch (byte) {
        case 0x81: case 0x83: case 0x88: case 0x90: case 0x98: return false;
        default: return true;
    }
}

}  // namespace

std::string TrueTypeFolder() {
    const char* dir = std::getenv("THORNVALE_TTF_DIR");
    return dir && *dir ? std::string(dir) : std::string("/usr/share/fonts/truetype/dejavu");
}

void RasterizeFont(const RasterOptions& options, Gfx::TFont& font) {
    FreeType ft(options.facePath);
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.pixelSize)))
        throw std::runtime_error("the font has no size " + std::to_string(options.pixelSize));
    const int ascender = int((ft.face->size->metrics.ascender + 63) >> 6);
    const int descender = int(ft.face->size->metrics.descender >> 6);  // negative
    const int cellHeight = ascender - descender;

    // Figures from a face of their own, when the font asks for narrower ones than its face has.
    std::unique_ptr<FreeType> figures;
    if (!options.figureFacePath.empty()) {
        figures = std::make_unique<FreeType>(options.figureFacePath);
        if (FT_Set_Pixel_Sizes(figures->face, 0, FT_UInt(options.figurePixelSize)))
            throw std::runtime_error("the figures' font has no size " + std::to_string(options.figurePixelSize));
    }

    Glyph glyphs[256];
    int cellWidth = 1;
    for (int b = 0; b < 256; ++b) {
        if (!HasGlyph(uint8_t(b))) continue;
        const bool figure = b >= '0' && b <= '9';
        FT_Face face = figure && figures ? figures->face : ft.face;
        char32_t cp = Platform::Cp1250ToCodePoint(uint8_t(b));
        if (cp == 0xA0) cp = ' ';  // no-break space: as wide as a space
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph& g = glyphs[b];
        g.left = std::max(0, int(slot->bitmap_left));
        g.top = ascender - slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.bits.assign(size_t(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < g.width; ++x) {
                bool ink = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                                          : row[x] >= 128;
                g.bits[size_t(y) * g.width + x] = ink ? 1 : 0;
            }
        }
        // Glyphs are drawn only over their advance, so ink that reaches further widens it.
        g.advance = std::max(int((slot->advance.x + 32) >> 6), g.left + g.width) + options.extraAdvance;
        if (figure && figures) {
            // As narrow as their ink and one pixel between them.
            g.left = 0;
            g.advance = g.width + 1 + options.extraAdvance;
        }
        cellWidth = std::max(cellWidth, g.advance);
    }

    font.Clear();
    font.BitsPerPixel = 16;
    font.CellWidth = int16_t(cellWidth);
    font.CellHeight = int16_t(cellHeight);
    font.KeyColor = options.key;
    font.Pixels.assign(size_t(cellWidth) * 256 * cellHeight * 2, 0);
    for (size_t i = 0; i < font.Pixels.size(); i += 2) {
        font.Pixels[i] = uint8_t(options.key);
        font.Pixels[i + 1] = uint8_t(options.key >> 8);
    }
    for (int b = 0; b < 256; ++b) {
        const Glyph& g = glyphs[b];
        font.Widths[b] = int16_t(g.advance);
        for (int y = 0; y < g.rows; ++y) {
            int cy = g.top + y;
            if (cy < 0 || cy >= cellHeight) continue;
            for (int x = 0; x < g.width; ++x) {
                int cx = g.left + x;
                if (cx >= cellWidth || !g.bits[size_t(y) * g.width + x]) continue;
                size_t at = (size_t(b) * cellHeight + cy) * font.RowStride() + size_t(cx) * 2;
                font.Pixels[at] = uint8_t(options.ink);
                font.Pixels[at + 1] = uint8_t(options.ink >> 8);
            }
        }
    }
}

}  // namespace MkData
