/*
 * Decodes, measures, converts and shades packed sprite rows, and copies or tints plain rows under
 * a colour key. Readers split byte-run and word-run rows into bounds-checked runs; several
 * decoders try a quick pass first and turn to a reader when it refuses. Functions on packed rows
 * hand back the start of the next row, or null for one they reject, so a caller walks a frame by
 * feeding each result into the next call. Nothing is kept between calls.
 */
#include "engine/pixel_rows.h"

#include <algorithm>
#include <cstring>

#include "engine/unaligned_words.h"
#include "platform/pixel_copy.h"

namespace Gfx {

namespace {

// Read byte by byte, so that the last pixel of a row does not touch a fourth byte beyond it.
inline uint32_t Load24(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
}
inline void Store24(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
}
// Goes through memcpy because a pixel's address need not be a multiple of 4.
inline uint32_t Load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline void Fill16(uint8_t* target, int count, uint16_t value) { Platform::FillPixels16(target, count, value); }

// Runs of one row, handed out one at a time with their bounds checked.
enum class RunKind { Literal, Repeat, Transparent };
// data points into the packed row itself. A run is good only as long as those bytes are, and the
// converters write back through it.
struct Run {
    RunKind kind;
    int count;
    const uint8_t* data;  // literal pixels or the repeated pixel
};

// Byte-run rows: answers false at the row's 0 byte (next set) or on malformed data (next null).
class ByteRunReader {
public:
    ByteRunReader(const uint8_t* row, const uint8_t* end) : p_(row), end_(end) {}
    // A positive control byte is followed by that many pixels, a negative one by a single pixel to
    // repeat. The row 02 05 00 06 00 FD 07 00 00 gives a literal of the pixels 5 and 6, then three
    // times 7, then the end.
    bool NextRun(Run& run) {
        if (!p_ || p_ >= end_) return Fail();
        int8_t c = int8_t(*p_++);
        if (c == 0) {
            done_ = true;
            return false;
        }
        if (c > 0) {
            if (end_ - p_ < 2 * c) return Fail();
            run = {RunKind::Literal, c, p_};
            p_ += 2 * c;
        } else {
            if (end_ - p_ < 2) return Fail();
            // Negated as an int, since 128 does not fit the signed byte that held -128.
            run = {RunKind::Repeat, -int(c), p_};
            p_ += 2;
        }
        return true;
    }
    // The position after the 0 byte, or null for a malformed row.
    const uint8_t* Next() const { return done_ ? p_ : nullptr; }

private:
    // With p_ null and done_ still false, later calls fail too and Next answers null.
    bool Fail() {
        p_ = nullptr;
        return false;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool done_ = false;
};

// Word-run rows, bounded by the row's own length word and by end.
class WordRunReader {
public:
    // The length word counts itself, so 2 is an empty row and anything less is malformed. On an
    // early return valid_ stays false and the reader gives no runs.
    WordRunReader(const uint8_t* row, const uint8_t* end) {
        if (!row || end - row < 2) return;
        uint16_t length = Load16(row);
        if (length < 2 || end - row < length) return;
        rowEnd_ = row + length;
        p_ = row + 2;
        empty_ = length == 2;
        valid_ = true;
    }
    bool Valid() const { return valid_; }
    bool Empty() const { return empty_; }
    const uint8_t* RowEnd() const { return rowEnd_; }
    // Control bytes come in pairs, the low one first, followed by the low run's data and then the
    // high run's. The high byte therefore waits in high_ while the low run is handed out. The
    // bytes 01 FE 05 00 07 00 are one literal pixel 5, then two pixels of 7.
    bool NextRun(Run& run) {
        for (;;) {
            if (!valid_ || done_ || empty_) return false;
            int8_t c;
            if (haveHigh_) {
                haveHigh_ = false;
                c = high_;
                if (c == 0) {
                    done_ = true;
                    return false;
                }
            } else {
                if (rowEnd_ - p_ < 2) return Fail();
                c = int8_t(p_[0]);
                high_ = int8_t(p_[1]);
                haveHigh_ = true;
                p_ += 2;
                // A low byte of 0 is padding, so the loop goes straight on to the high byte; only
                // a 0 there ends the row.
                if (c == 0) continue;
            }
            if (c > 0) {
                if (rowEnd_ - p_ < 2 * c) return Fail();
                run = {RunKind::Literal, c, p_};
                p_ += 2 * c;
            } else if (c >= -32 || c == -128) {
                if (rowEnd_ - p_ < 2) return Fail();
                run = {RunKind::Repeat, -int(c), p_};
                p_ += 2;
            } else {
                // What remains is -33 to -127, for 1 to 95 pixels without data: -40 skips 8.
                run = {RunKind::Transparent, -int(c) - 32, nullptr};
            }
            return true;
        }
    }
    // Well formed: the row ended with a high byte of 0 (or is the empty row).
    bool Finished() const { return valid_ && (empty_ || done_); }

private:
    // rowEnd_ stays set after a failure, so code that has read runs must ask Finished before it
    // uses RowEnd.
    bool Fail() {
        valid_ = false;
        return false;
    }
    const uint8_t* p_ = nullptr;
    const uint8_t* rowEnd_ = nullptr;
    bool valid_ = false;
    bool empty_ = false;
    bool done_ = false;
    bool haveHigh_ = false;
    int8_t high_ = 0;
};

// Writes pixels first .. first + n - 1 of a run to target (already positioned), keyed as asked.
inline void EmitRun(const Run& run, int first, int n, uint8_t* target, bool skipKeyRepeat, uint32_t key,
                    bool fillTransparent, uint16_t fill) {
    switch (run.kind) {
        case RunKind::Literal:
            Platform::CopyPixels16(run.data + 2 * first, target, n);
            break;
        case RunKind::Repeat: {
            uint16_t v = Load16(run.data);
            // Only repeats are tested against the key; a key pixel inside a literal is written.
            // EncodeByteRunRows relies on this and keeps key pixels out of its literals.
            if (!(skipKeyRepeat && uint32_t(v) == key)) Fill16(target, n, v);
            break;
        }
        case RunKind::Transparent:
            if (fillTransparent) Fill16(target, n, fill);
            break;
    }
}

// Draws the pixels skip .. skip + count - 1 of a row, with target standing for pixel skip. Reading
// goes on past that window, because the reader knows the next row only once it has met this one's
// end.
template <typename Reader>
bool DecodeRuns(Reader& reader, uint8_t* target, int skip, int count, bool skipKeyRepeat, uint32_t key,
                bool fillTransparent, uint16_t fill, int& described) {
    Run run;
    int pos = 0;  // pixel position in the row
    bool overflow = false;
    while (reader.NextRun(run)) {
        // With skip 10 and count 5, a run of 8 that starts at pixel 8 is cut to a = 10 and b = 15:
        // five pixels, from the run's third onwards, at the start of target.
        int a = std::max(pos, skip), b = std::min(pos + run.count, skip + count);
        if (a < b) EmitRun(run, a - pos, b - a, target + 2 * (a - skip), skipKeyRepeat, key, fillTransparent, fill);
        pos += run.count;
        // Nothing is written outside the window; the flag merely tells whole-row callers that the
        // row is too long, and part decoders ignore it.
        if (pos > skip + count) overflow = true;
    }
    described = pos;
    return !overflow;
}

// Whole rows, the common case, in one pass without clipping arithmetic. They answer false for a
// row that breaks the format or describes more or fewer pixels than the decoders accept; the
// caller then decodes it the careful way, which writes the same pixels and answers null.
template <bool Keyed>
bool DecodeByteRunRowFast(const uint8_t* p, const uint8_t* end, uint8_t* t, int width, uint32_t key,
                          const uint8_t*& next) {
    // Pixels still missing. Each run is compared with it before being written, so target is not
    // overrun, and at the closing 0 it must be exactly 0.
    int left = width;
    while (p < end) {
        const int c = int8_t(*p++);
        if (c == 0) {
            next = p;
            return left == 0;
        }
        if (c > 0) {
            if (c > left || end - p < 2 * c) return false;
            Platform::CopyPixels16(p, t, c);
            p += 2 * c;
            t += 2 * c;
            left -= c;
        } else {
            const int n = -c;
            if (n > left || end - p < 2) return false;
            const uint16_t v = Load16(p);
            p += 2;
            // A skipped key run still moves the target on, which leaves the old pixels in its
            // place.
            if (!Keyed || uint32_t(v) != key) Fill16(t, n, v);
            t += 2 * n;
            left -= n;
        }
    }
    return false;
}

// Word-run rows in one pass over the control words, pixels skip .. skip + count written and the
// rest walked over to the row's end. Whole rows (skip 0, count the width) must not describe more
// than count pixels. Answers false for a row that breaks these rules; the caller then decodes it the
// careful way, which writes the same pixels and gives the careful answer.
template <bool Whole>
bool DecodeWordRunRowFast(const uint8_t* row, const uint8_t* end, uint8_t* t, int skip, int count,
                          const uint8_t*& next) {
    if (end - row < 2) return false;
    const uint16_t length = Load16(row);
    if (length < 2 || end - row < length) return false;
    const uint8_t* rowEnd = row + length;
    const uint8_t* p = row + 2;
    // An empty row writes nothing, so the target shows through over its full width.
    if (length == 2) {
        next = rowEnd;
        return true;
    }
    const int stop = skip + count;
    int pos = 0;  // pixel position in the row
    for (;;) {
        if (rowEnd - p < 2) return false;
        // Both controls are taken before any data, since the low run's data moves p.
        const int8_t control[2] = {int8_t(p[0]), int8_t(p[1])};
        p += 2;
        for (int half = 0; half < 2; ++half) {
            const int c = control[half];
            if (c == 0) {
                // A low byte of 0 is padding; a high byte of 0 ends the row.
                if (half == 0) continue;
                // Taken from the length word and not from p, so bytes between the closing pair and
                // the row's end are passed over.
                next = rowEnd;
                return true;
            }
            // One test of the kind per run; whole rows need no clipping.
            if (c > 0) {
                if (rowEnd - p < 2 * c) return false;
                if (Whole) {
                    if (pos + c > stop) return false;
                    Platform::CopyPixels16(p, t + 2 * pos, c);
                } else {
                    // A run wholly outside the window gives b <= a and writes nothing, but p and
                    // pos must still move past it.
                    const int a = std::max(pos, skip), b = std::min(pos + c, stop);
                    if (a < b) Platform::CopyPixels16(p + 2 * (a - pos), t + 2 * (a - skip), b - a);
                }
                p += 2 * c;
                pos += c;
            } else if (c >= -32 || c == -128) {
                const int n = -c;
                if (rowEnd - p < 2) return false;
                if (Whole) {
                    if (pos + n > stop) return false;
                    Fill16(t + 2 * pos, n, Load16(p));
                } else {
                    const int a = std::max(pos, skip), b = std::min(pos + n, stop);
                    if (a < b) Fill16(t + 2 * (a - skip), b - a, Load16(p));
                }
                p += 2;
                pos += n;
            } else {
                // Moves the position without touching the target. In part mode it may run beyond
                // stop, and so may the other runs.
                pos += -c - 32;
                if (Whole && pos > stop) return false;
            }
        }
    }
}

}  // namespace

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 becomes 0xFC08.
uint16_t PackRGB565(uint32_t c) {
    uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t PackRGB555(uint32_t c) {
    uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Red and green move down one bit and green loses its lowest: 0xFC08 becomes 0x7E08. The upper 16
// bits pass through, so a value above 0xFFFF stays above it.
uint32_t RGB565To555(uint32_t p) { return (p & 0xFFFF0000u) | (p & 0x1F) | ((p & 0xFFC0) >> 1); }

// The low bits lost in packing come back as 0, so white unpacks to 0xF8FCF8, which packs to the
// same pixel again.
uint32_t UnpackRGB565(uint32_t p) {
    return (((p >> 11) & 0x1F) << 3) << 16 | (((p >> 5) & 0x3F) << 2) << 8 | ((p & 0x1F) << 3);
}

uint32_t UnpackRGB555(uint32_t p) {
    return (((p >> 10) & 0x1F) << 3) << 16 | (((p >> 5) & 0x1F) << 3) << 8 | ((p & 0x1F) << 3);
}

// Strides are in bytes and apply to each side on its own, so rows may be padded differently.
void ConvertRect565To555(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                         ptrdiff_t targetStride) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int y = 0; y < height; ++y, s += sourceStride, t += targetStride)
        for (int x = 0; x < width; ++x) Store16(t + 2 * x, uint16_t(RGB565To555(Load16(s + 2 * x))));
}

// The top byte of each wide pixel becomes 0. Source and target must not be the same memory:
// writing pixel 0 would cover byte 3, where pixel 1 begins, before it is read.
void WidenRect24To32(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                     ptrdiff_t targetStride) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int y = 0; y < height; ++y, s += sourceStride, t += targetStride)
        for (int x = 0; x < width; ++x) Store32(t + 4 * x, Load24(s + 3 * x));
}

// Drops the top byte of each pixel.
void NarrowRect32To24(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                      ptrdiff_t targetStride) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int y = 0; y < height; ++y, s += sourceStride, t += targetStride)
        for (int x = 0; x < width; ++x) Store24(t + 3 * x, Load32(s + 4 * x));
}

void CopyRowKeyed16(const void* source, void* target, int count, uint32_t key) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    // No 16-bit pixel can equal such a key, so everything is copied. Cutting the key to 16 bits
    // instead would turn 0x1F81F into 0xF81F and leave out real pixels.
    if (key > 0xFFFF) {
        if (count > 0) std::memcpy(t, s, size_t(count) * 2);
        return;
    }
    Platform::CopyPixelsKeyed16(s, t, count, uint16_t(key));
}

void CopyRowKeyed24(const void* source, void* target, int count, uint32_t key) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int i = 0; i < count; ++i) {
        uint32_t v = Load24(s + 3 * i);
        if (v != key) Store24(t + 3 * i, v);
    }
}

// All four bytes are compared, so the top byte of a pixel must match the key's as well.
void CopyRowKeyed32(const void* source, void* target, int count, uint32_t key) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int i = 0; i < count; ++i) {
        uint32_t v = Load32(s + 4 * i);
        if (v != key) Store32(t + 4 * i, v);
    }
}

// The colour is added to the pixel as one number and not channel by channel. Source channels need
// room for it, since an overflow carries into the next channel: 0x001F plus 0x0001 is 0x0020.
void TintRowKeyed16(const void* source, void* target, int count, uint32_t key, uint32_t colour) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    uint16_t k = uint16_t(key), c = uint16_t(colour);
    for (int i = 0; i < count; ++i) {
        uint16_t v = Load16(s + 2 * i);
        if (v != k) Store16(t + 2 * i, uint16_t(v + c));
    }
}

void TintRowKeyed24(const void* source, void* target, int count, uint32_t key, uint32_t colour) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int i = 0; i < count; ++i) {
        uint32_t v = Load24(s + 3 * i);
        if (v != key) Store24(t + 3 * i, v + colour);
    }
}

void TintRowKeyed32(const void* source, void* target, int count, uint32_t key, uint32_t colour) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    for (int i = 0; i < count; ++i) {
        uint32_t v = Load32(s + 4 * i);
        if (v != key) Store32(t + 4 * i, v + colour);
    }
}

const uint8_t* DecodeByteRunRow(const uint8_t* row, const uint8_t* end, void* target, int width) {
    const uint8_t* next;
    // next is set only when the quick pass succeeds and must not be read otherwise.
    if (DecodeByteRunRowFast<false>(row, end, static_cast<uint8_t*>(target), width, 0, next)) return next;
    ByteRunReader reader(row, end);
    int described;
    bool fits = DecodeRuns(reader, static_cast<uint8_t*>(target), 0, width, false, 0, false, 0, described);
    // The row has to describe exactly width pixels; a shorter one is refused as well.
    return fits && described == width ? reader.Next() : nullptr;
}

const uint8_t* DecodeByteRunRowKeyed(const uint8_t* row, const uint8_t* end, void* target, int width,
                                     uint32_t key) {
    const uint8_t* next;
    if (DecodeByteRunRowFast<true>(row, end, static_cast<uint8_t*>(target), width, key, next)) return next;
    ByteRunReader reader(row, end);
    int described;
    bool fits = DecodeRuns(reader, static_cast<uint8_t*>(target), 0, width, true, key, false, 0, described);
    return fits && described == width ? reader.Next() : nullptr;
}

// Answers null for malformed data alone. The number of pixels in the row is not checked, so the
// caller needs to have measured it if that matters.
const uint8_t* DecodeByteRunRowPart(const uint8_t* row, const uint8_t* end, void* target, int skip, int count,
                                    uint32_t key) {
    ByteRunReader reader(row, end);
    int described;
    DecodeRuns(reader, static_cast<uint8_t*>(target), skip, count, true, key, false, 0, described);
    return reader.Next();
}

// Needs no width: it answers how many pixels the row describes, or -1 with next null when the row
// is malformed.
int MeasureByteRunRow(const uint8_t* row, const uint8_t* end, const uint8_t** next) {
    ByteRunReader reader(row, end);
    Run run;
    int pixels = 0;
    while (reader.NextRun(run)) pixels += run.count;
    *next = reader.Next();
    return *next ? pixels : -1;
}

const uint8_t* SkipByteRunRow(const uint8_t* row, const uint8_t* end) {
    const uint8_t* next;
    MeasureByteRunRow(row, end, &next);
    return next;
}

// Rewrites the stored pixels in place, key pixels included, and leaves the row's size unchanged.
// It must run once per row, as a second pass would shift the colours again: 0x7E08 would become
// 0x3F08. In a malformed row the runs before the break are already converted.
uint8_t* ConvertByteRunRow(uint8_t* row, const uint8_t* end) {
    ByteRunReader reader(row, end);
    Run run;
    while (reader.NextRun(run)) {
        uint8_t* data = const_cast<uint8_t*>(run.data);
        int n = run.kind == RunKind::Literal ? run.count : 1;
        for (int i = 0; i < n; ++i) Store16(data + 2 * i, uint16_t(RGB565To555(Load16(data + 2 * i))));
    }
    return const_cast<uint8_t*>(reader.Next());
}

namespace {

// Solid means that the row covers exactly width pixels and none of them is transparent or the key.
// The walk breaks off at the first such pixel and leaves the reader in mid-row.
template <typename Reader>
bool RunsAreSolid(Reader& reader, int width, uint32_t key) {
    Run run;
    int pixels = 0;
    while (reader.NextRun(run)) {
        if (run.kind == RunKind::Transparent) return false;
        const int n = run.kind == RunKind::Literal ? run.count : 1;
        for (int i = 0; i < n; ++i)
            if (uint32_t(Load16(run.data + 2 * i)) == key) return false;
        pixels += run.count;
    }
    return pixels == width;
}

}  // namespace

// A null next does not by itself mean bad data: a key pixel stops the walk before the row's end is
// reached, and the reader then has no next row to give.
bool IsByteRunRowSolid(const uint8_t* row, const uint8_t* end, int width, uint32_t key, const uint8_t** next) {
    ByteRunReader reader(row, end);
    const bool solid = RunsAreSolid(reader, width, key);
    *next = reader.Next();
    return solid && *next;
}

bool IsWordRunRowSolid(const uint8_t* row, const uint8_t* end, int width, uint32_t key, const uint8_t** next) {
    WordRunReader reader(row, end);
    *next = nullptr;
    // An empty row is transparent throughout, so it is not solid, and next stays null for it.
    if (!reader.Valid() || reader.Empty()) return false;
    const bool solid = RunsAreSolid(reader, width, key);
    if (!reader.Finished()) return false;
    *next = reader.RowEnd();
    return solid;
}

// Paints fill where the row is transparent, including the whole width of an empty row. A row that
// describes fewer than width pixels is accepted and leaves the rest of target as it was.
const uint8_t* DecodeWordRunRow(const uint8_t* row, const uint8_t* end, void* target, int width, uint32_t fill) {
    WordRunReader reader(row, end);
    if (!reader.Valid()) return nullptr;
    uint8_t* t = static_cast<uint8_t*>(target);
    if (reader.Empty()) {
        Fill16(t, width, uint16_t(fill));
        return reader.RowEnd();
    }
    int described;
    bool fits = DecodeRuns(reader, t, 0, width, false, 0, true, uint16_t(fill), described);
    return fits && reader.Finished() ? reader.RowEnd() : nullptr;
}

namespace {

// The careful way for the rows the quick pass refuses; kept out of line, so that the quick pass
// sets up no more than it needs for every row. A whole row describing more than count is refused.
[[gnu::noinline]] const uint8_t* DecodeWordRunRowCarefully(const uint8_t* row, const uint8_t* end, void* target,
                                                          int skip, int count, bool whole) {
    WordRunReader reader(row, end);
    if (!reader.Valid()) return nullptr;
    int described;
    const bool fits = DecodeRuns(reader, static_cast<uint8_t*>(target), skip, count, false, 0, false, 0, described);
    // Finished has to be asked too, because DecodeRuns also reports a fit when the reader broke
    // off early.
    return (fits || !whole) && reader.Finished() ? reader.RowEnd() : nullptr;
}

}  // namespace

// Takes no key, since transparency is stored as runs of its own. Rows shorter than width are
// accepted.
const uint8_t* DecodeWordRunRowKeyed(const uint8_t* row, const uint8_t* end, void* target, int width) {
    const uint8_t* next;
    if (DecodeWordRunRowFast<true>(row, end, static_cast<uint8_t*>(target), 0, width, next)) return next;
    return DecodeWordRunRowCarefully(row, end, target, 0, width, true);
}

// Pixels beyond skip + count are walked over but do not make the row fail.
const uint8_t* DecodeWordRunRowPart(const uint8_t* row, const uint8_t* end, void* target, int skip, int count) {
    const uint8_t* next;
    if (DecodeWordRunRowFast<false>(row, end, static_cast<uint8_t*>(target), skip, count, next)) return next;
    return DecodeWordRunRowCarefully(row, end, target, skip, count, false);
}

namespace {

// Per control byte of a word-run row: the data bytes its run holds and the pixels it covers.
struct WordRunControls {
    uint16_t data[256];
    uint8_t pixels[256];
};
// Mirrors the control ranges of WordRunReader and must change with them. Control 0x03 holds 6
// bytes for 3 pixels, 0xFE holds 2 bytes for 2 pixels, and 0xD8 (-40) holds none for 8 pixels.
constexpr WordRunControls MakeWordRunControls() {
    WordRunControls t{};
    for (int b = 0; b < 256; ++b) {
        const int c = int8_t(b);
        const bool repeat = c < 0 && (c >= -32 || c == -128);
        t.data[b] = uint16_t(c > 0 ? 2 * c : repeat ? 2 : 0);
        t.pixels[b] = uint8_t(c > 0 ? c : repeat ? -c : c < 0 ? -c - 32 : 0);
    }
    return t;
}
constexpr WordRunControls WordRunControlTable = MakeWordRunControls();

}  // namespace

int MeasureWordRunRow(const uint8_t* row, const uint8_t* end, const uint8_t** next) {
    // The reader's grammar without its runs, by table: every row of a word-run sprite is measured
    // as it loads. Offsets from the row start, so that a run past the row is caught by one compare.
    *next = nullptr;
    if (!row || end - row < 2) return -1;
    const size_t length = Load16(row);
    if (length < 2 || size_t(end - row) < length) return -1;
    size_t at = 2;
    int pixels = 0;
    // An empty row measures 0 pixels, which is not an error.
    if (length > 2)
        for (;;) {
            // This unsigned subtraction cannot wrap, because at <= length was checked at the end
            // of the previous pass.
            if (length - at < 2) return -1;
            const uint8_t low = row[at], high = row[at + 1];
            // A padding 0 adds nothing from either table and so needs no branch. In 08 00 02 00 05
            // 00 06 00 the low byte 2 moves at from 2 to 8 and counts 2 pixels, and the high 0
            // then ends the row exactly at its length.
            at += 2 + WordRunControlTable.data[low];
            pixels += WordRunControlTable.pixels[low];
            if (high == 0) {
                if (at > length) return -1;
                break;
            }
            at += WordRunControlTable.data[high];
            pixels += WordRunControlTable.pixels[high];
            if (at > length) return -1;
        }
    *next = row + length;
    return pixels;
}

// Looks at the length word alone; the runs inside are not checked.
const uint8_t* SkipWordRunRow(const uint8_t* row, const uint8_t* end) {
    WordRunReader reader(row, end);
    return reader.Valid() ? reader.RowEnd() : nullptr;
}

uint8_t* ConvertWordRunRow(uint8_t* row, const uint8_t* end) {
    WordRunReader reader(row, end);
    if (!reader.Valid()) return nullptr;
    Run run;
    while (reader.NextRun(run)) {
        // Transparent runs have no stored pixels, and their data pointer is null.
        if (run.kind == RunKind::Transparent) continue;
        uint8_t* data = const_cast<uint8_t*>(run.data);
        int n = run.kind == RunKind::Literal ? run.count : 1;
        for (int i = 0; i < n; ++i) Store16(data + 2 * i, uint16_t(RGB565To555(Load16(data + 2 * i))));
    }
    return reader.Finished() ? const_cast<uint8_t*>(reader.RowEnd()) : nullptr;
}

namespace {

// Walks a shadow row, calling halve(first, n) for every marked span inside skip .. skip + count
// (positions relative to skip). Answers row + L, or null when the row does not fit.
template <typename Halve>
const uint8_t* WalkShadowRow(const uint8_t* row, const uint8_t* end, int skip, int count, Halve halve) {
    if (!row || end - row < 2) return nullptr;
    uint16_t length = Load16(row);
    // The least row is the length word and one control byte.
    if (length < 3 || end - row < length) return nullptr;
    int pos = 0;
    // May stop once the window is passed, as the next row is found from the length and not from p.
    for (const uint8_t* p = row + 2; p < row + length && pos < skip + count; ++p) {
        int8_t c = int8_t(*p);
        int n = c < 0 ? -int(c) : int(c);
        if (c < 0) {
            // Negative controls are darkened spans, the others just move on. With skip 1 and count
            // 3, the controls 02 FD mark pixels 2 to 4, cut to 2 and 3, so halve gets (1, 2).
            int a = std::max(pos, skip), b = std::min(pos + n, skip + count);
            if (a < b) halve(a - skip, b - a);
        }
        pos += n;
    }
    return row + length;
}

}  // namespace

const uint8_t* ShadeRow16(const uint8_t* row, const uint8_t* end, void* target, int width, uint16_t mask) {
    return ShadeRowPart16(row, end, target, 0, width, mask);
}

const uint8_t* ShadeRowPart16(const uint8_t* row, const uint8_t* end, void* target, int skip, int count,
                              uint16_t mask) {
    uint8_t* t = static_cast<uint8_t*>(target);
    return WalkShadowRow(row, end, skip, count,
                         [t, mask](int first, int n) { Platform::HalvePixels16(t + 2 * first, n, mask); });
}

const uint8_t* ShadeRow24(const uint8_t* row, const uint8_t* end, void* target, int skip, int count) {
    uint8_t* t = static_cast<uint8_t*>(target);
    return WalkShadowRow(row, end, skip, count, [&](int first, int n) {
        // Each byte is halved by itself, so no bit can move from one channel to the next.
        for (int i = 3 * first; i < 3 * (first + n); ++i) t[i] = uint8_t(t[i] >> 1);
    });
}

const uint8_t* ShadeRow32(const uint8_t* row, const uint8_t* end, void* target, int skip, int count) {
    uint8_t* t = static_cast<uint8_t*>(target);
    return WalkShadowRow(row, end, skip, count, [&](int first, int n) {
        // The mask removes the bit that the shift carries down from the neighbouring channel, so
        // 0xFF0101 becomes 0x7F0000. It also clears the top byte.
        for (int i = first; i < first + n; ++i) Store32(t + 4 * i, (Load32(t + 4 * i) >> 1) & 0x7F7F7F);
    });
}

// Applies the same length test as WalkShadowRow, so skipping and shading a row lead to the same
// next row.
const uint8_t* SkipShadowRow(const uint8_t* row, const uint8_t* end) {
    if (!row || end - row < 2) return nullptr;
    uint16_t length = Load16(row);
    if (length < 3 || end - row < length) return nullptr;
    return row + length;
}

// Counts dark and light spans alike, so the result is the width that the mask covers.
int MeasureShadowRow(const uint8_t* row, const uint8_t* end, const uint8_t** next) {
    *next = SkipShadowRow(row, end);
    if (!*next) return -1;
    int pixels = 0;
    for (const uint8_t* p = row + 2; p < *next; ++p) {
        int8_t c = int8_t(*p);
        pixels += c < 0 ? -int(c) : int(c);
    }
    return pixels;
}

// Maps the first and last pixels onto each other and rounds down between them: from 4 columns to
// 7, column 5 reads 5 * 3 / 6 = 2. A target of one row or column takes the source's first, which
// also avoids dividing by zero. Both pictures are packed without a stride.
void ScaleNearest(const uint32_t* source, int sw, int sh, uint32_t* target, int tw, int th) {
    for (int i = 0; i < th; ++i) {
        int64_t si = th > 1 ? int64_t(i) * (sh - 1) / (th - 1) : 0;
        for (int j = 0; j < tw; ++j) {
            int64_t sj = tw > 1 ? int64_t(j) * (sw - 1) / (tw - 1) : 0;
            target[int64_t(i) * tw + j] = source[si * sw + sj];
        }
    }
}

}  // namespace Gfx
