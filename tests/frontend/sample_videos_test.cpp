// The videos of the sample data: every name of the video table is a file the decoder plays to its
// full length with sound, and the first intro plays through the video window to its end notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../tools/mkdata/draw/image_file.h"

#include "common/headless_display.h"
#include "common/test_video.h"
#include "common/sample_data.h"
#include "common/toolkit_harness.h"
#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "engine/video_window.h"
#include "foundation/archive.h"
#include "platform/sound_device.h"
#include "platform/video_decoder.h"

namespace {

class SampleVideos : public ::testing::Test {
protected:
    void SetUp() override {
        Data::DataPath = TestSupport::SampleDataFolder();
        Data2::OpenArchives();
        Data2::CreateMainData();
    }
    void TearDown() override {
        Data2::FreeMainData();
        Data2::CloseArchives();
    }
    std::string VideoPath(int index) { return Data::DataPath + "Video/" + Data2::MainData->VideoNames[index]; }
};

}  // namespace

TEST_F(SampleVideos, EveryNamedVideoDecodesToItsLengthWithSound) {
    // Pictures at 15 a second: three intro scenes, the first victory, the finale, four defeats.
    const int expected[Data2::kVideoNames] = {48, 39, 39, 42, 45, 33, 33, 33, 33};
    for (int i = 0; i < Data2::kVideoNames; ++i) {
        std::string error;
        auto decoder = Platform::VideoDecoder::OpenFile(VideoPath(i), error);
        ASSERT_TRUE(decoder) << VideoPath(i) << ": " << error;
        EXPECT_TRUE(decoder->HasAudio()) << VideoPath(i);
        // The finale is wide and shown between bands; the others fill the screen.
        EXPECT_EQ(decoder->Width() * 3 == decoder->Height() * 4, i != Data2::viCampaignWon) << VideoPath(i);
        decoder->SetOutput(100, 75);
        Platform::VideoFrame frame;
        int count = 0;
        while (decoder->ReadFrame(frame)) ++count;
        EXPECT_EQ(count, expected[i]) << VideoPath(i);
        EXPECT_NEAR(double(decoder->AudioFramesDecoded()) / Platform::kVideoAudioRate, count / 15.0, 0.06)
            << VideoPath(i);
    }
}

TEST_F(SampleVideos, TheFirstIntroPlaysThroughTheVideoWindowToItsEndNotice) {
    Platform::SetSoundBackend(Platform::SoundBackend::Headless);
    ToolkitTest::Harness h;
    TestSupport::HeadlessDisplay display(Platform::DefaultDisplayDrivers(), true);
    auto* window = new DXWin::TVideoWindow(h.system.get());
    const uint64_t before = h.backend->GetWindow().PresentedFrames();
    const uint32_t start = h.clock.Milliseconds();
    h.At(1500, [&] {
        // The picture as the player sees it halfway through, written for looking at.
        const std::vector<uint16_t>& frame = h.backend->GetWindow().LastFrame();
        MkData::Image image(800, 600);
        for (size_t i = 0; i < frame.size() && i < image.pixels.size(); ++i)
            image.pixels[i] = 0xFF000000u | TestSupport::RGBOf565(frame[i]);
        std::filesystem::create_directories(THORNVALE_BINARY_DIR "/frontend-shots");
        MkData::SaveImage(image, THORNVALE_BINARY_DIR "/frontend-shots/video-intro1.png");
    });
    window->Play(VideoPath(Data2::viIntro1));
    // 48 pictures of 1/15 s, each presented once, between a black screen at either end.
    EXPECT_EQ(h.backend->GetWindow().PresentedFrames() - before, 50u);
    EXPECT_GE(h.clock.Milliseconds() - start, 3200u);
    EXPECT_LT(h.clock.Milliseconds() - start, 3300u);
    // Nothing but the end notice closes it here: no key or button was pressed.
    EXPECT_FALSE(window->IsVisible());
}
