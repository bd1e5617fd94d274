/*
 * Encodes a picture as PNG or BMP bytes in memory and writes them to disk, using no compression
 * library. SaveImage chooses the encoder by the file name's ending; the encoders append to byte
 * vectors through the small Put helpers, and PNG adds its two checksums. The PNG data is stored
 * uncompressed, so files are slightly larger than the raw pixels. Failures are reported by
 * throwing std::runtime_error.
 */
#include "image_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace MkData {

namespace {

// The remainder for each byte value under the bit-reversed CRC-32 polynomial, built once on first
// use, so that Crc32 can take a byte per step instead of a bit.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// PNG fields and the zlib checksum are big-endian, BMP fields little-endian. Shifting the bytes
// out makes both independent of the host.
void Put32BE(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void Put32LE(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(v >> s));
}
void Put16LE(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32BE(out, uint32_t(data.size()));
    // Taken after the length, because a chunk's CRC covers its type and data but not its length.
    // An empty chunk such as IEND still takes 12 bytes.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32BE(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

// The inversion on entry undoes the one on exit, so passing an earlier result as crc continues the
// sum over the next piece of data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Two sums modulo 65521, the largest prime below 65536, with b adding up the successive values of
// a. Starting from 1, the single byte 0x61 makes both 98, giving 0x00620062.
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<uint8_t> EncodePNG(const Image& image) {
    if (image.width <= 0 || image.height <= 0) throw std::runtime_error("cannot write an empty picture");
    // Filter byte 0 in front of every row, then the RGBA bytes.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(image.height) * (1 + 4 * size_t(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.at(x, y);
            // Reorders the ARGB word into the R, G, B, A byte order of PNG.
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
            raw.push_back(uint8_t(p >> 24));
        }
    }
    // zlib stream of stored deflate blocks of at most 65535 bytes.
    std::vector<uint8_t> z{0x78, 0x01};
    size_t pos = 0;
    do {
        // 70000 raw bytes become a block of 65535 and a last one of 4465. The size check above
        // means raw is never empty, so the first block always has data.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Bit 0 marks the last block and the next two bits, zero, mean stored. The length follows
        // with its complement, which decoders check.
        z.push_back(last ? 1 : 0);
        Put16LE(z, uint16_t(n));
        Put16LE(z, uint16_t(~n));
        z.insert(z.end(), raw.begin() + ptrdiff_t(pos), raw.begin() + ptrdiff_t(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Covers the raw bytes only, without the block headers.
    Put32BE(z, Adler32(raw.data(), raw.size()));

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32BE(ihdr, uint32_t(image.width));
    Put32BE(ihdr, uint32_t(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter variants, no interlace
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> EncodeBMP(const Image& image) {
    if (image.width <= 0 || image.height <= 0) throw std::runtime_error("cannot write an empty picture");
    // The file header plus a version 4 info header, the form that has room for an alpha mask. A 2
    // x 2 picture makes 122 + 16 = 138 bytes.
    const uint32_t headerSize = 14 + 108;
    const uint32_t imageSize = 4 * uint32_t(image.width) * uint32_t(image.height);
    std::vector<uint8_t> out;
    out.reserve(headerSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32LE(out, headerSize + imageSize);
    Put32LE(out, 0);
    Put32LE(out, headerSize);
    Put32LE(out, 108);
    Put32LE(out, uint32_t(image.width));
    // A positive height declares the rows bottom-up, which is why the pixel loop below runs from
    // the last row to the first. At four bytes per pixel the rows need no padding.
    Put32LE(out, uint32_t(image.height));
    Put16LE(out, 1);
    Put16LE(out, 32);
    Put32LE(out, 3);  // bit fields
    Put32LE(out, imageSize);
    Put32LE(out, 2835);
    Put32LE(out, 2835);
    Put32LE(out, 0);
    Put32LE(out, 0);
    // The red, green, blue and alpha masks match the ARGB word, so pixels can be written
    // unchanged.
    Put32LE(out, 0x00FF0000);
    Put32LE(out, 0x0000FF00);
    Put32LE(out, 0x000000FF);
    Put32LE(out, 0xFF000000);
    Put32LE(out, 0x73524742);  // sRGB colour space
    out.resize(out.size() + 36 + 12, 0);  // end points and gamma, unused with sRGB
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) Put32LE(out, image.at(x, y));
    return out;
}

void SaveImage(const Image& image, const std::string& path) {
    // A path shorter than four characters gets an empty ending and is refused below.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::vector<uint8_t> bytes;
    if (ext == ".png")
        bytes = EncodePNG(image);
    else if (ext == ".bmp")
        bytes = EncodeBMP(image);
    else
        throw std::runtime_error("picture file name must end in .png or .bmp: " + path);
    // Opened only after encoding, so a bad ending or an empty picture throws before an existing
    // file is truncated.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write; it also reports errors in
    // data that was still buffered.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace MkData
