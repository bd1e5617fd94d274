/*
 * Holds a font's glyph data and the shared list of cached fonts. Loading checks the whole header
 * before it changes any glyph field, then reads the pixels and converts them to the display's
 * format. Saving writes the same fields in the same order. The glyph cells form one tall strip,
 * which GlyphPixel indexes by character, row and column. The cache list is shared between threads,
 * so the code here takes the display's lock before touching it.
 */
#include "engine/font.h"

#include <cstring>
#include <mutex>

#include "platform/display.h"

namespace Gfx {

using Data::CheckData;

Data::TObjectList<TFont>& FontCacheList() {
    static Data::TObjectList<TFont> list(false);
    return list;
}

// Returns a copy, so a caller can walk the fonts while ReleaseCache or a destructor changes the
// list. The copy holds plain pointers and does not keep a font alive.
std::vector<TFont*> FontCacheSnapshot() {
    std::lock_guard<std::recursive_mutex> lock(Platform::DisplayLock());
    const auto& list = FontCacheList();
    return std::vector<TFont*>(list.begin(), list.end());
}

TFont::TFont() = default;

TFont::~TFont() {
    Pixels.clear();
    ReleaseCache();
    // A font whose cache was destroyed for a display change is still listed; the list must never
    // keep a deleted font.
    std::lock_guard<std::recursive_mutex> lock(Platform::DisplayLock());
    FontCacheList().Remove(this);
}

void TFont::Clear() {
    Pixels.clear();
    Pixels.shrink_to_fit();
    CellHeight = 0;
    std::memset(Widths, 0, sizeof(Widths));
    KeyColor = 0;
    BitsPerPixel = 0;
    CellWidth = 0;
    GlyphSpacing = 0;
    LineSpacing = 0;
}

void TFont::Assign(const Data::TDataObject& source) {
    const auto* other = dynamic_cast<const TFont*>(&source);
    if (!other) {
        Data::TDataObject::Assign(source);
        return;
    }
    Clear();
    CellHeight = other->CellHeight;
    std::memcpy(Widths, other->Widths, sizeof(Widths));
    CellWidth = other->CellWidth;
    BitsPerPixel = other->BitsPerPixel;
    Pixels = other->Pixels;
}

void TFont::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    CheckData(stream.ReadValue<uint32_t>() == FontSignature);
    uint16_t bpp = stream.ReadValue<uint16_t>();
    // The header goes into locals first, so a refused one leaves the glyphs and sizes already held
    // as they were.
    int16_t widths[256];
    for (auto& w : widths) w = stream.ReadValue<int16_t>();
    int16_t cellWidth = stream.ReadValue<int16_t>();
    int16_t cellHeight = stream.ReadValue<int16_t>();
    uint32_t key = stream.ReadValue<uint32_t>();

    // Every size below decides how far the drawing reaches into the pixel block, so a damaged
    // header must be refused here rather than read past the glyphs later.
    CheckData(bpp == 16 || bpp == 24 || bpp == 32);
    CheckData(cellWidth >= 1 && cellWidth <= MaxFontCellSize);
    CheckData(cellHeight >= 1 && cellHeight <= MaxFontCellSize);
    for (int16_t w : widths) CheckData(w >= 0 && w <= cellWidth);
    // Cells of 16 by 20 at 16 bits need 16 * 256 * 20 * 2 = 163840 bytes. The limits above keep
    // this at 64 MiB or less.
    int64_t size = int64_t(cellWidth) * 256 * cellHeight * (bpp / 8);
    // Short data is the stream's read error, found before the block is allocated.
    if (size > stream.Remaining()) throw Platform::EReadError();

    BitsPerPixel = int16_t(bpp);
    std::memcpy(Widths, widths, sizeof(Widths));
    CellWidth = cellWidth;
    CellHeight = cellHeight;
    KeyColor = key;
    Pixels.resize(size_t(size));
    stream.ReadBuffer(Pixels.data(), size);
    ConvertToDisplay();
}

void TFont::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint32_t>(FontSignature);
    stream.WriteValue<uint16_t>(uint16_t(BitsPerPixel));
    for (int16_t w : Widths) stream.WriteValue<int16_t>(w);
    stream.WriteValue<int16_t>(CellWidth);
    stream.WriteValue<int16_t>(CellHeight);
    stream.WriteValue<uint32_t>(KeyColor);
    stream.WriteBuffer(Pixels.data(), int64_t(Pixels.size()));
}

uint32_t TFont::GlyphPixel(uint8_t ch, int x, int y) const {
    // Cell ch starts at row ch * CellHeight of the strip. With 16 by 20 cells at 16 bits,
    // character 65 at (5, 3) is row 1303, so the offset is 1303 * 32 + 10 = 41706. Nothing is
    // range-checked; x and y must lie inside the cell.
    const uint8_t* p = Pixels.data() + (size_t(ch) * CellHeight + y) * RowStride() + size_t(x) * BytesPerPixel();
    switch (BitsPerPixel) {
        case 16: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
        case 24: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

}  // namespace Gfx
