/*
 * Takes screenshots of a display surface that the tests write to directly, then reads the BMP
 * files back from disk and checks headers and pixels. Each test gets its own emptied folder,
 * prepares or breaks the display or the folder, calls for a shot, and looks at the counter and the
 * files. The failing cases expect the counter to stay at 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "application_fixture.h"
#include "platform/stream.h"

using namespace DXApp;

namespace {

class ScreenshotTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        folder = std::filesystem::path(THORNVALE_BINARY_DIR) / "screenshot_test" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would satisfy the exists check or upset the is_empty check,
        // so the folder is wiped before it is made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Init();
        app->ScreenshotFolder = folder.string() + "/";
    }
    std::vector<uint8_t> Read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        // A file that can't be opened gives an empty vector, so tests check the size before they
        // index.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
        // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }
    std::filesystem::path folder;
};

// Pixel (x, y) of a BMP with a 40-byte header and three masks: rows bottom-up or top-down.
uint16_t PixelAt(const std::vector<uint8_t>& bmp, int x, int y) {
    const uint32_t offset = uint32_t(bmp[10]) | uint32_t(bmp[11]) << 8 | uint32_t(bmp[12]) << 16;
    int32_t height;
    std::memcpy(&height, &bmp[22], 4);
    // A positive height means the last row is stored first: with height 600, y 0 is stored row
    // 599. A row takes 1600 bytes, 800 pixels of 2.
    const int row = height > 0 ? height - 1 - y : y;
    const size_t at = offset + size_t(row) * 1600 + size_t(x) * 2;
    return uint16_t(bmp[at] | bmp[at + 1] << 8);
}

}  // namespace

TEST_F(ScreenshotTest, WritesTheBackBufferAsA565Bitmap) {
    uint16_t* px = display.Pixels();
    px[0] = 0xF800;              // top-left red
    px[799] = 0x07E0;            // top-right green
    px[599 * 800] = 0x001F;      // bottom-left blue
    px[599 * 800 + 799] = 0xFFFF;
    app->TakeScreenshot();
    app->TakeScreenshot();
    EXPECT_EQ(app->ScreenshotCounter, 2u);
    EXPECT_FALSE(display.locked);
    const auto bmp = Read("000000.bmp");
    // Strictly greater, because the 12 bytes of masks lie between the 54 header bytes and the
    // pixels.
    ASSERT_GT(bmp.size(), 54u + 800u * 600u * 2u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 18), 800u);
    EXPECT_EQ(std::abs(int32_t(U32(bmp, 22))), 600);
    EXPECT_EQ(bmp[28], 16);
    EXPECT_EQ(U32(bmp, 30), 3u);  // bit fields
    EXPECT_EQ(U32(bmp, 54), 0xF800u);
    EXPECT_EQ(U32(bmp, 58), 0x07E0u);
    EXPECT_EQ(U32(bmp, 62), 0x001Fu);
    EXPECT_EQ(PixelAt(bmp, 0, 0), 0xF800);
    EXPECT_EQ(PixelAt(bmp, 799, 0), 0x07E0);
    EXPECT_EQ(PixelAt(bmp, 0, 599), 0x001F);
    EXPECT_EQ(PixelAt(bmp, 799, 599), 0xFFFF);
    EXPECT_EQ(Read("000001.bmp"), bmp);
}

TEST_F(ScreenshotTest, AMissingFolderSkipsTheShot) {
    app->ScreenshotFolder = (folder / "absent/").string();
    EXPECT_NO_THROW(app->TakeScreenshot());
    EXPECT_EQ(app->ScreenshotCounter, 0u);
    EXPECT_FALSE(display.locked);
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenSkipsTheShot) {
    // A folder where the file should go makes the create fail.
    std::filesystem::create_directories(folder / "000000.bmp");
    EXPECT_NO_THROW(app->TakeScreenshot());
    // The counter numbers the files, so it must not move on when nothing was written.
    EXPECT_EQ(app->ScreenshotCounter, 0u);
    EXPECT_FALSE(display.locked);
}

TEST_F(ScreenshotTest, AnUnlockableBackBufferIsNotRead) {
    display.lockFails = true;
    app->TakeScreenshot();
    EXPECT_EQ(app->ScreenshotCounter, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ScreenshotTest, ASmallerBackBufferFillsOnlyItsPart) {
    display.width = 16;
    display.height = 16;
    display.Pixels()[15] = 0x1234;
    display.Pixels()[16] = 0x4321;  // row 1, x 0 with a pitch of 16 pixels
    app->TakeScreenshot();
    // The file keeps its 800-pixel rows, so display pixel 16 must land at the start of file row 1,
    // and not at x 16 of row 0, which stays 0.
    const auto bmp = Read("000000.bmp");
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(PixelAt(bmp, 15, 0), 0x1234);
    EXPECT_EQ(PixelAt(bmp, 0, 1), 0x4321);
    EXPECT_EQ(PixelAt(bmp, 16, 0), 0);
    EXPECT_EQ(PixelAt(bmp, 799, 599), 0);
}

TEST_F(ScreenshotTest, AFrameRequestTakesTheShotAfterTheRender) {
    app->OnForcedFrame = [this] { app->TakeScreenshot(); };
    StepAt(0);
    app->FrameRequest = true;
    StepAt(10);
    // Two steps ran but one shot was taken, so the callback is not run on every step.
    EXPECT_EQ(app->ScreenshotCounter, 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "000000.bmp"));
}
