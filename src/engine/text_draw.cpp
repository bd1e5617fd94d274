// Drawing text with a bitmap font.
#include "engine/font.h"
#include "engine/text_layout.h"

namespace Gfx {

int TFont::DrawText(Surface* surface, int x, const TRect* clip, uint32_t color, const std::string& text, int y) {
    const int startX = x;
    for (char c : text) {
        // Each break byte steps down by itself, so "\r\n" moves y by two lines.
        if (c == '\n' || c == '\r') {
            x = startX;
            y += CellHeight + LineSpacing;
            continue;
        }
        x += DrawChar(surface, x, clip, color, uint8_t(c), y) + GlyphSpacing;
    }
    return int(text.size());
}

void TFont::DrawTextWrapped(Surface* surface, const TRect& rect, const TRect* clip, uint32_t color,
                            const std::string& text) {
    // A given clip replaces rect as the cutting area; the two are not intersected.
    const TRect* area = clip ? clip : &rect;
    int y = rect.top;
    for (const auto& line : BreakTextLines(*this, text, rect.Width(), TWordSplit::Continue)) {
        DrawText(surface, rect.left, area, color, line.text, y);
        // The lines carry no break characters, so the step is made here, without LineSpacing, as
        // GetWrappedHeight counts it.
        y += CellHeight;
    }
}

}  // namespace Gfx
