// A frame's word-run rows and shadow-mask rows made ready for drawing: each row as the spans it
// paints (or halves), neighbouring runs merged, the pixels of each span side by side. A sprite
// makes them once per frame at its first draw and keeps them beside the stored rows, which stay as
// they are; drawing then costs a copy per span instead of a branch per run, and a clipped draw
// finds its first row at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gfx {

struct TSpanRows {
    struct Span {
        uint16_t x;      // first pixel of the span in its row
        uint16_t count;  // pixels
        uint32_t data;   // byte offset of its pixels in Pixels (painted spans)
    };
    std::vector<uint32_t> RowStart;  // rows + 1 entries: the spans of row r are RowStart[r] .. RowStart[r + 1]
    std::vector<Span> Spans;
    std::vector<uint8_t> Pixels;     // 16-bit pixels as the rows store them
    int Width = 0;                   // of the frame: a draw of this many pixels from 0 needs no clipping
    int Rows() const { return RowStart.empty() ? 0 : int(RowStart.size()) - 1; }
};

// The painted spans of height word-run rows. False, with out emptied, when a row breaks the format
// or describes more than width pixels: the row decoders draw such frames, and treat each damage
// their own way (whole and clipped draws stop at different rows).
bool PrepareWordRunSpans(const uint8_t* rows, const uint8_t* end, int width, int height, TSpanRows& out);
// The halved spans of height shadow-mask rows, cut to width; false, with out emptied, when a row
// breaks the format.
bool PrepareShadowSpans(const uint8_t* rows, const uint8_t* end, int width, int height, TSpanRows& out);

// Rows firstRow .. firstRow + rowCount - 1, pixels skip .. skip + count - 1 of each: pixel skip of
// row firstRow goes to target, each next row pitch bytes further.
void DrawSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
               int count);
// The same rows and pixels halved with the shadow mask (ShadowMask565 or ShadowMask555).
void ShadeSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
                int count, uint16_t mask);

}  // namespace Gfx
