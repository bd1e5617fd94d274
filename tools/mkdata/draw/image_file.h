// Writes pictures made or exported by the data tool as PNG or BMP files, with no image library:
// PNG with stored (uncompressed) deflate blocks and our own CRC-32 and Adler-32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MkData {

// A picture in 8-bit RGBA, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

// 8-bit RGBA PNG (colour type 6).
std::vector<uint8_t> EncodePNG(const Image& image);
// 32-bit BMP with an alpha mask (BITMAPV4 header), bottom row first.
std::vector<uint8_t> EncodeBMP(const Image& image);

// Writes image to path; the extension (".png" or ".bmp", any case) picks the format.
void SaveImage(const Image& image, const std::string& path);

}  // namespace MkData
