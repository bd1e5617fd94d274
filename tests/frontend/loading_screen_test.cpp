// The loading screen: the job runs on a worker behind the modal picture at 10 ticks a second, and
// its outcome comes back on the calling thread, with the clock at 100 ticks again in every case.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/error_message.h"
#include "common/toolkit_harness.h"
#include "frontend/loading_screen.h"
#include "platform/exceptions.h"

using namespace Main;

namespace {

class LoadingScreenTest : public ::testing::Test {
protected:
    LoadingScreenTest() { screen = new TLoadingScreen(h.system.get()); }

    ToolkitTest::Harness h;
    TLoadingScreen* screen = nullptr;
};

}  // namespace

TEST_F(LoadingScreenTest, RunsTheJobOnAWorkerWhileThePictureShowsSlowly) {
    std::atomic<bool> release{false};
    std::thread::id jobThread;
    int rateSeen = 0;
    bool shownModally = false;
    h.script.push_back([&] {
        rateSeen = h.app->TicksPerSecond;
        shownModally = screen->IsVisible() && screen->IsModal() && h.system->ActiveWindow == screen;
        release = true;
    });
    const int32_t ticksBefore = h.app->TickCount;
    screen->RunMethod([&] {
        jobThread = std::this_thread::get_id();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(rateSeen, 10);
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(h.app->TicksPerSecond, 100);
    EXPECT_GT(h.app->TickCount, ticksBefore) << "the modal loop kept ticking";
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->Worker);
}

void FailingJob() { throw Platform::Exception("Archive 'globals' not found."); }

TEST_F(LoadingScreenTest, AFailingJobClosesAtTheNextTickAndRaisesItsMessageHere) {
    // The clock stands still until the worker has ended; from then on one tick closes the screen.
    int32_t ticksAtEnd = -1;
    std::function<void()> waitForWorker = [&] {
        if (screen->Worker && screen->Worker->IsRunning()) return h.script.push_front(waitForWorker);
        ticksAtEnd = h.app->TickCount;
    };
    h.script.push_back(waitForWorker);
    EXPECT_EQ(TestSupport::MessageOf([&] { screen->Run(&FailingJob); }), "Archive 'globals' not found.");
    ASSERT_GE(ticksAtEnd, 0);
    EXPECT_LE(h.app->TickCount - ticksAtEnd, 1);
    EXPECT_EQ(h.app->TicksPerSecond, 100);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->Worker);
    // The screen takes the next job as if nothing had happened.
    bool ran = false;
    screen->RunMethod([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(LoadingScreenTest, AThreadThatCannotStartRaisesBeforeTheScreenShows) {
    DXApp::TActionThread::FailNextThreadCreation();
    bool ran = false;
    EXPECT_EQ(TestSupport::MessageOf([&] { screen->RunMethod([&] { ran = true; }); }),
              "TActionThread: Thread could not be created.");
    EXPECT_FALSE(ran);
    EXPECT_FALSE(screen->Worker) << "no worker is left behind";
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(h.app->TicksPerSecond, 100);
    screen->RunMethod([&] { ran = true; });
    EXPECT_TRUE(ran);
}
