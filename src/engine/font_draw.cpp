// Glyph drawing and the glyph cache.
#include "engine/font.h"

namespace Gfx {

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
