// The whole game run headless on the sample data and played by a script, as a player would: each
// step waits for its condition, then acts (clicks, keys, a look at the screen). A script that
// stalls ends the program, and the test says at which step.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/window_system.h"
#include "frontend/loading_screen.h"
#include "platform/messages.h"
#include "session/support/start_up_fixture.h"
#include "support/frontend_fixture.h"

namespace FrontendTest {

class PlayedGame : public SessionTest::StartUp {
protected:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    // Runs the game; one idle pass of its message loop moves the clock on by msPerPass (half a
    // tick by default, so that a loop that fell behind catches up and draws every tick again),
    // then the script's next step runs once its condition holds.
    void Play(std::vector<Step> script) {
        size_t next = 0;
        int passes = 0;
        int held = 0;
        // A loop that waits without idle passes (a modal one that never gives the handler a turn)
        // would hold the script for ever: after a bound of real time with no pass the game is
        // asked to quit, and the test says at which step it stood.
        using Clock = std::chrono::steady_clock;
        std::atomic<int64_t> lastPass{Clock::now().time_since_epoch().count()};
        std::atomic<bool> over{false}, unanswered{false};
        std::thread watchdog([&] {
            while (!over) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const Clock::duration quiet = Clock::now().time_since_epoch() - Clock::duration(lastPass.load());
                if (quiet > kMaxQuiet && !unanswered.exchange(true)) backend_->PostMessage(Platform::WM_QUIT, 1, 0);
            }
        });
        backend_->SetIdleHandler([&] {
            lastPass = Clock::now().time_since_epoch().count();
            // Game time waits for a worker that is thinking, so that what it does lands on the
            // same tick however fast the machine is; a worker that never answers is not waited
            // for beyond a second.
            if (ClockHeld() && held < kMaxHeldPasses) {
                ++held;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return;
            }
            held = 0;
            clock_.Advance(msPerPass);
            if (++passes > maxPasses && !application_.Quitting) {
                ADD_FAILURE() << "stalled before: " << (next < script.size() ? script[next].name : "the end");
                application_.Quit();
            }
            // While a loading job runs, the session is its worker's: the steps look at it after.
            const bool loading = Main::LoadingScreen && Main::LoadingScreen->IsLoading();
            if (next < script.size() && !loading && script[next].ready()) {
                done.push_back(script[next].name);
                stepFrame_ = backend_->GetWindow().PresentedFrames();
                script[next++].act();
            }
        });
        const int exitCode = Main::RunGame(nullptr, Platform::ShowCommand::Normal);
        over = true;
        watchdog.join();
        backend_->SetIdleHandler(nullptr);
        if (unanswered)
            ADD_FAILURE() << "no idle pass for " << std::chrono::duration_cast<std::chrono::seconds>(kMaxQuiet).count()
                          << " s before: " << (next < script.size() ? script[next].name : "the end");
        else
            EXPECT_EQ(exitCode, 0);
    }
    // Real time without an idle pass after which the game counts as stuck.
    static constexpr std::chrono::seconds kMaxQuiet{60};
    // Whether a worker thread of the game is thinking (the clock then stands still).
    virtual bool ClockHeld() { return false; }
    static constexpr int kMaxHeldPasses = 5000;

    // Ready once the window has shown this many frames since the step before.
    std::function<bool()> Frames(int n) {
        return [this, n] { return backend_->GetWindow().PresentedFrames() - stepFrame_ >= uint64_t(n); };
    }

    void ClickAt(int x, int y) {
        backend_->GetWindow().SetCursorPosition(x, y);
        backend_->InjectMessage(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(x, y));
        backend_->InjectMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, Platform::MakeLParam(x, y));
        backend_->InjectMessage(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(x, y));
    }
    void ClickOn(DXWin::TDXControl* c) {
        const Platform::TRect r = c->GetScreenRect();
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A key pressed and let go, with the character it types.
    void Key(uint32_t virtualKey, char typed) {
        backend_->InjectMessage(Platform::WM_KEYDOWN, virtualKey, 0);
        if (typed) backend_->InjectMessage(Platform::WM_CHAR, uintptr_t(uint8_t(typed)), 0);
        backend_->InjectMessage(Platform::WM_KEYUP, virtualKey, 0);
    }

    template <class T>
    T* Shown() {
        if (!DXWin::WindowSystem) return nullptr;
        for (DXWin::TDXWindow* w : DXWin::WindowSystem->Windows)
            if (auto* t = dynamic_cast<T*>(w); t && t->IsVisible()) return t;
        return nullptr;
    }

    // The last frame the window showed, as a PNG.
    void Shot(const std::string& name) {
        const Platform::HeadlessWindow& window = backend_->GetWindow();
        const std::vector<uint16_t>& frame = window.LastFrame();
        const int width = window.LastFrameWidth();
        SaveShot(width, window.LastFrameHeight(),
                 [&](int x, int y) {
                     const uint16_t p = frame[size_t(y) * size_t(width) + size_t(x)];
                     return ((p >> 11) << 19) | (((p >> 5) & 63u) << 10) | ((p & 31u) << 3);
                 },
                 name);
    }

    std::vector<std::string> done;
    // Idle passes before a script that waits for ever counts as stalled.
    int maxPasses = 200000;
    // Game time per idle pass: past one tick the loop runs the ticks it missed and draws once.
    int msPerPass = 5;

private:
    uint64_t stepFrame_ = 0;
};

}  // namespace FrontendTest
