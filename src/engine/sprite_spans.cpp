/*
 * Turns rows of runs into a flat table of spans with their pixels, and later paints or halves a
 * rectangle of that table. The two Prepare functions check a whole frame once and collect it
 * through SpanWriter, so drawing reads the table without testing it again. DrawSpans and
 * ShadeSpans differ just in what they do per span: PaintSpans settles the rows and the need for
 * clipping, then WalkSpans visits the spans. A table emptied by a failed Prepare has no rows and
 * draws nothing.
 */
#include "engine/sprite_spans.h"

#include <algorithm>
#include <cstring>

#include "engine/unaligned_words.h"
#include "platform/pixel_copy.h"

namespace Gfx {

namespace {

// Collects the spans of one row after another; a span that starts where the row's last one ends
// joins it.
class SpanWriter {
public:
    // Room for one start per row plus the closing entry that Finish adds. StartRow must come
    // before a row's first Add, which reads RowStart.back().
    SpanWriter(TSpanRows& out, int width, int height) : out_(out) {
        out_ = TSpanRows{};
        out_.Width = width;
        out_.RowStart.reserve(size_t(height) + 1);
    }
    void StartRow() { out_.RowStart.push_back(uint32_t(out_.Spans.size())); }
    // count pixels from x; pixels (count of them) or a single repeated value when repeat is set.
    void Add(int x, int count, const uint8_t* pixels, bool repeat) {
        const uint32_t data = uint32_t(out_.Pixels.size());
        if (pixels) {
            if (repeat) {
                for (int i = 0; i < count; ++i) out_.Pixels.insert(out_.Pixels.end(), pixels, pixels + 2);
            } else {
                out_.Pixels.insert(out_.Pixels.end(), pixels, pixels + 2 * size_t(count));
            }
        }
        // The test against the row's start keeps rows apart: without it, a run at x 10 would join
        // the previous row's span if that ended at 10. Joining leaves data alone, since the new
        // pixels were just appended right behind the span's own.
        if (out_.Spans.size() > out_.RowStart.back()) {
            TSpanRows::Span& last = out_.Spans.back();
            if (last.x + last.count == x) {
                last.count = uint16_t(last.count + count);
                return;
            }
        }
        out_.Spans.push_back(TSpanRows::Span{uint16_t(x), uint16_t(count), data});
    }
    bool Finish() {
        // The extra entry is the end of the last row: WalkSpans reads RowStart[r + 1] for it as
        // for the others.
        StartRow();
        return true;
    }
    bool Fail() {
        out_ = TSpanRows{};
        return false;
    }

private:
    TSpanRows& out_;
};

// The end of the row at p by its length word, which must be at least minLength and fit before
// end; null when it does not.
const uint8_t* RowEnd(const uint8_t* p, const uint8_t* end, int minLength) {
    if (!p || end - p < 2) return nullptr;
    // The length counts its own two bytes, so a word-run row of length 2 is valid and empty.
    const uint16_t length = Load16(p);
    return length >= minLength && end - p >= length ? p + length : nullptr;
}

template <bool Clip, typename Paint>
void WalkSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
               int count, Paint paint) {
    const uint32_t* start = spans.RowStart.data() + firstRow;
    const TSpanRows::Span* all = spans.Spans.data();
    const int stop = skip + count;
    for (int i = 0; i < rowCount; ++i, target += pitch) {
        const TSpanRows::Span* s = all + start[i];
        const TSpanRows::Span* last = all + start[i + 1];
        for (; s < last; ++s) {
            if (!Clip) {
                paint(*s, 0, target + 2 * s->x, int(s->count));
                continue;
            }
            // With skip 10 and count 20, a span of 10 pixels at x 5 gives a = 10 and b = 15: its
            // pixels from the sixth on, five of them, go to the start of target.
            const int a = std::max(int(s->x), skip), b = std::min(int(s->x) + int(s->count), stop);
            if (a < b) paint(*s, a - s->x, target + 2 * (a - skip), b - a);
        }
    }
}

// The rows asked for, cut to the rows the spans have; whole rows need no clipping of their spans.
template <typename Paint>
void PaintSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
                int count, Paint paint) {
    if (firstRow < 0) {
        // Asked for 10 rows from row -3, this moves target down three rows and draws 7 from row 0.
        target -= pitch * firstRow;
        rowCount += firstRow;
        firstRow = 0;
    }
    rowCount = std::min(rowCount, spans.Rows() - firstRow);
    // Also stops a table without rows here, before WalkSpans would index its empty RowStart.
    if (rowCount <= 0 || count <= 0) return;
    if (skip <= 0 && skip + count >= spans.Width) {
        // A negative skip leaves a gap on the left: at skip -4, pixel 0 of the row lands 8 bytes
        // after target.
        WalkSpans<false>(spans, target - 2 * skip, pitch, firstRow, rowCount, 0, spans.Width, paint);
    } else {
        WalkSpans<true>(spans, target, pitch, firstRow, rowCount, skip, count, paint);
    }
}

}  // namespace

bool PrepareWordRunSpans(const uint8_t* rows, const uint8_t* end, int width, int height, TSpanRows& out) {
    SpanWriter writer(out, width, height);
    const uint8_t* p = rows;
    for (int r = 0; r < height; ++r) {
        writer.StartRow();
        const uint8_t* rowEnd = RowEnd(p, end, 2);
        if (!rowEnd) return writer.Fail();
        const uint8_t* q = p + 2;
        int pos = 0;
        for (bool open = rowEnd - p > 2; open;) {
            if (rowEnd - q < 2) return writer.Fail();
            // Two run bytes come first, then the pixels of the low one, then those of the high
            // one. The row must end by a high byte of 0; running out of bytes before it fails the
            // frame.
            const int8_t control[2] = {int8_t(q[0]), int8_t(q[1])};
            q += 2;
            for (int half = 0; half < 2 && open; ++half) {
                const int c = control[half];
                if (c == 0) {
                    // A low byte of 0 is padding; a high byte of 0 ends the row.
                    open = half == 0;
                    continue;
                }
                if (c > 0) {
                    if (rowEnd - q < 2 * c || pos + c > width) return writer.Fail();
                    writer.Add(pos, c, q, false);
                    q += 2 * c;
                    pos += c;
                } else if (c >= -32 || c == -128) {
                    // One stored pixel repeated -c times: -5 paints 5 pixels, -128 paints 128. The
                    // values between, -127 to -33, skip instead.
                    if (rowEnd - q < 2 || pos - c > width) return writer.Fail();
                    writer.Add(pos, -c, q, true);
                    q += 2;
                    pos -= c;
                } else {
                    // Skips 1 to 95 pixels: -40 moves on by 8.
                    pos += -c - 32;
                    if (pos > width) return writer.Fail();
                }
            }
        }
        // Bytes left between the closing 0 and the row's stated length are passed over.
        p = rowEnd;
    }
    return writer.Finish();
}

bool PrepareShadowSpans(const uint8_t* rows, const uint8_t* end, int width, int height, TSpanRows& out) {
    SpanWriter writer(out, width, height);
    const uint8_t* p = rows;
    for (int r = 0; r < height; ++r) {
        writer.StartRow();
        const uint8_t* rowEnd = RowEnd(p, end, 3);
        if (!rowEnd) return writer.Fail();
        int pos = 0;
        for (const uint8_t* q = p + 2; q < rowEnd && pos < width; ++q) {
            // One byte per run: a negative one halves that many pixels, a positive one skips them.
            // At width 100 and pos 90, a byte of -20 makes a span of 10.
            const int c = int8_t(*q);
            const int n = c < 0 ? -c : c;
            // Halving never reaches past the frame's width.
            if (c < 0) writer.Add(pos, std::min(n, width - pos), nullptr, false);
            pos += n;
        }
        p = rowEnd;
    }
    return writer.Finish();
}

void DrawSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
               int count) {
    const uint8_t* pixels = spans.Pixels.data();
    PaintSpans(spans, target, pitch, firstRow, rowCount, skip, count,
               [pixels](const TSpanRows::Span& s, int first, uint8_t* to, int n) {
                   // first is where clipping cut into the span, in pixels; data is in bytes.
                   Platform::CopyPixels16(pixels + s.data + 2 * size_t(first), to, n);
               });
}

void ShadeSpans(const TSpanRows& spans, uint8_t* target, ptrdiff_t pitch, int firstRow, int rowCount, int skip,
                int count, uint16_t mask) {
    PaintSpans(spans, target, pitch, firstRow, rowCount, skip, count,
               [mask](const TSpanRows::Span&, int, uint8_t* to, int n) { Platform::HalvePixels16(to, n, mask); });
}

}  // namespace Gfx
