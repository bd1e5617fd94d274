/*
 * Keeps pixels as tightly packed rows, top row first, and writes them out as a BMP file. Size and
 * format change only through SetSize, which reallocates and clears the buffer, so the pitch and
 * the buffer length always agree. Saving turns the rows upside down and pads them, because BMP
 * stores the bottom row first and aligns rows to four bytes.
 */
#include "platform/bitmap.h"

#include <cstring>

namespace Platform {

void Bitmap::SetSize(int width, int height, BitmapFormat format) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    format_ = format;
    pixels_.assign(size_t(width_) * size_t(height_) * size_t(BytesPerPixel()), 0);
}

// The coordinates must lie inside the bitmap. Copying with memcpy avoids reading the byte buffer
// through a pointer of another type.
uint32_t Bitmap::GetPixel(int x, int y) const {
    const uint8_t* p = ScanLine(y) + size_t(x) * size_t(BytesPerPixel());
    if (format_ == BitmapFormat::Bits16) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Bitmap::SetPixel(int x, int y, uint32_t value) {
    uint8_t* p = ScanLine(y) + size_t(x) * size_t(BytesPerPixel());
    if (format_ == BitmapFormat::Bits16) {
        // A 16-bit bitmap keeps only the low 16 bits of the value; Fill inherits this.
        uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

void Bitmap::Fill(uint32_t value) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, value);
}

void Bitmap::SaveToStream(Stream& stream) const {
    const bool sixteen = format_ == BitmapFormat::Bits16;
    // Rounds up to a multiple of four. A 16-bit bitmap 3 wide and 2 high has a pitch of 6 and rows
    // of 8 bytes in the file; with 66 header bytes and 16 image bytes the file size is 82.
    const uint32_t rowBytes = (uint32_t(Pitch()) + 3) & ~3u;
    const uint32_t masksSize = sixteen ? 12 : 0;
    const uint32_t headerSize = 14 + 40 + masksSize;
    const uint32_t imageSize = rowBytes * uint32_t(height_);

    stream.WriteValue<uint16_t>(0x4D42);  // "BM"
    stream.WriteValue<uint32_t>(headerSize + imageSize);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(headerSize);
    stream.WriteValue<uint32_t>(40);
    stream.WriteValue<int32_t>(width_);
    stream.WriteValue<int32_t>(height_);  // positive: bottom row first
    stream.WriteValue<uint16_t>(1);
    stream.WriteValue<uint16_t>(sixteen ? 16 : 32);
    stream.WriteValue<uint32_t>(sixteen ? 3 : 0);  // bit fields : plain RGB
    stream.WriteValue<uint32_t>(imageSize);
    stream.WriteValue<int32_t>(2835);  // 72 dpi
    stream.WriteValue<int32_t>(2835);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(0);
    if (sixteen) {
        stream.WriteValue<uint32_t>(0xF800);
        stream.WriteValue<uint32_t>(0x07E0);
        stream.WriteValue<uint32_t>(0x001F);
    }
    // Starts as zeros and only the first Pitch() bytes are overwritten, so the padding stays 0 in
    // every row.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = height_ - 1; y >= 0; --y) {
        if (Pitch() > 0) std::memcpy(row.data(), ScanLine(y), size_t(Pitch()));
        stream.WriteBuffer(row.data(), rowBytes);
    }
}

void Bitmap::SaveToFile(const std::string& path) const {
    FileStream file(path, FileMode::Create);
    SaveToStream(file);
}

}  // namespace Platform
