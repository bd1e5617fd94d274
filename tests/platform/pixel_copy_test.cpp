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
