// Word-run and shadow-mask rows read one pixel at a time, straight from the format: the yardstick
// the row decoders and the prepared spans are held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace RowReference {

// Each pixel a word-run row paints (-1 where a transparent run leaves the target), as far as the
// row reads, and whether it is well formed.
struct ReferenceRow {
    std::vector<int> pixels;
    bool wellFormed = false;
};

// The row at the start of b (b.size() bytes); length receives its length word when it has one.
inline ReferenceRow ReadWordRuns(const uint8_t* b, size_t size, size_t* lengthOut = nullptr) {
    ReferenceRow out;
    if (size < 2) return out;
    const size_t length = size_t(b[0] | b[1] << 8);
    if (length < 2 || length > size) return out;
    if (lengthOut) *lengthOut = length;
    auto pixel = [&](size_t at) { return int(b[at] | b[at + 1] << 8); };
    for (size_t p = 2;;) {
        if (length == 2) break;
        if (length - p < 2) return out;
        const int control[2] = {int8_t(b[p]), int8_t(b[p + 1])};
        p += 2;
        for (int half = 0; half < 2; ++half) {
            const int c = control[half];
            if (c == 0) {
                // Padding in the low byte; the end of the row in the high byte.
                if (half == 0) continue;
                out.wellFormed = true;
                return out;
            }
            if (c > 0) {
                if (length - p < size_t(2 * c)) return out;
                for (int i = 0; i < c; ++i, p += 2) out.pixels.push_back(pixel(p));
            } else if (c >= -32 || c == -128) {
                if (length - p < 2) return out;
                out.pixels.insert(out.pixels.end(), size_t(-c), pixel(p));
                p += 2;
            } else {
                out.pixels.insert(out.pixels.end(), size_t(-c - 32), -1);
            }
        }
    }
    out.wellFormed = true;
    return out;
}

inline ReferenceRow ReadWordRuns(const std::vector<uint8_t>& b) { return ReadWordRuns(b.data(), b.size()); }

// What decoding pixels skip .. skip + count of the row onto canvas leaves there.
inline std::vector<uint16_t> Painted(const ReferenceRow& row, std::vector<uint16_t> canvas, int skip, int count) {
    for (int i = 0; i < count && skip + i < int(row.pixels.size()); ++i)
        if (row.pixels[size_t(skip + i)] >= 0) canvas[size_t(i)] = uint16_t(row.pixels[size_t(skip + i)]);
    return canvas;
}

// Which pixels a shadow-mask row halves (u16 length L >= 3, then c < 0 halves -c pixels, c >= 0
// steps over c), and whether the row fits.
struct ShadowRow {
    std::vector<uint8_t> halved;
    bool wellFormed = false;
    size_t length = 0;
};

inline ShadowRow ReadShadowRow(const uint8_t* b, size_t size) {
    ShadowRow out;
    if (size < 2) return out;
    out.length = size_t(b[0] | b[1] << 8);
    if (out.length < 3 || out.length > size) return out;
    for (size_t p = 2; p < out.length; ++p) {
        const int c = int8_t(b[p]);
        out.halved.insert(out.halved.end(), size_t(c < 0 ? -c : c), uint8_t(c < 0));
    }
    out.wellFormed = true;
    return out;
}

// A random row of byte runs or word runs describing about width pixels (one more or one fewer at
// times), some of its pixels key; next(n) answers a random number below n.
template <typename Next>
std::vector<uint8_t> RandomRunRow(Next& next, int width, uint16_t key, bool wordRuns) {
    std::vector<uint8_t> b;
    auto c = [&](int v) { b.push_back(uint8_t(int8_t(v))); };
    auto p = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // One run of a random kind: its control byte, the data it needs, the pixels it describes.
    auto run = [&](std::vector<uint16_t>& data) {
        const int kind = int(next(3));
        if (kind == 0) {
            const int n = 1 + int(next(20));
            for (int i = 0; i < n; ++i) data.push_back(next(4) == 0 ? key : uint16_t(next(65536)));
            return std::pair<int, int>(n, n);
        }
        if (kind == 1 || !wordRuns) {
            const int n = wordRuns ? (next(8) == 0 ? 128 : 1 + int(next(32))) : 1 + int(next(128));
            data.push_back(next(3) == 0 ? key : uint16_t(next(65536)));
            return std::pair<int, int>(-n, n);
        }
        const int n = 1 + int(next(95));
        return std::pair<int, int>(-n - 32, n);
    };
    for (int pos = 0; pos < width + int(next(3)) - 1;) {
        std::vector<uint16_t> data;
        if (!wordRuns) {
            auto [control, n] = run(data);
            c(control);
            pos += n;
        } else {
            // A control word: the low byte may be padding (0), the high byte may not.
            int controls[2] = {0, 0};
            for (int half = next(3) == 0 ? 1 : 0; half < 2; ++half) {
                auto [control, n] = run(data);
                controls[half] = control;
                pos += n;
            }
            c(controls[0]);
            c(controls[1]);
        }
        for (uint16_t v : data) p(v);
    }
    c(0);
    if (wordRuns) {
        c(0);
        const uint16_t n = uint16_t(b.size() + 2);
        b.insert(b.begin(), {uint8_t(n), uint8_t(n >> 8)});
    }
    return b;
}

// Damage, one time in two: the row cut short, or a byte of it flipped.
template <typename Next>
void Damage(Next& next, std::vector<uint8_t>& b) {
    const int damage = int(next(4));
    if (damage == 1 && b.size() > 1) b.resize(b.size() - 1 - next(uint32_t(b.size() - 1)));
    if (damage == 2) b[next(uint32_t(b.size()))] ^= uint8_t(1 + next(255));
}

}  // namespace RowReference
