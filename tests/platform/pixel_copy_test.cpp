#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pixel_copy.h"

using namespace Platform;

// Every length up to past the wide paths, at odd offsets, for values whose two bytes are alike
// (filled by bytes) and unlike: the run holds the value and nothing beside it changes.
TEST(PixelCopy, FillsWriteTheirRunOnly) {
    for (uint16_t value : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x1234), uint16_t(0x00FF), uint16_t(0x0841)})
        for (int offset = 0; offset < 3; ++offset)
            for (int count = 0; count <= 80; ++count) {
                std::vector<uint8_t> row(2 * 90 + 1, 0xA5);
                FillPixels16(row.data() + 1 + 2 * offset, count, value);
                for (int i = 0; i < 90; ++i) {
                    uint16_t p;
                    std::memcpy(&p, row.data() + 1 + 2 * i, 2);
                    const bool in = i >= offset && i < offset + count;
                    ASSERT_EQ(p, in ? value : uint16_t(0xA5A5)) << value << " " << offset << " " << count << " at " << i;
                }
                ASSERT_EQ(row[0], 0xA5);
            }
}

// Copies and shadow halvings of every length past the wide paths, at odd offsets of both buffers:
// each pixel of the run is the source's (or its halved self), nothing beside it changes.
TEST(PixelCopy, CopiesAndHalvingsWriteTheirRunOnly) {
    std::vector<uint8_t> source(2 * 90 + 1);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
    auto at = [](const std::vector<uint8_t>& row, int i) {
        uint16_t p;
        std::memcpy(&p, row.data() + 1 + 2 * i, 2);
        return p;
    };
    for (uint16_t mask : {uint16_t(0xF7DE), uint16_t(0x7BDE)})
        for (int offset = 0; offset < 3; ++offset)
            for (int count = 0; count <= 80; ++count) {
                std::vector<uint8_t> copied(2 * 90 + 1, 0xA5), halved = source;
                CopyPixels16(source.data() + 1 + 2 * (2 - offset), copied.data() + 1 + 2 * offset, count);
                HalvePixels16(halved.data() + 1 + 2 * offset, count, mask);
                for (int i = 0; i < 90; ++i) {
                    const bool in = i >= offset && i < offset + count;
                    ASSERT_EQ(at(copied, i), in ? at(source, i + 2 - 2 * offset) : uint16_t(0xA5A5))
                        << offset << " " << count << " at " << i;
                    ASSERT_EQ(at(halved, i), in ? uint16_t((at(source, i) & mask) >> 1) : at(source, i))
                        << mask << " " << offset << " " << count << " at " << i;
                }
                ASSERT_EQ(copied[0], 0xA5);
                ASSERT_EQ(halved[0], source[0]);
            }
}
