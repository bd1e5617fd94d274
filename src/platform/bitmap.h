// A software drawing target in memory: sprites and pictures are composed into it off screen, and
// screenshots are saved from it as BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace Platform {

enum class BitmapFormat { Bits16, Bits32 };

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, BitmapFormat format = BitmapFormat::Bits16) { SetSize(width, height, format); }

    // Resizes (contents cleared to 0). Negative sizes count as 0.
    void SetSize(int width, int height, BitmapFormat format);
    void SetSize(int width, int height) { SetSize(width, height, format_); }
    void SetPixelFormat(BitmapFormat format) { SetSize(width_, height_, format); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    BitmapFormat Format() const { return format_; }
    int BytesPerPixel() const { return format_ == BitmapFormat::Bits16 ? 2 : 4; }
    // Byte distance between rows; rows are stored top first.
    int Pitch() const { return width_ * BytesPerPixel(); }

    uint8_t* ScanLine(int y) { return pixels_.data() + size_t(y) * size_t(Pitch()); }
    const uint8_t* ScanLine(int y) const { return pixels_.data() + size_t(y) * size_t(Pitch()); }
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }

    // Pixel access for tools and tests (16-bit value, or 32-bit 0xAARRGGBB).
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    void Fill(uint32_t value);

    // A Windows BMP: 16-bit bitmaps with RGB565 bit-field masks, 32-bit ones as plain 32-bit rows.
    void SaveToStream(Stream& stream) const;
    void SaveToFile(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    BitmapFormat format_ = BitmapFormat::Bits16;
    std::vector<uint8_t> pixels_;
};

}  // namespace Platform
