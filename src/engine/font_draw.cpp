// Glyph drawing and the glyph cache.
#include "engine/font.h"
#include "engine/pixel_rows.h"

namespace Gfx {

void TFont::DrawGlyphToMemory(uint8_t* target, int pitch, uint8_t ch, int sx, int sy, int w, int h,
                              uint32_t color) const {
    if (w <= 0 || h <= 0) return;
    const int bpp = BytesPerPixel();
    const uint8_t* source = Pixels.data() + (size_t(ch) * CellHeight + sy) * RowStride() + size_t(sx) * bpp;
    for (int row = 0; row < h; ++row, source += RowStride(), target += pitch) {
        switch (BitsPerPixel) {
            case 16: TintRowKeyed16(source, target, w, KeyColor, color); break;
            case 24: TintRowKeyed24(source, target, w, KeyColor, color); break;
            default: TintRowKeyed32(source, target, w, KeyColor, color); break;
        }
    }
}

void TFont::ConvertToDisplay() {}

int TFont::DrawChar(Surface*, int, const TRect*, uint32_t, uint8_t ch, int) { return Widths[ch]; }

void TFont::CreateCache(uint32_t color, uint32_t key) {
    if (Cached) return;
    CacheColor = color;
    CacheKey = key;
    BuildCache();
    FontCacheList().Add(this);
}

void TFont::BuildCache() {
    ReleaseCache();
    Cached = true;
}

void TFont::DestroyCache() { Cached = false; }

void TFont::ReleaseCache() {
    if (!Cached) return;
    DestroyCache();
    FontCacheList().Remove(this);
}

void TFont::RebuildCache() {
    if (!Cached) return;
    DestroyCache();
    BuildCache();
}

void TFont::RestoreCache() { RebuildCache(); }

}  // namespace Gfx
