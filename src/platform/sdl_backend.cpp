#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/sdl_events.h"
#include "platform/sound_device.h"

namespace Platform {

struct SdlBackend::State {
    SdlInputState input;
};

namespace {

// True when the renderer draws on the processor: SDL's own software renderer, or OpenGL whose
// rasteriser is a program (Mesa's llvmpipe or softpipe, as on a virtual X server). Such a GL
// costs several milliseconds of processor time a frame where the window's own framebuffer takes
// well under one.
bool DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    std::string name = text ? reinterpret_cast<const char*>(text) : "";
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace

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
        // Without a graphics processor the frames go straight into the window's framebuffer
        // (shared memory with the X server), not through SDL's own framebuffer, which would draw
        // with that same software GL.
        if (renderer_ && DrawsInSoftware(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        if (!renderer_) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // No logical size on the renderer: it would rewrite mouse events only when it can tell
        // their window, so the window's mapping is applied here, alike for all of them.
        frames_ = 0;
        shown_.clear();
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
        Damage();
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
        Damage();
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
        else if (window_) SDL_GetWindowSizeInPixels(window_, &width, &height);
    }

    double GetScale() const override { return Mapping().scale; }

    // Window units (mouse coordinates) to the logical frame.
    LogicalMapping Mapping() const {
        int w = kLogicalWidth, h = kLogicalHeight;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return ComputeLogicalMapping(w, h);
    }

    // The next frame is shown whole: the window was uncovered, resized or switched.
    void Damage() { shown_.clear(); }

    void Present(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565) override {
        ++frames_;
        if (!window_ || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 2) return;
        SDL_Surface* surface = nullptr;
        SDL_Rect target{};
        bool whole = shownWidth_ != width || shownHeight_ != height || shown565_ != rgb565 ||
                     shown_.size() != size_t(width) * size_t(height);
        if (renderer_) {
            if (!texture_ || textureWidth_ != width || textureHeight_ != height) {
                if (texture_) SDL_DestroyTexture(texture_);
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
                textureWidth_ = width;
                textureHeight_ = height;
                if (!texture_) return;
                whole = true;
            }
            int outW = 0, outH = 0;
            SDL_GetRendererOutputSize(renderer_, &outW, &outH);
            target = TargetIn(outW, outH);
        } else {
            surface = SDL_GetWindowSurface(window_);
            if (!surface) return;
            target = TargetIn(surface->w, surface->h);
            // A new framebuffer (the window's size changed) holds nothing yet.
            whole = whole || surface != framebuffer_ || surface->w != framebufferWidth_ || surface->h != framebufferHeight_;
        }
        // Only the rows that differ from the frame the window shows are taken again; a frame
        // like it leaves the window alone (at 100 frames a second most are).
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
        changes_.clear();
        if (whole) {
            shown_.resize(size_t(width) * size_t(height));
            shownWidth_ = width;
            shownHeight_ = height;
            shown565_ = rgb565;
            for (int y = 0; y < height; ++y)
                std::memcpy(&shown_[size_t(y) * size_t(width)], bytes + size_t(y) * size_t(pitchBytes), size_t(width) * 2);
            changes_.push_back(SDL_Rect{0, 0, width, height});
        } else {
            FindChanges(bytes, pitchBytes, width, height);
            if (changes_.empty()) return;
        }
        const int first = changes_.front().y, last = changes_.back().y + changes_.back().h - 1;
        if (renderer_) {
            // The graphics processor scales the whole frame; only the texture's changed rows, as
            // 565, are sent.
            const uint16_t* rows = shown_.data() + size_t(first) * size_t(width);
            if (!rgb565) {
                staging_.resize(size_t(width) * size_t(last - first + 1));
                for (size_t i = 0; i < staging_.size(); ++i) {
                    const uint16_t p = rows[i];
                    staging_[i] = uint16_t(((p & 0x7FE0) << 1) | ((p & 0x0200) >> 4) | (p & 0x001F));
                }
                rows = staging_.data();
            }
            const SDL_Rect band{0, first, width, last - first + 1};
            SDL_UpdateTexture(texture_, &band, rows, width * 2);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, &target);
            SDL_RenderPresent(renderer_);
            return;
        }
        // The processor puts the rows into the window's framebuffer, scaled as the graphics
        // processor would (nearest texel), and the window system shows just those.
        if (!DrawIntoFramebuffer(surface, target, width, height, rgb565, whole)) {
            Damage();
            return;
        }
        framebuffer_ = surface;
        framebufferWidth_ = surface->w;
        framebufferHeight_ = surface->h;
    }

    // Rows first to last of the frame kept, into the framebuffer's target rectangle: target
    // column x takes frame column x * width / target width, target row y frame row
    // y * height / target height, so a band lands on the very pixels the whole frame would.
    // A framebuffer of other than 32-bit pixels takes the whole frame through SDL's blit.
    bool DrawIntoFramebuffer(SDL_Surface* surface, const SDL_Rect& target, int width, int height, bool rgb565,
                             bool whole) {
        if (target.w <= 0 || target.h <= 0) return false;
        if (surface->format->BytesPerPixel != 4) {
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                shown_.data(), width, height, 16, width * 2, rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
            if (!source) return false;
            SDL_Rect to = target;
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_BlitScaled(source, nullptr, surface, &to);
            SDL_FreeSurface(source);
            SDL_UpdateWindowSurface(window_);
            return true;
        }
        const uint32_t format = surface->format->format;
        if (colours_.empty() || coloursFormat_ != format || colours565_ != rgb565) {
            // Every 16-bit pixel as the framebuffer's, each channel widened by repeating its top bits.
            colours_.resize(65536);
            for (uint32_t p = 0; p < 65536; ++p) {
                const uint32_t r5 = p >> (rgb565 ? 11 : 10) & 31, b5 = p & 31;
                const uint32_t g = rgb565 ? ((p >> 5 & 63) << 2 | (p >> 5 & 63) >> 4) : ((p >> 5 & 31) << 3 | (p >> 5 & 31) >> 2);
                colours_[p] = SDL_MapRGB(surface->format, uint8_t(r5 << 3 | r5 >> 2), uint8_t(g), uint8_t(b5 << 3 | b5 >> 2));
            }
            coloursFormat_ = format;
            colours565_ = rgb565;
        }
        if (columns_.size() != size_t(target.w) || columnsWidth_ != width) {
            columns_.resize(size_t(target.w));
            for (int x = 0; x < target.w; ++x) columns_[size_t(x)] = int(int64_t(x) * width / target.w);
            columnsWidth_ = width;
        }
        // The first target pixel at or after frame pixel p, along a side of n frame and m target pixels.
        auto firstAt = [](int p, int n, int m) { return int((int64_t(p) * m + n - 1) / n); };
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        updates_.clear();
        for (const SDL_Rect& change : changes_) {
            const int top = firstAt(change.y, height, target.h), bottom = firstAt(change.y + change.h, height, target.h);
            const int left = firstAt(change.x, width, target.w), right = firstAt(change.x + change.w, width, target.w);
            for (int y = top; y < bottom; ++y) {
                const uint16_t* from = shown_.data() + size_t(int64_t(y) * height / target.h) * size_t(width);
                auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                       size_t(target.y + y) * size_t(surface->pitch)) + target.x;
                for (int x = left; x < right; ++x) to[x] = colours_[from[columns_[size_t(x)]]];
            }
            if (bottom > top && right > left) updates_.push_back(SDL_Rect{target.x + left, target.y + top, right - left, bottom - top});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (whole)
            SDL_UpdateWindowSurface(window_);
        else if (!updates_.empty())
            SDL_UpdateWindowSurfaceRects(window_, updates_.data(), int(updates_.size()));
        return true;
    }

    // The parts of the frame that differ from the one kept, which takes them: for each changed
    // row the span from its first to its last changed pixel, rows near each other joined into one
    // rectangle (each rectangle costs the window system a request of its own).
    void FindChanges(const uint8_t* bytes, int pitchBytes, int width, int height) {
        constexpr int kJoinRows = 8;
        int gap = 0;
        for (int y = 0; y < height; ++y) {
            const uint16_t* now = reinterpret_cast<const uint16_t*>(bytes + size_t(y) * size_t(pitchBytes));
            uint16_t* kept = &shown_[size_t(y) * size_t(width)];
            if (std::memcmp(now, kept, size_t(width) * 2) == 0) {
                ++gap;
                continue;
            }
            int left = 0, right = width - 1;
            while (now[left] == kept[left]) ++left;
            while (now[right] == kept[right]) --right;
            std::memcpy(kept + left, now + left, size_t(right - left + 1) * 2);
            if (!changes_.empty() && gap < kJoinRows) {
                SDL_Rect& run = changes_.back();
                const int x0 = std::min(run.x, left), x1 = std::max(run.x + run.w, right + 1);
                run = SDL_Rect{x0, run.y, x1 - x0, y - run.y + 1};
            } else {
                changes_.push_back(SDL_Rect{left, y, right - left + 1, 1});
            }
            gap = 0;
        }
    }

    // Where the logical frame lies in an output of that size.
    static SDL_Rect TargetIn(int outW, int outH) {
        const LogicalMapping m = ComputeLogicalMapping(outW, outH);
        return SDL_Rect{m.offsetX, m.offsetY, int(std::lround(kLogicalWidth * m.scale)),
                        int(std::lround(kLogicalHeight * m.scale))};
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
        framebuffer_ = nullptr;
        shown_.clear();
        fullScreen_ = false;
    }

    SdlBackend& backend_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<uint16_t> staging_;
    // The frame the window shows, as it was handed over; empty: the next one is shown whole.
    std::vector<uint16_t> shown_;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool shown565_ = true;
    // The framebuffer the last frame went to (the window makes a new one when its size changes).
    SDL_Surface* framebuffer_ = nullptr;
    int framebufferWidth_ = 0, framebufferHeight_ = 0;
    // The framebuffer's colour of every 16-bit pixel, and the frame column of each target column.
    std::vector<uint32_t> colours_;
    uint32_t coloursFormat_ = 0;
    bool colours565_ = true;
    std::vector<int> columns_;
    int columnsWidth_ = 0;
    // The changed parts of the frame being shown, and their places in the window.
    std::vector<SDL_Rect> changes_, updates_;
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
        // What the window showed may be gone: the next frame is shown whole, also when it is
        // like the last.
        if (event.type == SDL_WINDOWEVENT) switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: window_->Damage(); break;
                default: break;
            }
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
