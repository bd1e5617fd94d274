/*
 * Keeps a window as plain fields and its last frame in memory, and turns injected input into
 * queued messages. The back end's constructor hooks three callbacks into its window, through which
 * creation, questions about the minimum size and destruction reach the window procedure.
 * InjectEvent first brings the window's state in line with the event and then posts the translated
 * messages, so a procedure that handles them finds the state already changed. The idle and wait
 * handlers decide how time passes while the queue is empty.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/sound_device.h"

namespace Platform {

bool HeadlessWindow::Create(const std::string& title, WindowProcedure procedure) {
    exists_ = true;
    title_ = title;
    // A window created again starts hidden and inactive with no frames counted, while its bounds,
    // cursor, resizable flag and last frame carry over.
    visible_ = minimized_ = maximized_ = active_ = false;
    fullScreen_ = false;
    frames_ = 0;
    if (onCreated_) onCreated_(std::move(procedure));
    return true;
}

void HeadlessWindow::Destroy() {
    if (!exists_) return;
    // Runs before the flags are cleared, so the procedure still finds an existing window while it
    // handles WM_DESTROY.
    if (onDestroyed_) onDestroyed_();
    exists_ = visible_ = active_ = capture_ = false;
}

void HeadlessWindow::SetWindowedBounds(int left, int top, int clientWidth, int clientHeight) {
    left_ = left;
    top_ = top;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
}

void HeadlessWindow::Show(ShowCommand command) {
    if (!exists_) return;
    visible_ = command != ShowCommand::Hide;
    minimized_ = command == ShowCommand::Minimized;
    maximized_ = command == ShowCommand::Maximized;
    // Showing the window again does not bring the focus back; that takes Focus() or a focus event.
    if (minimized_) active_ = false;
}

// The size is the logical one whatever SetWindowedBounds was given; only the position follows the
// window. GetDrawableSize reports the windowed size.
Rect HeadlessWindow::GetClientRect() const {
    if (fullScreen_) return Rect{0, 0, kLogicalWidth, kLogicalHeight};
    return Rect{left_, top_, left_ + kLogicalWidth, top_ + kLogicalHeight};
}

void HeadlessWindow::GetDrawableSize(int& width, int& height) const {
    width = fullScreen_ ? kLogicalWidth : clientWidth_;
    height = fullScreen_ ? kLogicalHeight : clientHeight_;
}

void HeadlessWindow::Present(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565) {
    // Counted before the check: a call with unusable pixels still raises the frame count but
    // leaves the last frame as it was.
    ++frames_;
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 2) return;
    frame_.resize(size_t(width) * size_t(height));
    frameWidth_ = width;
    frameHeight_ = height;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(bytes + size_t(y) * size_t(pitchBytes));
        uint16_t* dst = frame_.data() + size_t(y) * size_t(width);
        if (rgb565) {
            std::memcpy(dst, row, size_t(width) * 2);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // 555 to 565: green gets one more bit, the top bit copied down.
            const uint16_t p = row[x];
            // Red and green move up one bit and blue stays. Middle green 0x0200 becomes 0x0400 |
            // 0x0020 = 0x0420, green 33 of 63, and white 0x7FFF becomes 0xFFFF.
            dst[x] = uint16_t(((p & 0x7FE0) << 1) | ((p & 0x0200) >> 4) | (p & 0x001F));
        }
    }
}

void HeadlessWindow::SetResizable(bool resizable) {
    resizable_ = resizable;
    if (resizable) AskMinimumSize();
}

void HeadlessWindow::AskMinimumSize() {
    if (!exists_ || !askMinimum_) return;
    MinMaxInfo info;
    askMinimum_(info);
    minimum_ = info;
}

HeadlessBackend::HeadlessBackend() {
    // A new window starts in front, heard, until a focus event says otherwise.
    SetApplicationFocus(true);
    window_.onCreated_ = [this](WindowProcedure procedure) { SetProcedure(std::move(procedure)); };
    // The message carries a pointer to a local of AskMinimumSize, which reads the answer right
    // after the call, so it must be sent and not queued.
    window_.askMinimum_ = [this](MinMaxInfo& info) { SendMessage(WM_GETMINMAXINFO, 0, intptr_t(&info)); };
    window_.onDestroyed_ = [this] {
        // The procedure has to get WM_DESTROY before it is cleared.
        SendMessage(WM_DESTROY, 0, 0);
        ClearProcedure();
    };
}

void HeadlessBackend::InjectEvent(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::MouseMove || event.kind == InputEvent::Kind::MouseDown ||
        event.kind == InputEvent::Kind::MouseUp || event.kind == InputEvent::Kind::Wheel)
        window_.SetCursorPosition(event.x, event.y);
    if (event.kind == InputEvent::Kind::FocusGained || event.kind == InputEvent::Kind::FocusLost) {
        window_.SetActiveState(event.kind == InputEvent::Kind::FocusGained);
        SetApplicationFocus(event.kind == InputEvent::Kind::FocusGained);
    }
    if (event.kind == InputEvent::Kind::Resized) window_.AskMinimumSize();
    if (event.kind == InputEvent::Kind::Minimized) window_.SetMinimizedState(true);
    if (event.kind == InputEvent::Kind::Restored) window_.SetMinimizedState(false);
    const std::vector<Message> messages = TranslateInputEvent(event);
    // The last message of a move is WM_MOUSEMOVE, which the queue may merge into one already
    // waiting. Then the WM_SETCURSOR before it is dropped too.
    if (event.kind == InputEvent::Kind::MouseMove && Queue().CoalesceMouseMove(messages.back())) return;
    for (const Message& m : messages) PostMessage(m.message, m.wParam, m.lParam);
}

int HeadlessBackend::ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) {
    // Recorded with echo on or off, and answered at once, so a message box never holds up a test.
    shown_.push_back({text, caption, icon});
    if (echo_) std::fprintf(stderr, "%s: %s\n", Cp1250ToUtf8(caption).c_str(), Cp1250ToUtf8(text).c_str());
    return IDOK;
}

void HeadlessBackend::OnIdle() {
    if (idle_)
        idle_();
    else
        CurrentClock().Sleep(1);
}

void HeadlessBackend::WaitForEventsFor(uint32_t timeoutMs) {
    if (wait_) {
        wait_(timeoutMs);
        return;
    }
    // Every look into the queue already moved the handler's time, or a fake clock, on.
    if (idle_ || !CurrentClock().RunsInRealTime()) return;
    // WaitFor takes an int, so a timeout such as 0xFFFFFFFF is cut to INT32_MAX instead of turning
    // negative.
    Queue().WaitFor(int(std::min<uint32_t>(timeoutMs, INT32_MAX)));
}

void HeadlessBackend::WaitForEvents() {
    // Nothing else can produce an event here: let the idle handler (or time) move things on,
    // and give other threads' posts a moment.
    OnIdle();
    Queue().WaitFor(1);
}

}  // namespace Platform
