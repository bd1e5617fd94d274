// Bitmap fonts: 256 glyph cells of one size and depth, drawn in any colour by adding the colour
// to the glyph's ink pixels. A font may keep a cache surface with every glyph pre-drawn in one
// colour, so that text in that colour is blitted instead of drawn into a locked surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "platform/surface.h"

namespace Gfx {

using Platform::Surface;
using Platform::TRect;

// The first bytes of every font record after its ID: "FONT".
constexpr uint32_t FontSignature = 0x544E4F46;
// Largest cell side a font file may declare; the game's fonts are far smaller.
constexpr int MaxFontCellSize = 256;

class TFont : public Data::TDataObject {
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Copies the glyphs and their sizes; not the key colour, the spacings or the cache.
    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    // Frees the glyphs; the cache is left alone.
    void Clear() override;

    // Draws one glyph with its top-left at (x, y), clipped to the surface and to clip when given;
    // returns the glyph's advance width whether anything was drawn or not.
    int DrawChar(Surface* surface, int x, const TRect* clip, uint32_t color, uint8_t ch, int y);

    // --- Text in code page 1250 (text_layout.cpp, text_draw.cpp) ---
    // Draws the text from (x, y); '\n' and '\r' start a new line. Returns the text's length.
    int DrawText(Surface* surface, int x, const TRect* clip, uint32_t color, const std::string& text, int y);
    // Width of the whole text as one line; line breaks are measured like any glyph.
    int GetTextWidth(const std::string& text) const;
    int GetMaxLineWidth(const std::string& text) const;
    int GetTextHeight(const std::string& text) const;
    // Breaks the text into lines of at most the rectangle's width and draws them from its top.
    void DrawTextWrapped(Surface* surface, const TRect& rect, const TRect* clip, uint32_t color,
                         const std::string& text);
    // The text with "\r" inserted at every break the line breaking makes.
    std::string WrapText(int width, const std::string& text) const;
    // WrapText for a text that continues a line already holding x pixels: x becomes the width of
    // the last line, y grows by a cell height for every line after the first.
    std::string WrapTextFrom(int width, const std::string& text, int& x, int& y) const;
    int GetWrappedHeight(const std::string& text, int width) const;
    // Shortens the text with "..." after its position-th character (-1: at its end) until its
    // widest line fits the width, or its lines fit the box.
    void ShortenToWidth(std::string& text, int width, int position) const;
    void ShortenToSize(std::string& text, int width, int position, int height) const;

    // Width of one character as text layout counts it: its advance plus the glyph spacing.
    int CharWidth(uint8_t ch) const { return Widths[ch] + GlyphSpacing; }

    // --- The cache (font.cpp) ---
    void CreateCache(uint32_t color, uint32_t key);
    void ReleaseCache();
    void RebuildCache();
    void RestoreCache();
    void BuildCache();
    void DestroyCache();

    // Glyph pixels in the display's format: 256 cells stacked vertically, each CellWidth wide.
    std::vector<uint8_t> Pixels;
    int16_t CellHeight = 0;
    int16_t Widths[256] = {};
    int16_t CellWidth = 0;
    int16_t BitsPerPixel = 0;
    uint32_t KeyColor = 0;
    int32_t GlyphSpacing = 0;
    int32_t LineSpacing = 0;
    Platform::SurfacePtr CacheSurface;
    bool Cached = false;
    uint32_t CacheColor = 0;
    uint32_t CacheKey = 0;

    int BytesPerPixel() const { return BitsPerPixel / 8; }
    int RowStride() const { return CellWidth * BytesPerPixel(); }
    // The glyph pixel at column x, row y of cell ch, zero-extended.
    uint32_t GlyphPixel(uint8_t ch, int x, int y) const;

    // Draws the part (sx, sy, w, h) of glyph ch into memory of the font's depth at target, adding
    // color (already in the display's format) to every ink pixel.
    void DrawGlyphToMemory(uint8_t* target, int pitch, uint8_t ch, int sx, int sy, int w, int h,
                           uint32_t color) const;

private:
    void ConvertToDisplay();
};

// What fonts need of the display framework: whether there is one, its depth, and off-screen
// surfaces for the glyph caches. (565 or 555 is the graphics state's DisplayIs565.)
struct TFontDisplay {
    bool exists = false;
    int bitsPerPixel = 16;
    std::function<Platform::SurfacePtr(int width, int height)> createOffscreenSurface;
};
// Stands in for the display framework while there is none (D3DFrame::D3DFramework is null): the
// data tool and tests set it to draw and cache without a framework.
TFontDisplay& FontDisplay();

// Every font that has a cache, so caches can follow display changes and lost surfaces.
// The list does not own its fonts. Fonts are cached on the loading worker too: the list changes
// and is walked only under the display's lock (Platform::DisplayLock).
Data::TObjectList<TFont>& FontCacheList();
// The listed fonts as they are now, taken under the display's lock.
std::vector<TFont*> FontCacheSnapshot();

}  // namespace Gfx
