// Glyph drawing and the glyph cache.
#include <mutex>
#include <unordered_set>

#include "engine/d3d_framework.h"
#include "engine/font.h"
#include "engine/graphics_state.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "platform/display.h"
#include "platform/exceptions.h"

namespace Gfx {

namespace {

uint32_t PixelMask(int bitsPerPixel) {
    return bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1;
}

// A 565 colour that a 555 display shows as the 555 pixel p (the inverse of RGB565To555).
uint32_t RGB555To565(uint32_t p) { return ((p & 0x7FE0) << 1) | (p & 0x1F); }

}  // namespace

TFontDisplay& FontDisplay() {
    static TFontDisplay display;
    return display;
}

namespace {

// The display framework when the game has made one; otherwise what a test or the data tool set.
TFontDisplay CurrentDisplay() {
    D3DFrame::TD3DFramework* framework = D3DFrame::D3DFramework;
    if (!framework) return FontDisplay();
    TFontDisplay display;
    display.exists = true;
    display.bitsPerPixel = int(framework->ModeDescription().pixelFormat.rgbBitCount);
    display.createOffscreenSurface = [framework](int width, int height) {
        return framework->CreateOffscreenSurface(width, height);
    };
    return display;
}

}  // namespace

void TFont::ConvertToDisplay() {
    const TFontDisplay display = CurrentDisplay();
    if (!display.exists) return;
    if (BitsPerPixel == 16 && display.bitsPerPixel == 16) {
        if (!DisplayIs565) {
            ConvertRect565To555(Pixels.data(), Pixels.data(), CellWidth, 256 * CellHeight, RowStride(), RowStride());
            KeyColor = RGB565To555(KeyColor);
        }
        return;
    }
    if (BitsPerPixel == display.bitsPerPixel && (BitsPerPixel == 24 || BitsPerPixel == 32)) return;
    throw EGraphicsError("Unsupported pixel format conversion.");
}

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

int TFont::DrawChar(Surface* surface, int x, const TRect* clip, uint32_t color, uint8_t ch, int y) {
    const int advance = Widths[ch];
    if (!surface || Pixels.empty()) return advance;
    Platform::SurfaceDesc desc;
    if (surface->GetSurfaceDesc(desc) != Platform::DD_OK) return advance;
    TRect r = Platform::IntersectRect(TRect{x, y, x + advance, y + CellHeight},
                                      TRect{0, 0, int32_t(desc.width), int32_t(desc.height)});
    if (clip) r = Platform::IntersectRect(r, *clip);
    if (r.IsEmpty()) return advance;

    if (Cached && CacheSurface && color == CacheColor) {
        TRect source{ch * CellWidth + r.left - x, r.top - y, 0, 0};
        source.right = source.left + r.Width();
        source.bottom = source.top + r.Height();
        surface->Blt(&r, CacheSurface.get(), &source, Platform::BLT_KEYSRC | Platform::BLT_WAIT, nullptr);
        return advance;
    }

    // Glyph pixels are in the display's layout; a surface of another depth cannot take them.
    if (int(desc.pixelFormat.rgbBitCount) != BitsPerPixel) return advance;
    if (BitsPerPixel == 16 && !DisplayIs565) color = RGB565To555(color);
    Platform::SurfaceDesc locked;
    if (surface->Lock(&r, locked, Platform::LOCK_WAIT) != Platform::DD_OK) return advance;
    DrawGlyphToMemory(static_cast<uint8_t*>(locked.surface), locked.pitch, ch, r.left - x, r.top - y, r.Width(),
                      r.Height(), color);
    surface->Unlock(&r);
    return advance;
}

void TFont::CreateCache(uint32_t color, uint32_t key) {
    if (!CurrentDisplay().exists || Cached) return;
    CacheColor = color;
    CacheKey = key;
    BuildCache();
    std::lock_guard<std::recursive_mutex> lock(Platform::DisplayLock());
    FontCacheList().Add(this);
}

void TFont::BuildCache() {
    // Only the old surface goes: the font stays listed, so RecreateAllSurfaces can build every
    // listed cache without taking fonts off the list it walks.
    DestroyCache();
    const TFontDisplay display = CurrentDisplay();
    if (!display.createOffscreenSurface || Pixels.empty()) return;

    // The cache is filled with its key and the glyphs drawn over it, so a glyph pixel that comes
    // out as the key would vanish from cached text. Choose a key no glyph pixel produces.
    const uint32_t mask = PixelMask(BitsPerPixel);
    const bool to555 = BitsPerPixel == 16 && !DisplayIs565;
    const uint32_t tint = to555 ? RGB565To555(CacheColor) : CacheColor;
    std::unordered_set<uint32_t> produced;
    for (int ch = 0; ch < 256; ++ch)
        for (int y = 0; y < CellHeight; ++y)
            for (int x = 0; x < Widths[ch]; ++x) {
                uint32_t p = GlyphPixel(uint8_t(ch), x, y);
                if (p != KeyColor) produced.insert((p + tint) & mask);
            }
    uint32_t key = (to555 ? RGB565To555(CacheKey) : CacheKey) & mask;
    if (produced.count(key)) {
        key = KeyColor & mask;
        while (produced.count(key)) key = (key + 1) & mask;
        CacheKey = to555 ? RGB555To565(key) : key;
    }

    CacheSurface = display.createOffscreenSurface(256 * CellWidth, CellHeight);
    if (!CacheSurface) return;
    Platform::ColorKey ck{key, key};
    CacheSurface->SetColorKey(Platform::CKEY_SRCBLT, &ck);
    FillSurfaceRect(CacheSurface.get(), 0, 0, 256 * CellWidth, CellHeight, CacheKey, nullptr);
    for (int ch = 0; ch < 256; ++ch) DrawChar(CacheSurface.get(), ch * CellWidth, nullptr, CacheColor, uint8_t(ch), 0);
    Cached = true;
}

void TFont::DestroyCache() {
    CacheSurface.reset();
    Cached = false;
}

void TFont::ReleaseCache() {
    if (!Cached) return;
    DestroyCache();
    std::lock_guard<std::recursive_mutex> lock(Platform::DisplayLock());
    FontCacheList().Remove(this);
}

void TFont::RebuildCache() {
    if (!Cached) return;
    DestroyCache();
    BuildCache();
}

void TFont::RestoreCache() { RebuildCache(); }

}  // namespace Gfx
