// Tiny hand-made fonts for the font and text tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/font.h"
#include "platform/stream.h"

namespace FontFixture {

// A 16-bit font whose glyphs fill their whole cell with ink and whose advances are all `advance`.
inline void MakeFont(Gfx::TFont& font, int advance = 6, int cellHeight = 10, int cellWidth = 6,
                     uint16_t ink = 0, uint16_t key = 0xF81F) {
    font.Clear();
    font.BitsPerPixel = 16;
    font.CellWidth = int16_t(cellWidth);
    font.CellHeight = int16_t(cellHeight);
    font.KeyColor = key;
    for (auto& w : font.Widths) w = int16_t(advance);
    font.Pixels.assign(size_t(cellWidth) * 256 * cellHeight * 2, 0);
    for (size_t i = 0; i < font.Pixels.size(); i += 2) {
        font.Pixels[i] = uint8_t(ink);
        font.Pixels[i + 1] = uint8_t(ink >> 8);
    }
}

// Sets the pixel at column x, row y of glyph ch.
inline void SetPixel(Gfx::TFont& font, uint8_t ch, int x, int y, uint16_t value) {
    size_t at = (size_t(ch) * font.CellHeight + y) * font.RowStride() + size_t(x) * 2;
    font.Pixels[at] = uint8_t(value);
    font.Pixels[at + 1] = uint8_t(value >> 8);
}

// The stored record of a font, header fields given one by one so tests can damage them.
struct Record {
    int32_t id = 7;
    uint32_t signature = Gfx::FontSignature;
    uint16_t bpp = 16;
    int16_t widths[256];
    int16_t cellWidth = 4;
    int16_t cellHeight = 3;
    uint32_t key = 0xF81F;
    int64_t pixelBytes = -1;  // -1: as many as the header asks for

    Record() {
        for (auto& w : widths) w = 3;
    }
    std::vector<uint8_t> Bytes() const {
        Platform::MemoryStream s;
        s.WriteValue(id);
        s.WriteValue(signature);
        s.WriteValue(bpp);
        for (int16_t w : widths) s.WriteValue(w);
        s.WriteValue(cellWidth);
        s.WriteValue(cellHeight);
        s.WriteValue(key);
        int64_t n = pixelBytes >= 0 ? pixelBytes : int64_t(cellWidth) * 256 * cellHeight * (bpp / 8);
        for (int64_t i = 0; i < n; ++i) s.WriteValue(uint8_t(i * 7));
        return s.Bytes();
    }
};

}  // namespace FontFixture
