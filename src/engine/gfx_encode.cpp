/*
 * Packs raw pixels into the frame bytes that the row decoders read back. EncodeFrame picks an
 * encoder by the sprite's encoding and keeps the result with its byte count in a TFrame, while a
 * darkening mask goes through a row encoder of its own. The LZ path cuts its input into chunks and
 * compresses each with a fresh table, so no copy reaches back over a chunk boundary. Rows are
 * appended top to bottom with nothing between them, so a reader finds a row by walking the ones
 * before it.
 */
#include "engine/gfx_encode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/lzrw1kh.h"

namespace Gfx {

namespace {

// Keeps the chunk's length within its 16-bit prefix: the largest chunk is a stored one of 16384
// bytes plus the flag.
constexpr size_t ChunkInput = 16384;
constexpr uint8_t CompressedFlag = 0x40;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The length leaves out its own two bytes, unlike the length words of word-run and shadow rows,
// which count themselves.
void PatchLength(std::vector<uint8_t>& out, size_t at) {
    size_t n = out.size() - at - 2;
    if (n > 0xFFFF) throw std::length_error("encoded row too long");
    out[at] = uint8_t(n);
    out[at + 1] = uint8_t(n >> 8);
}

// Items go out in groups of up to 16 behind a control word, whose place is reserved first and
// filled in once the group's kinds are known. A set bit marks a two-byte copy or a four-byte run,
// a clear bit one plain byte.
std::vector<uint8_t> CompressChunk(const uint8_t* in, size_t n) {
    std::vector<uint8_t> out{CompressedFlag};
    // Last position seen for each hash of three bytes, or -1. Positions are entered at the start
    // of an item only, so bytes inside a copy or a long run are not found later.
    std::vector<int64_t> table(4096, -1);
    size_t controlAt = 0;
    unsigned control = 0;
    int items = 0;
    size_t i = 0;
    while (i < n) {
        if (items == 0) {
            controlAt = out.size();
            out.push_back(0);
            out.push_back(0);
            control = 0;
        }
        // The cap of 4111 keeps run - 16 at 4095 or less. The decoder knows a run by a zero 12-bit
        // offset, part of which is the high half of the second byte; 4112 would put 0x10 there and
        // read as a copy from one byte back.
        size_t run = 1;
        while (i + run < n && run < 4111 && in[i + run] == in[i]) ++run;
        bool special = false;
        if (run >= 16) {
            size_t c = run - 16;
            out.insert(out.end(), {0, uint8_t(c >> 8), uint8_t(c), in[i]});
            i += run;
            special = true;
        } else if (i + 2 < n) {
            unsigned h = ((unsigned(in[i]) << 8 ^ unsigned(in[i + 1]) << 4 ^ in[i + 2]) * 40543u >> 4) & 0xFFF;
            int64_t candidate = table[h];
            table[h] = int64_t(i);
            // Hash collisions do no harm, as the bytes are compared below. The candidate lies
            // before i, so the offset is 1 to 4095 and never the 0 that marks a run.
            if (candidate >= 0 && i - size_t(candidate) <= 4095) {
                size_t offset = i - size_t(candidate), len = 0;
                while (len < 18 && i + len < n && in[size_t(candidate) + len] == in[i + len]) ++len;
                if (len >= 3) {
                    // Twelve bits of offset, then four of length less 3: offset 300 (0x12C) and
                    // length 5 give 0x12 0xC2. This is why a match ends at 18 bytes.
                    out.push_back(uint8_t(offset >> 4));
                    out.push_back(uint8_t((offset & 0xF) << 4 | (len - 3)));
                    i += len;
                    special = true;
                }
            }
        }
        if (special)
            control |= 1u << (15 - items);
        else
            out.push_back(in[i++]);
        // The last group may be short. Its unused bits stay 0 and are not looked at, because the
        // decoder stops at the chunk's end.
        if (++items == 16 || i >= n) {
            out[controlAt] = uint8_t(control >> 8);
            out[controlAt + 1] = uint8_t(control);
            items = 0;
        }
    }
    if (out.size() >= n + 1) {
        out.assign(1, LZRW1KHStoredFlag);
        out.insert(out.end(), in, in + n);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> CompressLZRW1KH(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    for (size_t pos = 0; pos < size; pos += ChunkInput) {
        std::vector<uint8_t> chunk = CompressChunk(data + pos, std::min(ChunkInput, size - pos));
        Put16(out, uint16_t(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

std::vector<uint8_t> EncodeByteRunRows(const uint16_t* pixels, int width, int height, uint32_t key) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels + size_t(y) * size_t(width);
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
            // Key pixels must be repeat runs: a literal key pixel is drawn.
            if (run >= 2 || uint32_t(row[x]) == key) {
                // Negated as a signed byte: a run of 128 becomes 0x80 and a single key pixel 0xFF.
                out.push_back(uint8_t(int8_t(-run)));
                Put16(out, row[x]);
                x += run;
                continue;
            }
            int start = x, n = 0;
            // Ends before a key pixel or a pair of equal pixels, so 5 6 7 7 7 gives a literal of 2
            // and a repeat of 3. The first pixel passes these tests, having failed the ones above,
            // so the loop moves on by at least one.
            while (x < width && n < 127 && uint32_t(row[x]) != key && !(x + 1 < width && row[x + 1] == row[x])) {
                ++x;
                ++n;
            }
            out.push_back(uint8_t(n));
            for (int k = 0; k < n; ++k) Put16(out, row[start + k]);
        }
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> EncodeWordRunRows(const uint16_t* pixels, int width, int height, uint32_t key) {
    std::vector<uint8_t> out;
    // Held back until the row is complete, because two control bytes are written ahead of the data
    // of both their runs.
    struct Item {
        int8_t control;
        std::vector<uint16_t> data;
    };
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels + size_t(y) * size_t(width);
        std::vector<Item> items;
        bool anyOpaque = false;
        int x = 0;
        while (x < width) {
            if (uint32_t(row[x]) == key) {
                int n = 1;
                while (x + n < width && n < 95 && uint32_t(row[x + n]) == key) ++n;
                // The limit of 95 gives -127 at the lowest; -128 is taken by the repeat of 128
                // pixels.
                items.push_back({int8_t(-(n + 32)), {}});
                x += n;
                continue;
            }
            anyOpaque = true;
            int run = 1;
            while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                // A run of 100 is therefore cut into 32, 32, 32 and 4.
                if (run > 32 && run < 128) run = 32;  // repeats are 1..32 or exactly 128
                items.push_back({int8_t(-run), {row[x]}});
                x += run;
                continue;
            }
            Item lit{0, {}};
            while (x < width && lit.data.size() < 127 && uint32_t(row[x]) != key &&
                   !(x + 1 < width && row[x + 1] == row[x]))
                lit.data.push_back(row[x++]);
            lit.control = int8_t(lit.data.size());
            items.push_back(std::move(lit));
        }
        size_t at = out.size();
        Put16(out, 0);
        // A row of key pixels alone is left as its length word with the value 2.
        if (anyOpaque) {
            // The final 0 has to be the second byte of its pair, as a 0 in the first is padding.
            // Two items thus need a pair of zeros after them, while three need just one 0.
            if (items.size() % 2 == 0) items.push_back({0, {}});  // an even count needs a closing word
            items.push_back({0, {}});
            for (size_t k = 0; k + 1 < items.size(); k += 2) {
                out.push_back(uint8_t(items[k].control));
                out.push_back(uint8_t(items[k + 1].control));
                for (uint16_t v : items[k].data) Put16(out, v);
                for (uint16_t v : items[k + 1].data) Put16(out, v);
            }
        }
        uint16_t length = uint16_t(out.size() - at);
        out[at] = uint8_t(length);
        out[at + 1] = uint8_t(length >> 8);
    }
    return out;
}

std::vector<uint8_t> EncodeLZRW1KHRows(const uint8_t* pixels, int width, int height, int bytesPerPixel) {
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        size_t at = out.size();
        Put16(out, 0);
        // One sequence per row, so that a row can be expanded without the rows above it.
        std::vector<uint8_t> seq = CompressLZRW1KH(pixels + size_t(y) * rowBytes, rowBytes);
        out.insert(out.end(), seq.begin(), seq.end());
        PatchLength(out, at);
    }
    return out;
}

std::vector<uint8_t> EncodeShadowRows(const uint8_t* dark, int width, int height) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dark + size_t(y) * size_t(width);
        size_t at = out.size();
        Put16(out, 0);
        int x = 0;
        while (x < width) {
            bool d = row[x] != 0;
            // A signed byte reaches -128 but only +127, hence the two limits. The row 0 0 1 1 1
            // becomes 04 00 02 FD.
            int n = 1, limit = d ? 128 : 127;
            while (x + n < width && n < limit && (row[x + n] != 0) == d) ++n;
            out.push_back(d ? uint8_t(int8_t(-n)) : uint8_t(n));
            x += n;
        }
        // Brings an empty row to 3 bytes, the shortest that the shadow readers accept.
        if (width == 0) out.push_back(0);
        uint16_t length = uint16_t(out.size() - at);
        out[at] = uint8_t(length);
        out[at + 1] = uint8_t(length >> 8);
    }
    return out;
}

TFrame EncodeFrame(const TSprite& sprite, const uint8_t* pixels, const uint8_t* dark) {
    const int w = sprite.Width, h = sprite.Height;
    const int bpp = sprite.IsBlended() ? 4 : sprite.BitsPerPixel() / 8;
    const size_t raw = size_t(w) * size_t(h) * size_t(bpp);
    // Copied because pixels is a byte pointer and need not be aligned for 16-bit access.
    std::vector<uint16_t> p16;
    if (bpp == 2) {
        p16.resize(size_t(w) * size_t(h));
        if (!p16.empty()) std::memcpy(p16.data(), pixels, raw);
    }
    TFrame f;
    switch (sprite.Encoding()) {
        case encRaw:
            f.PixelData.assign(pixels, pixels + raw);
            break;
        case encByteRun:
            if (bpp != 2) throw std::invalid_argument("byte-run frames are 16-bit");
            f.PixelData = EncodeByteRunRows(p16.data(), w, h, sprite.ColorKey);
            break;
        case encWordRun:
            if (bpp != 2) throw std::invalid_argument("word-run frames are 16-bit");
            f.PixelData = EncodeWordRunRows(p16.data(), w, h, sprite.ColorKey);
            break;
        case encLZRW1KH:
            // A blended frame is one sequence over the whole picture, with no row lengths.
            f.PixelData = sprite.IsBlended() ? CompressLZRW1KH(pixels, raw) : EncodeLZRW1KHRows(pixels, w, h, bpp);
            break;
        default:
            throw std::invalid_argument("surface frames are not encoded from pixels");
    }
    f.PixelBytes = uint32_t(f.PixelData.size());
    if (dark && sprite.HasShadowKey()) {
        f.ShadowData = EncodeShadowRows(dark, w, h);
        f.ShadowBytes = uint32_t(f.ShadowData.size());
    }
    return f;
}

}  // namespace Gfx
