// Suites that read the sample data, and those that draw the game's windows on it and write what
// they drew as PNG files beside the build for looking at: the sample data's archives, main data
// and global data for the whole suite (with a headless display for those that draw), and the
// 16-bit (565) surfaces they draw as images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../tools/mkdata/draw/image_file.h"
#include "common/headless_display.h"
#include "common/sample_data.h"
#include "common/test_video.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "foundation/archive.h"
#include "platform/surface.h"

namespace TestSupport {

// The sample data's archives, main data and global data for a whole suite.
class SampleDataSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        savedPath_ = Data::DataPath;
        Data::DataPath = SampleDataFolder();
        Data2::OpenArchives();
        Data2::CreateMainData();
        Data2::CreateGlobalData();
    }
    static void TearDownTestSuite() {
        Data2::FreeGlobalData();
        Data2::FreeMainData();
        Data2::CloseArchives();
        Data::DataPath = savedPath_;
    }

    static inline std::string savedPath_;
};

// The same with the headless display, made before the data and gone after it.
class SampleDataDisplaySuite : public SampleDataSuite {
protected:
    static void SetUpTestSuite() {
        display_ = new HeadlessDisplay();
        SampleDataSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        SampleDataSuite::TearDownTestSuite();
        delete display_;
        display_ = nullptr;
    }
    static D3DFrame::TD3DFramework& Framework() { return display_->Framework(); }

    static inline HeadlessDisplay* display_ = nullptr;
};

// The folder (ending with '/') the pictures of the tests go to; made when first asked for.
inline std::string PictureFolder() {
    const std::string folder = std::string(THORNVALE_BINARY_DIR) + "/test-pictures/";
    std::filesystem::create_directories(folder);
    return folder;
}

// A 16-bit (565) surface as an opaque picture.
inline MkData::Image SurfaceImage(Platform::Surface& s) {
    MkData::Image image(s.Width(), s.Height());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            uint16_t p;
            std::memcpy(&p, s.PixelAt(x, y), 2);
            image.at(x, y) = 0xFF000000u | RGBOf565(p);
        }
    return image;
}

}  // namespace TestSupport
