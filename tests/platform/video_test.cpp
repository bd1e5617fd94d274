// Video files: written by the encoder, read back by the decoder, and played against the clock.
#include <gtest/gtest.h>

#include <vector>

#include "common/temp_folder.h"
#include "common/test_video.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sound_device.h"
#include "platform/video_decoder.h"
#include "platform/video_encoder.h"
#include "platform/video_player.h"
#include "platform/window.h"

using namespace Platform;

namespace {

using TestSupport::RGBOf565;

std::string WriteVideo(const TestSupport::TempFolder& folder, const std::string& name, int width, int height,
                       int frames, int fps, bool withSound) {
    return TestSupport::WriteTestVideo(folder / name, width, height, frames, fps, withSound);
}

class VideoFile : public ::testing::Test {
protected:
    TestSupport::TempFolder folder;
};

}  // namespace

TEST_F(VideoFile, DecodesEveryPictureWithItsTimeColoursAndSound) {
    std::string path = WriteVideo(folder, "clip.avi", 320, 240, 12, 25, true);
    std::string error;
    auto decoder = VideoDecoder::OpenFile(path, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->Width(), 320);
    EXPECT_EQ(decoder->Height(), 240);
    EXPECT_DOUBLE_EQ(decoder->FrameRate(), 25);
    EXPECT_TRUE(decoder->HasAudio());
    // From here on the pictures arrive scaled to 80 by 60, not in the file's 320 by 240.
    decoder->SetOutput(80, 60);
    VideoFrame frame;
    int count = 0;
    while (decoder->ReadFrame(frame)) {
        // At 25 pictures a second they lie 0.04 s apart, so the last of the twelve is due at 0.44
        // s.
        EXPECT_NEAR(frame.Time, count * 0.04, 1e-6);
        ASSERT_EQ(frame.Width, 80);
        ASSERT_EQ(frame.Height, 60);
        // Red above, blue below: a swapped channel order or a wrong pixel layout shows here.
        uint32_t top = RGBOf565(frame.Pixels[10 * 80 + 40]), bottom = RGBOf565(frame.Pixels[50 * 80 + 40]);
        // The samples come from rows 10 and 50 of 60, well away from the border between the
        // colours. The bounds are wide, so the colours need not come back exactly.
        EXPECT_GT(top >> 16, 0xB0u) << std::hex << top;
        EXPECT_LT(top & 0xFF, 0x60u) << std::hex << top;
        EXPECT_GT(bottom & 0xFF, 0xB0u) << std::hex << bottom;
        EXPECT_LT(bottom >> 16, 0x60u) << std::hex << bottom;
        ++count;
    }
    EXPECT_EQ(count, 12);
    // A false from ReadFrame does not by itself say why reading stopped; this confirms that it was
    // the end of the file.
    EXPECT_TRUE(decoder->AtEnd());
    // 12 pictures of 1764 sound frames, padded to whole encoder frames of 1152.
    EXPECT_GE(decoder->AudioFramesDecoded(), 12 * 1764);
    // That is 21168 sound frames at least and 23472 at most, as the padding may add up to two
    // encoder frames.
    EXPECT_LE(decoder->AudioFramesDecoded(), 12 * 1764 + 2 * 1152);
}

TEST_F(VideoFile, SeekingStartsAtThatTime) {
    std::string path = WriteVideo(folder, "clip.avi", 160, 120, 50, 25, false);
    std::string error;
    auto decoder = VideoDecoder::OpenFile(path, error);
    ASSERT_TRUE(decoder) << error;
    ASSERT_TRUE(decoder->Seek(1.2));
    VideoFrame frame;
    ASSERT_TRUE(decoder->ReadFrame(frame));
    // Time 1.2 s is picture 30 at 0.04 s each. The tolerance is just over half a picture, so
    // neither neighbour passes.
    EXPECT_NEAR(frame.Time, 1.2, 0.021);
    int rest = 1;
    while (decoder->ReadFrame(frame)) ++rest;
    // Pictures 30 to 49 remain. The count starts at 1 because the first of them has already been
    // read.
    EXPECT_EQ(rest, 20);
}

TEST_F(VideoFile, RefusesWhatIsNoVideo) {
    std::string path = WriteVideo(folder, "clip.avi", 160, 120, 10, 25, true);
    std::vector<uint8_t> whole = folder.ReadBytes("clip.avi");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> garbage(4000);
    // The bytes follow a formula, so each run feeds the decoder the same garbage.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    const Case cases[] = {{"empty", {}}, {"garbage", garbage}, {"header only", {whole.begin(), whole.begin() + 40}}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VideoDecoder::OpenMemory(c.bytes, error)) << c.name;
        // A refusal has to come with a reason, since the null result carries none.
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_FALSE(VideoDecoder::OpenFile(folder / "missing.avi", error));
    EXPECT_FALSE(VideoDecoder::OpenFile(folder.Path(), error)) << "a folder";

    // A file cut in the middle plays what it holds.
    auto cut = VideoDecoder::OpenMemory({whole.begin(), whole.begin() + ptrdiff_t(whole.size() * 3 / 4)}, error);
    ASSERT_TRUE(cut) << error;
    VideoFrame frame;
    int count = 0;
    while (cut->ReadFrame(frame)) ++count;
    EXPECT_GT(count, 0);
    // Some pictures have to come out of the first three quarters of the file, but not all ten.
    EXPECT_LT(count, 10);
}

TEST_F(VideoFile, EncoderRefusesOddSizes) {
    std::string error;
    // Each call has one thing wrong: an odd width, a width of zero, a rate of zero, and a folder
    // that does not exist.
    EXPECT_FALSE(VideoEncoder::Create(folder / "a.avi", 321, 240, 25, false, error));
    EXPECT_FALSE(VideoEncoder::Create(folder / "a.avi", 0, 240, 25, false, error));
    EXPECT_FALSE(VideoEncoder::Create(folder / "a.avi", 320, 240, 0, false, error));
    EXPECT_FALSE(VideoEncoder::Create(folder / "no/such/folder/a.avi", 320, 240, 25, false, error));
}

TEST_F(VideoFile, PlayerShowsEachPictureWhenDueAndAnnouncesTheEndOnce) {
    SelectBackend(BackendKind::Headless);
    SetSoundBackend(SoundBackend::Headless);
    // Starting at 5000 shows that the player counts from the moment it runs and not from a clock
    // value of zero.
    VirtualClock clock(5000);
    SetClock(&clock);
    std::string path = WriteVideo(folder, "clip.avi", 160, 120, 10, 25, true);
    std::string error;
    auto player = VideoPlayer::Open(path, error);
    ASSERT_TRUE(player) << error;
    player->SetPictureSize(800, 600, true);
    // The argument is the message the player posts at the end of the video; it is counted further
    // down.
    player->Run(WM_USER + 1);
    EXPECT_FALSE(player->HasSound()) << "the headless back end has no device";
    std::vector<double> shown;
    int32_t event = 0;
    int ms = 0;
    // Played time advances in steps of 10 ms. GetEvent is asked before each step and stops the
    // loop once the end is reported; 2000 ms is the limit if it never is.
    for (; ms < 2000 && !player->GetEvent(event); ms += 10) {
        if (const VideoFrame* f = player->Update()) {
            // No picture may appear before its time. The small allowance covers floating-point
            // rounding.
            EXPECT_LE(f->Time, ms / 1000.0 + 1e-9);
            EXPECT_EQ(f->Width, 800);
            shown.push_back(f->Time);
        }
        clock.Advance(10);
    }
    EXPECT_EQ(event, EC_COMPLETE);
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_EQ(player->PicturesShown(), 10);
    // The last picture lasts its 40 ms before the end.
    EXPECT_GE(ms, 400);
    // Ten pictures of 40 ms make 400. The upper bound leaves two steps of the loop for noticing
    // the end.
    EXPECT_LE(ms, 420);
    Message m;
    int notices = 0;
    while (CurrentBackend().PeekMessage(m, true))
        if (m.message == WM_USER + 1) ++notices;
    // Updates after the end must neither post the message again nor, as checked below, raise the
    // event a second time.
    for (int i = 0; i < 10; ++i) player->Update();
    while (CurrentBackend().PeekMessage(m, true))
        if (m.message == WM_USER + 1) ++notices;
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(player->GetEvent(event));
    // The clock is a local variable, so it has to be detached before it goes out of scope.
    SetClock(nullptr);
}

TEST_F(VideoFile, PlayerResumesFromASavedPosition) {
    SelectBackend(BackendKind::Headless);
    SetSoundBackend(SoundBackend::Headless);
    VirtualClock clock;
    SetClock(&clock);
    std::string path = WriteVideo(folder, "clip.avi", 160, 120, 25, 25, false);
    std::string error;
    auto first = VideoPlayer::Open(path, error);
    ASSERT_TRUE(first);
    first->Run(0);
    for (int i = 0; i < 50; ++i) {
        first->Update();
        clock.Advance(10);
    }
    first->Stop();
    double saved = first->Position();
    // Fifty steps of 10 ms. The position follows the clock and is not rounded to the start of a
    // picture, which would give 0.48.
    EXPECT_NEAR(saved, 0.5, 1e-9);
    auto second = VideoPlayer::Open(path, error);
    ASSERT_TRUE(second->SetPosition(saved));
    second->Run(0);
    const VideoFrame* f = second->Update();
    ASSERT_TRUE(f);
    // 0.5 s falls within picture 12, shown from 0.48 to 0.52, so playback resumes with the picture
    // that was on screen and not with the next one.
    EXPECT_NEAR(f->Time, 0.48, 0.021);
    int shown = 1;
    int32_t event = 0;
    for (int i = 0; i < 100 && !second->GetEvent(event); ++i) {
        clock.Advance(10);
        if (second->Update()) ++shown;
    }
    // Although Run was given 0 instead of a message, the end can still be fetched through
    // GetEvent.
    EXPECT_EQ(event, EC_COMPLETE);
    // Pictures 12 to 24 of the 25, with the first already counted before the loop.
    EXPECT_EQ(shown, 13);
    SetClock(nullptr);
}
