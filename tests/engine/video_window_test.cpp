// The video window played headless: the picture in its rectangle, the end notice, the keys and
// the mouse that close it, the sound hooks around it, and suspension with resumption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/headless_display.h"
#include "common/temp_folder.h"
#include "common/test_video.h"
#include "common/toolkit_harness.h"
#include "engine/video_window.h"
#include "platform/sound_device.h"
#include "platform/video_player.h"

using namespace DXWin;
using TestSupport::RGBOf565;

namespace {

class VideoWindowTest : public ::testing::Test {
protected:
    VideoWindowTest() {
        Platform::SetSoundBackend(Platform::SoundBackend::Headless);
        display = std::make_unique<TestSupport::HeadlessDisplay>(Platform::DefaultDisplayDrivers(), true);
        window = new TVideoWindow(h.system.get());
        window->StopSound = [this] { calls.push_back("stop sound"); };
        window->RestartSound = [this] { calls.push_back("restart sound"); };
    }
    ~VideoWindowTest() override { display.reset(); }

    std::string Video(const std::string& name, int width, int height, int frames) {
        return TestSupport::WriteTestVideo(folder / name, width, height, frames, 25, true);
    }
    uint64_t Presented() { return h.backend->GetWindow().PresentedFrames(); }
    const std::vector<uint16_t>& Shown() { return h.backend->GetWindow().LastFrame(); }
    void At(uint32_t ms, std::function<void()> action) { h.At(ms, std::move(action)); }

    ToolkitTest::Harness h;
    std::unique_ptr<TestSupport::HeadlessDisplay> display;
    TestSupport::TempFolder folder;
    TVideoWindow* window = nullptr;
    std::vector<std::string> calls;
};

}  // namespace

TEST(VideoRect, FillsTheWidthAndCentresByTheAspectRatio) {
    struct Case {
        int width, height;
        bool ok;
        int top, bottom;
    };
    const Case cases[] = {
        {320, 240, true, 0, 600},    // 4:3 stretched to the whole screen
        {640, 360, true, 75, 525},   // 16:9 between bands
        {800, 600, true, 0, 600},
        {640, 480, true, 0, 600},
        {600, 800, true, 0, 600},    // taller than the screen: squeezed onto it
        {0, 240, false, 0, 0},       // no size: not played
        {320, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        TRect r;
        ASSERT_EQ(TVideoWindow::VideoRectFor(c.width, c.height, r), c.ok) << c.width << "x" << c.height;
        if (!c.ok) continue;
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, 800);
        EXPECT_EQ(r.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(r.bottom, c.bottom) << c.width << "x" << c.height;
    }
}

TEST_F(VideoWindowTest, PlaysToTheEndBetweenStoppingAndRestartingSound) {
    std::string path = Video("clip.avi", 640, 360, 10);
    std::vector<uint16_t> during;
    At(200, [&] {
        calls.push_back(window->Playing && window->IsVisible() && window->IsModal() ? "playing" : "not playing");
        during = Shown();
    });
    const uint64_t before = Presented();
    const uint32_t start = h.clock.Milliseconds();
    window->Play(path);
    const uint32_t took = h.clock.Milliseconds() - start;
    EXPECT_EQ(calls, (std::vector<std::string>{"stop sound", "playing", "restart sound"}));
    EXPECT_FALSE(window->Playing);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->IsModal());
    EXPECT_FALSE(window->Graph);
    // Ten pictures of 40 ms; the end comes with the last one's time up, through the notice.
    EXPECT_GE(took, 400u);
    EXPECT_LT(took, 460u);
    // A black screen at the start, each picture once, a black screen at the end.
    EXPECT_EQ(Presented() - before, 12u);
    ASSERT_EQ(during.size(), 800u * 600u);
    // The 16:9 picture lies between black bands: red above its middle, blue below.
    EXPECT_EQ(during[40 * 800 + 400], 0);
    EXPECT_EQ(during[560 * 800 + 400], 0);
    EXPECT_GT(RGBOf565(during[100 * 800 + 400]) >> 16, 0xB0u);
    EXPECT_GT(RGBOf565(during[500 * 800 + 400]) & 0xFF, 0xB0u);
    for (uint16_t p : Shown()) ASSERT_EQ(p, 0) << "the end clears the screen";
}

TEST_F(VideoWindowTest, SpaceEscEnterAndAMousePressCloseItAndOtherKeysDoNot) {
    std::string path = Video("clip.avi", 320, 240, 50);
    struct Case {
        const char* name;
        std::function<void()> send;
        bool closes;
    };
    const Case cases[] = {
        {"space", [&] { h.backend->PostMessage(Platform::WM_CHAR, ' ', 0); }, true},
        {"escape", [&] { h.backend->PostMessage(Platform::WM_CHAR, 27, 0); }, true},
        {"enter", [&] { h.backend->PostMessage(Platform::WM_CHAR, 13, 0); }, true},
        {"right button", [&] { h.PostClick(300, 300, 1); }, true},
        {"letter a", [&] { h.backend->PostMessage(Platform::WM_CHAR, 'a', 0); }, false},
        {"tab", [&] { h.backend->PostMessage(Platform::WM_CHAR, 9, 0); }, false},
    };
    for (const Case& c : cases) {
        At(300, c.send);
        const uint32_t start = h.clock.Milliseconds();
        window->Play(path);
        const uint32_t took = h.clock.Milliseconds() - start;
        if (c.closes)
            EXPECT_LT(took, 400u) << c.name;
        else
            EXPECT_GE(took, 2000u) << c.name;
        h.script.clear();
    }
}

TEST_F(VideoWindowTest, AMissingFileIsSkippedAndSoundComesBack) {
    const uint64_t before = Presented();
    const uint32_t start = h.clock.Milliseconds();
    window->Play(folder / "missing.avi");
    EXPECT_EQ(h.clock.Milliseconds(), start);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop sound", "restart sound"}));
    EXPECT_EQ(Presented(), before);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->Playing);
}

TEST_F(VideoWindowTest, LosingActivationPausesAndResumesNearThatPoint) {
    std::string path = Video("clip.avi", 320, 240, 50);
    double saved = -1, resumed = -1;
    At(800, [&] {
        window->Suspend();
        saved = window->SavedPosition;
        calls.push_back(window->Graph ? "graph kept" : "graph released");
    });
    // The player is away until 5 s after the start; the video waits for it.
    At(5000, [&] {
        window->Resume();
        resumed = window->Graph ? window->Graph->Position() : -1;
    });
    const uint32_t start = h.clock.Milliseconds();
    window->Play(path);
    const uint32_t took = h.clock.Milliseconds() - start;
    EXPECT_NEAR(saved, 0.8, 0.02);
    EXPECT_NEAR(resumed, saved, 1e-9);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop sound", "graph released", "restart sound"}));
    // Up to the resumption, then the remaining 1.2 s.
    EXPECT_GE(took, 5000u + 1180u);
    EXPECT_LT(took, 5000u + 1260u);
    // The next video starts from its beginning.
    const uint32_t again = h.clock.Milliseconds();
    window->Play(path);
    EXPECT_GE(h.clock.Milliseconds() - again, 2000u);
}
