// The data tool's picture writer, compiled in here from its source.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace MkData;

namespace {
// PNG and zlib store numbers high byte first. Four bytes must be present from offset o.
uint32_t BE32(const std::vector<uint8_t>& b, size_t o) {
    return uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3];
}
}  // namespace

TEST(ImageFile, Checksums) {
    const char* digits = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(Adler32(reinterpret_cast<const uint8_t*>(word), 9), 0x11E60398u);
}

TEST(ImageFile, PngChunksAndStoredBlocksHoldThePixels) {
    // Wide enough that the zlib stream needs two stored blocks.
    Image img(200, 100, 0xFF102030);
    img.at(199, 99) = 0x80FFEEDD;
    auto png = EncodePNG(img);
    ASSERT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
    std::vector<uint8_t> idat;
    size_t pos = 8;
    std::vector<std::string> types;
    while (pos < png.size()) {
        uint32_t len = BE32(png, pos);
        std::string type(png.begin() + ptrdiff_t(pos + 4), png.begin() + ptrdiff_t(pos + 8));
        types.push_back(type);
        // The checksum covers the type and the data but not the length field, hence pos + 4 and
        // len + 4.
        EXPECT_EQ(Crc32(png.data() + pos + 4, len + 4), BE32(png, pos + 8 + len)) << type;
        if (type == "IHDR") {
            EXPECT_EQ(BE32(png, pos + 8), 200u);
            EXPECT_EQ(BE32(png, pos + 12), 100u);
        }
        if (type == "IDAT") idat.insert(idat.end(), png.begin() + ptrdiff_t(pos + 8), png.begin() + ptrdiff_t(pos + 8 + len));
        // Length, type and checksum add 12 bytes to the data.
        pos += 12 + len;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Undo the stored blocks.
    std::vector<uint8_t> raw;
    // Skips the two-byte zlib header.
    size_t p = 2;
    for (;;) {
        uint8_t head = idat[p];
        uint16_t n = uint16_t(idat[p + 1] | idat[p + 2] << 8);
        uint16_t nn = uint16_t(idat[p + 3] | idat[p + 4] << 8);
        // A stored block gives its length twice, the second time with all bits inverted.
        ASSERT_EQ(uint16_t(~n), nn);
        raw.insert(raw.end(), idat.begin() + ptrdiff_t(p + 5), idat.begin() + ptrdiff_t(p + 5 + n));
        p += 5 + n;
        // The lowest bit marks the last block; p then stands on the Adler-32 of the unpacked
        // bytes.
        if (head & 1) break;
    }
    ASSERT_EQ(raw.size(), 100u * (1 + 800));
    EXPECT_EQ(BE32(idat, p), Adler32(raw.data(), raw.size()));
    // raw[0] is the filter byte that starts each row, so pixels begin at index 1.
    EXPECT_EQ(raw[1], 0x10);  // R, G, B, A of the first pixel
    EXPECT_EQ(raw[4], 0xFF);
    size_t last = raw.size() - 4;
    EXPECT_EQ(raw[last], 0xFF);
    EXPECT_EQ(raw[last + 3], 0x80);
}

TEST(ImageFile, BmpIsBottomUp) {
    Image img(2, 2, 0);
    img.at(0, 1) = 0xFF0000FF;
    auto bmp = EncodeBMP(img);
    // 14 bytes of file header and 108 of info header put the first pixel at offset 122, followed
    // by four pixels of 4 bytes.
    ASSERT_EQ(bmp.size(), 14u + 108 + 16);
    EXPECT_EQ(bmp[0], 'B');
    // The colour is opaque blue, and blue is stored first and alpha last, so bytes 122 and 125 are
    // both 0xFF.
    EXPECT_EQ(bmp[122], 0xFF);  // bottom-left pixel comes first
    EXPECT_EQ(bmp[125], 0xFF);
    // A picture without pixels is refused with an exception.
    EXPECT_THROW(EncodePNG(Image()), std::runtime_error);
}
