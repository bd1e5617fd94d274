// The back end without a window: tests inject input events or messages, frames are kept in
// memory, message boxes go to standard error and are recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace Platform {

class HeadlessWindow : public Window {
public:
    bool Create(const std::string& title, WindowProcedure procedure) override;
    void Destroy() override;
    bool Exists() const override { return exists_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    const std::string& Title() const { return title_; }

    void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
    bool IsFullScreen() const override { return fullScreen_; }
    void SetWindowedBounds(int left, int top, int clientWidth, int clientHeight) override;
    void SetResizable(bool resizable) override;
    bool IsResizable() const { return resizable_; }
    void Show(ShowCommand command) override;
    bool IsVisible() const override { return visible_; }
    bool IsMinimized() const override { return minimized_; }
    bool IsMaximized() const override { return maximized_; }
    bool IsActive() const override { return active_; }
    void Focus() override { active_ = exists_; }
    Rect GetClientRect() const override;
    void GetDrawableSize(int& width, int& height) const override;
    double GetScale() const override { return 1.0; }

    void Present(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565) override;
    uint64_t PresentedFrames() const override { return frames_; }
    // The last presented frame, always 565, width x height pixels without padding.
    const std::vector<uint16_t>& LastFrame() const { return frame_; }
    int LastFrameWidth() const { return frameWidth_; }
    int LastFrameHeight() const { return frameHeight_; }

    void ShowCursor(bool show) override { cursorShown_ = show; }
    bool IsCursorShown() const override { return cursorShown_; }
    void GetCursorPosition(int& x, int& y) const override { x = cursorX_; y = cursorY_; }
    void SetCursorPosition(int x, int y) override { cursorX_ = x; cursorY_ = y; }
    void SetCapture(bool capture) override { capture_ = capture; }
    bool HasCapture() const override { return capture_; }

    // The least client size the procedure asked for at the last WM_GETMINMAXINFO.
    const MinMaxInfo& MinimumSize() const { return minimum_; }

    // Tests put the window into states the player would cause.
    void SetActiveState(bool active) { active_ = active; }
    void SetMinimizedState(bool minimized) { minimized_ = minimized; }

private:
    friend class HeadlessBackend;
    bool exists_ = false;
    std::string title_;
    bool fullScreen_ = false;
    bool resizable_ = false;
    bool visible_ = false;
    bool minimized_ = false;
    bool maximized_ = false;
    bool active_ = false;
    int left_ = 0, top_ = 0, clientWidth_ = kLogicalWidth, clientHeight_ = kLogicalHeight;
    uint64_t frames_ = 0;
    std::vector<uint16_t> frame_;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool cursorShown_ = true;
    int cursorX_ = 0, cursorY_ = 0;
    bool capture_ = false;
    std::function<void(WindowProcedure)> onCreated_;
    std::function<void()> onDestroyed_;
    std::function<void(MinMaxInfo&)> askMinimum_;
    MinMaxInfo minimum_;
    void AskMinimumSize();
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    BackendKind Kind() const override { return BackendKind::Headless; }
    HeadlessWindow& GetWindow() override { return window_; }

    // Translates an event as the SDL2 back end would and queues the messages.
    void InjectEvent(const InputEvent& event);
    void InjectMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) { PostMessage(message, wParam, lParam); }

    int ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) override;
    struct ShownMessage {
        std::string text;
        std::string caption;
        MessageBoxIcon icon;
    };
    const std::vector<ShownMessage>& ShownMessages() const { return shown_; }
    // Off: message boxes are only recorded, not written to standard error.
    void SetEchoMessages(bool echo) { echo_ = echo; }

    // Called whenever a look into the queue finds nothing, and while waiting for a message:
    // tests advance their clock or inject the next input there. Without one, the current
    // clock moves on by 1 ms so that a loop that waits for time cannot hang. A wait for time
    // (WaitMessageFor) leaves the pace to the handler, or to that 1 ms, and waits for real only
    // when neither is there and the clock runs in real time.
    void SetIdleHandler(std::function<void()> handler) { idle_ = std::move(handler); }
    // Tests: called in place of a wait for time, with its length in ms; the handler moves its
    // clock on as far as it lets the wait last, and may inject what arrives meanwhile.
    void SetWaitHandler(std::function<void(uint32_t ms)> handler) { wait_ = std::move(handler); }

protected:
    void PumpEvents() override {}
    void WaitForEvents() override;
    void WaitForEventsFor(uint32_t timeoutMs) override;
    void WakeUp() override {}
    void OnIdle() override;

private:
    HeadlessWindow window_;
    std::vector<ShownMessage> shown_;
    bool echo_ = true;
    std::function<void()> idle_;
    std::function<void(uint32_t)> wait_;
};

// Installs a fresh headless back end as the current one and returns it (tests).
HeadlessBackend& UseHeadlessBackend();

}  // namespace Platform
