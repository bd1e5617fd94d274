/*
 * Runs small actions on a TActionThread and checks what the owner can see of them: whether one is
 * running, whether it succeeded and which error text it left. The usual path is to set an action,
 * start it, wait until IsRunning turns false and only then read the results. Setting or starting
 * is refused during a run, while a finished or failed run leaves the object ready for another.
 */
#include "engine/action_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/error_message.h"
#include "platform/exceptions.h"

using TestSupport::MessageOf;
using namespace DXApp;

namespace {

// Polls for at least a minute before giving up, so a hung action fails the test instead of
// blocking it. The ASSERT leaves only this helper; the calling test carries on.
void WaitUntilDone(TActionThread& t) {
    for (int i = 0; i < 60000 && t.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(t.IsRunning());
}

// Atomic because the worker increments it while the test thread reads it. It is shared by several
// tests, so each sets it to 0 first.
std::atomic<int> plainRuns{0};
void PlainAction() { ++plainRuns; }

}  // namespace

TEST(ActionThread, RunsAPlainFunctionAndCanBeStartedAgain) {
    TActionThread t;
    plainRuns = 0;
    t.SetAction(PlainAction);
    for (int run = 1; run <= 3; ++run) {
        t.Start(0);
        WaitUntilDone(t);
        EXPECT_TRUE(t.Success());
        EXPECT_EQ(plainRuns.load(), run);
    }
}

TEST(ActionThread, BoundMethodReplacesThePlainAction) {
    TActionThread t;
    plainRuns = 0;
    int calls = 0;
    t.SetAction(PlainAction);
    t.SetActionMethod([&calls] { ++calls; });
    t.Start();
    WaitUntilDone(t);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(plainRuns.load(), 0);
}

TEST(ActionThread, NoActionFinishesWithSuccess) {
    TActionThread t;
    t.Start();
    WaitUntilDone(t);
    EXPECT_TRUE(t.Success());
    EXPECT_EQ(t.ErrorText(), "");
}

TEST(ActionThread, ExceptionsBecomeTheErrorText) {
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    const Case cases[] = {
        {[] { throw Platform::Exception("Invalid data."); }, "Invalid data."},
        {[] { throw std::runtime_error("standard"); }, "standard"},
        {[] { throw 42; }, "Unknown exception."},
    };
    TActionThread t;
    // One thread object serves all cases, so a failed run must not prevent the next, and each
    // error text must replace the one before. The thrown int carries no message and gets the fixed
    // text.
    for (const Case& c : cases) {
        t.SetActionMethod(c.action);
        t.Start();
        WaitUntilDone(t);
        EXPECT_FALSE(t.Success());
        EXPECT_EQ(t.ErrorText(), c.text);
    }
}

TEST(ActionThread, RefusesWhileRunning) {
    TActionThread t;
    std::atomic<bool> release{false};
    // Holds the action in its loop until release is set, so the refusals below are certain to meet
    // a running thread.
    t.SetActionMethod([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    t.Start();
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { t.Start(); }), "TActionThread: Already running.");
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { t.SetAction(PlainAction); }), "TActionThread: Cannot initialize when running.");
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { t.SetActionMethod([] {}); }), "TActionThread: Cannot initialize when running.");
    // The action watches only this flag, so it must be set before waiting. Success afterwards
    // shows that the refused calls did not disturb the run.
    release = true;
    WaitUntilDone(t);
    EXPECT_TRUE(t.Success());
}

TEST(ActionThread, AFailedCreationLeavesItStartable) {
    TActionThread t;
    int calls = 0;
    t.SetActionMethod([&] { ++calls; });
    // Affects a single creation: the second Start below works, and calls ending at 1 shows that
    // the failed one ran nothing.
    TActionThread::FailNextThreadCreation();
    EXPECT_EQ(MessageOf<Platform::Exception>([&] { t.Start(); }), "TActionThread: Thread could not be created.");
    EXPECT_FALSE(t.IsRunning());
    t.Start();
    WaitUntilDone(t);
    EXPECT_EQ(calls, 1);
}

TEST(ActionThread, StopAsksTheActionToEndAndWaits) {
    // Declared outside the block so that it outlives the thread and can be read after the
    // destructor.
    std::atomic<bool> ended{false};
    {
        TActionThread t;
        t.SetActionMethod([&] {
            while (!t.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Set only once the loop has seen the stop request; a destructor that did not wait
            // could return before this.
            ended = true;
        });
        t.Start();
        EXPECT_TRUE(t.IsRunning());
        // The destructor stops it.
    }
    EXPECT_TRUE(ended);
}
