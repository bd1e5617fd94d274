/*
 * Checks that a memory stream stores integers low byte first and reads them back after a rewind,
 * and that short reads and paths that cannot be opened raise exceptions.
 */
#include <gtest/gtest.h>

#include "platform/stream.h"

using namespace Platform;

TEST(MemoryStream, ValuesAreLittleEndianAndReadBackExactly) {
    MemoryStream s;
    s.WriteValue<int32_t>(-2);
    s.WriteValue<uint16_t>(0x1234);
    s.WriteValue<uint8_t>(7);
    // As 32 bits -2 is 0xFFFFFFFE, so its low byte FE comes first.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 7}));
    // Reading and writing share one position, which now stands at the end.
    s.SetPosition(0);
    EXPECT_EQ(s.ReadValue<int32_t>(), -2);
    EXPECT_EQ(s.ReadValue<uint16_t>(), 0x1234);
    EXPECT_EQ(s.ReadValue<uint8_t>(), 7);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(MemoryStream, ShortReadRaisesStreamReadError) {
    MemoryStream s(std::vector<uint8_t>{1, 2, 3});
    try {
        // Four bytes are wanted and three are there.
        s.ReadValue<int32_t>();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(FileStream, MissingFileAndFolderAreRefused) {
    EXPECT_THROW(FileStream("/nonexistent/x.dat", FileMode::OpenRead), EFOpenError);
    EXPECT_THROW(FileStream("/tmp", FileMode::OpenRead), EFOpenError);
}
