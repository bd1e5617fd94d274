#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/sdl_events.h"
#include "platform/sound_device.h"

namespace Platform {

struct SdlBackend::State {
    SdlInputState input;
};

class SdlWindow : public Window {
public:
    explicit SdlWindow(SdlBackend& backend) : backend_(backend) {}
    ~SdlWindow() override { Close(); }

    bool Create(const std::string& title, WindowProcedure procedure) override {
        if (window_) {
            backend_.SetProcedure(std::move(procedure));
            SetTitle(title);
            return true;
        }
        if (!backend_.StartVideo()) return false;
        window_ = SDL_CreateWindow(Cp1250ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kLogicalWidth, kLogicalHeight, SDL_WINDOW_HIDDEN);
        if (!window_) {
            std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // No logical size on the renderer: it would rewrite mouse events only when it can tell
        // their window, so the window's mapping is applied here, alike for all of them.
        frames_ = 0;
        backend_.SetProcedure(std::move(procedure));
        SDL_StartTextInput();
        return true;
    }

    void Destroy() override {
        if (!window_) return;
        backend_.SendMessage(WM_DESTROY, 0, 0);
        backend_.ClearProcedure();
        Close();
    }

    bool Exists() const override { return window_ != nullptr; }

    void SetTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, Cp1250ToUtf8(title).c_str());
    }

    void SetFullScreen(bool fullScreen) override {
        if (!window_) return;
        SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        fullScreen_ = fullScreen;
        if (!fullScreen && haveBounds_) ApplyBounds();
    }
    bool IsFullScreen() const override { return fullScreen_; }

    void SetWindowedBounds(int left, int top, int clientWidth, int clientHeight) override {
        left_ = left;
        top_ = top;
        width_ = clientWidth > 0 ? clientWidth : kLogicalWidth;
        height_ = clientHeight > 0 ? clientHeight : kLogicalHeight;
        haveBounds_ = true;
        if (window_ && !fullScreen_) ApplyBounds();
    }

    void SetResizable(bool resizable) override {
        if (!window_) return;
        SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
        if (resizable) ApplyMinimumSize();
    }

    // Asks the procedure for the least size (WM_GETMINMAXINFO) and holds the window to it; SDL
    // enlarges a window that is already smaller.
    void ApplyMinimumSize() {
        if (!window_) return;
        MinMaxInfo info;
        backend_.SendMessage(WM_GETMINMAXINFO, 0, intptr_t(&info));
        SDL_SetWindowMinimumSize(window_, std::max(1, int(info.minTrackWidth)), std::max(1, int(info.minTrackHeight)));
    }

    void Show(ShowCommand command) override {
        if (!window_) return;
        switch (command) {
            case ShowCommand::Hide: SDL_HideWindow(window_); break;
            case ShowCommand::Normal:
                SDL_ShowWindow(window_);
                if (Flags() & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(window_);
                break;
            case ShowCommand::Minimized: SDL_ShowWindow(window_); SDL_MinimizeWindow(window_); break;
            case ShowCommand::Maximized: SDL_ShowWindow(window_); SDL_MaximizeWindow(window_); break;
        }
    }
    bool IsVisible() const override { return (Flags() & SDL_WINDOW_SHOWN) != 0; }
    bool IsMinimized() const override { return (Flags() & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsMaximized() const override { return (Flags() & SDL_WINDOW_MAXIMIZED) != 0; }
    bool IsActive() const override { return (Flags() & SDL_WINDOW_INPUT_FOCUS) != 0; }
    void Focus() override {
        if (window_) SDL_RaiseWindow(window_);
    }

    Rect GetClientRect() const override {
        int x = 0, y = 0;
        if (window_ && !fullScreen_) SDL_GetWindowPosition(window_, &x, &y);
        return Rect{x, y, x + kLogicalWidth, y + kLogicalHeight};
    }

    void GetDrawableSize(int& width, int& height) const override {
        width = height = 0;
        if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
        else if (window_) SDL_GetWindowSize(window_, &width, &height);
    }

    double GetScale() const override { return Mapping().scale; }

    // Window units (mouse coordinates) to the logical frame.
    LogicalMapping Mapping() const {
        int w = kLogicalWidth, h = kLogicalHeight;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return ComputeLogicalMapping(w, h);
    }

    void Present(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565) override {
        ++frames_;
        if (!renderer_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 2) return;
        if (!texture_ || textureWidth_ != width || textureHeight_ != height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth_ = width;
            textureHeight_ = height;
            if (!texture_) return;
        }
        const void* source = pixels;
        int pitch = pitchBytes;
        if (!rgb565) {
            staging_.resize(size_t(width) * size_t(height));
            const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(bytes + size_t(y) * size_t(pitchBytes));
                uint16_t* dst = staging_.data() + size_t(y) * size_t(width);
                for (int x = 0; x < width; ++x) {
                    const uint16_t p = row[x];
                    dst[x] = uint16_t(((p & 0x7FE0) << 1) | ((p & 0x0200) >> 4) | (p & 0x001F));
                }
            }
            source = staging_.data();
            pitch = width * 2;
        }
        SDL_UpdateTexture(texture_, nullptr, source, pitch);
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        const LogicalMapping m = ComputeLogicalMapping(outW, outH);
        const SDL_Rect target{m.offsetX, m.offsetY, int(std::lround(kLogicalWidth * m.scale)),
                              int(std::lround(kLogicalHeight * m.scale))};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }
    uint64_t PresentedFrames() const override { return frames_; }

    void ShowCursor(bool show) override {
        if (show != cursorShown_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        cursorShown_ = show;
    }
    bool IsCursorShown() const override { return cursorShown_; }

    void GetCursorPosition(int& x, int& y) const override {
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        WindowToLogical(Mapping(), wx, wy, x, y);
    }

    void SetCursorPosition(int x, int y) override {
        if (!window_) return;
        int wx = x, wy = y;
        LogicalToWindow(Mapping(), x, y, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    void SetCapture(bool capture) override {
        if (capture == capture_) return;
        // Capture is a courtesy of the window system; without it the game still works.
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
        capture_ = capture;
    }
    bool HasCapture() const override { return capture_; }

    SDL_Window* Handle() const { return window_; }

private:
    uint32_t Flags() const { return window_ ? SDL_GetWindowFlags(window_) : 0; }

    void ApplyBounds() {
        SDL_SetWindowSize(window_, width_, height_);
        SDL_SetWindowPosition(window_, left_, top_);
    }

    void Close() {
        if (capture_) SDL_CaptureMouse(SDL_FALSE);
        capture_ = false;
        if (!cursorShown_) SDL_ShowCursor(SDL_ENABLE);
        cursorShown_ = true;
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        fullScreen_ = false;
    }

    SdlBackend& backend_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<uint16_t> staging_;
    bool fullScreen_ = false;
    bool haveBounds_ = false;
    int left_ = 0, top_ = 0, width_ = kLogicalWidth, height_ = kLogicalHeight;
    uint64_t frames_ = 0;
    bool cursorShown_ = true;
    bool capture_ = false;
};

SdlBackend::SdlBackend() : state_(std::make_unique<State>()) { window_ = std::make_unique<SdlWindow>(*this); }

SdlBackend::~SdlBackend() {
    window_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::StartVideo() {
    if (videoStarted_) return true;
    // The window's own close arrives as a window event. Signals keep their usual effect: a full
    // screen game ignores WM_CLOSE, so Ctrl+C turned into one would never end it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    return true;
}

Window& SdlBackend::GetWindow() { return *window_; }

void SdlBackend::PumpEvents() {
    if (!videoStarted_) return;
    SDL_Event event;
    InputEvent input;
    state_->input.mapping = window_->Mapping();
    while (SDL_PollEvent(&event)) {
        if (wakeEvent_ != uint32_t(-1) && event.type == wakeEvent_) continue;
        if (!InputEventFromSdl(event, state_->input, input)) continue;
        if (input.kind == InputEvent::Kind::FocusGained || input.kind == InputEvent::Kind::FocusLost)
            SetApplicationFocus(input.kind == InputEvent::Kind::FocusGained);
        if (input.kind == InputEvent::Kind::Resized) window_->ApplyMinimumSize();
        const std::vector<Message> messages = TranslateInputEvent(input);
        if (input.kind == InputEvent::Kind::MouseMove && Queue().CoalesceMouseMove(messages.back())) continue;
        for (const Message& m : messages) Queue().Post(m);
    }
}

void SdlBackend::WaitForEvents() {
    if (!videoStarted_) {
        Queue().WaitFor(10);
        return;
    }
    // Posts from other threads push a wake-up event; the timeout covers a missed one.
    SDL_WaitEventTimeout(nullptr, 10);
}

void SdlBackend::WaitForEventsFor(uint32_t timeoutMs) {
    const int timeout = int(std::min<uint32_t>(timeoutMs, INT32_MAX));
    if (!videoStarted_) {
        Queue().WaitFor(timeout);
        return;
    }
    // Posts from other threads push a wake-up event, which ends the wait early.
    SDL_WaitEventTimeout(nullptr, timeout);
}

void SdlBackend::WakeUp() {
    if (!videoStarted_ || wakeEvent_ == uint32_t(-1)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

int SdlBackend::ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) {
    uint32_t flags = 0;
    switch (icon) {
        case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
        default: flags = SDL_MESSAGEBOX_INFORMATION; break;
    }
    const std::string utf8Text = Cp1250ToUtf8(text);
    const std::string utf8Caption = Cp1250ToUtf8(caption);
    // Always on standard error too: a box may not be seen (no display, a full-screen window).
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    if (videoStarted_) SDL_ShowSimpleMessageBox(flags, utf8Caption.c_str(), utf8Text.c_str(), window_->Handle());
    return IDOK;
}

}  // namespace Platform
