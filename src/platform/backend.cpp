/*
 * Carries a Windows-style message loop on top of interchangeable backends. Posted messages wait in
 * a queue until PeekMessage or GetMessage takes them, and DispatchMessage hands them to the window
 * procedure, which SendMessage reaches directly without queueing. Each reading or waiting call
 * pumps the backend's events first, so that fresh input is in the queue before it is examined. Key
 * state is updated as messages are removed, so it matches what the program has read and not what
 * the keyboard is doing now. A single backend lives in a static slot and is made on first use.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/headless_backend.h"
#include "platform/message_queue.h"
#include "platform/sdl_backend.h"
#include "platform/window.h"

namespace Platform {

Backend::Backend() : queue_(std::make_unique<MessageQueue>()) {}
// Defined here because destroying the unique_ptr needs the complete MessageQueue type.
Backend::~Backend() = default;

void Backend::NoteKeyMessage(const Message& m) {
    if (m.wParam > 255) return;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        // The toggle flips only on the change from up to down, so the repeated key-down messages
        // of a held key do not switch it back and forth.
        if (!keyDown_[m.wParam]) keyToggled_[m.wParam] ^= 1;
        keyDown_[m.wParam] = 1;
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        keyDown_[m.wParam] = 0;
    }
}

bool Backend::PeekMessage(Message& out, bool remove) {
    PumpEvents();
    if (!queue_->Peek(out, remove)) {
        OnIdle();
        return false;
    }
    // A message that is only looked at stays queued and will be seen again; noting it now would
    // change the key state too early.
    if (remove) NoteKeyMessage(out);
    return true;
}

bool Backend::GetMessage(Message& out) {
    for (;;) {
        PumpEvents();
        if (queue_->Peek(out, true)) break;
        WaitForEvents();
    }
    NoteKeyMessage(out);
    // The quit message is removed and handed out like the others; the false result is what ends
    // the caller's loop.
    return out.message != WM_QUIT;
}

void Backend::WaitMessage() {
    for (;;) {
        PumpEvents();
        if (!queue_->Empty()) return;
        WaitForEvents();
    }
}

// Waits at most once, so it can return false before the timeout if the wait ended without leaving
// a message in the queue.
bool Backend::WaitMessageFor(uint32_t timeoutMs) {
    PumpEvents();
    if (queue_->Empty()) {
        WaitForEventsFor(timeoutMs);
        PumpEvents();
    }
    return !queue_->Empty();
}

void Backend::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    queue_->Post(Message{message, wParam, lParam});
    WakeUp();
}

void Backend::PostQuitMessage(int exitCode) {
    queue_->PostQuit(exitCode);
    WakeUp();
}

intptr_t Backend::DispatchMessage(const Message& m) {
    if (!procedure_) return 0;
    // A copy: the procedure may destroy the window and clear itself.
    WindowProcedure procedure = procedure_;
    return procedure(m.message, m.wParam, m.lParam);
}

intptr_t Backend::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DispatchMessage(Message{message, wParam, lParam});
}

intptr_t Backend::DefaultWindowProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_CLOSE:
            GetWindow().Destroy();
            return 0;
        case WM_SETCURSOR:
            if (LowWord(uintptr_t(lParam)) == HTCLIENT) GetWindow().ShowCursor(true);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 travels as WM_SYSCOMMAND, then WM_CLOSE, and only then destroys the window.
            // Each step goes through the window procedure again, which can therefore stop the
            // closing at either point.
            if (wParam == uintptr_t(VK_F4) && (lParam & KF_ALTDOWN_BIT)) return SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // Windows keeps the low four bits of the command for itself, so they are masked off
            // before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: return SendMessage(WM_CLOSE, 0, 0);
                case SC_MINIMIZE: GetWindow().Show(ShowCommand::Minimized); return 0;
                default: return 0;
            }
        default:
            return 0;
    }
}

int16_t Backend::GetKeyState(int vk) const {
    if (vk < 0 || vk > 255) return 0;
    // The held bit is the sign bit, so a negative result means the key is down; held and toggled
    // together give 0x8001.
    return int16_t((keyDown_[vk] ? 0x8000 : 0) | (keyToggled_[vk] ? 1 : 0));
}

BackendKind DefaultBackendKind() {
    const char* value = std::getenv("THORNVALE_HEADLESS");
    // Unset, empty and exactly "0" choose SDL; other values, even "no", choose the headless
    // backend.
    if (value && *value && std::strcmp(value, "0") != 0) return BackendKind::Headless;
    return BackendKind::Sdl;
}

namespace {

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

std::unique_ptr<Backend> MakeBackend(BackendKind kind) {
    if (kind == BackendKind::Headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<SdlBackend>();
}

}  // namespace

void SelectBackend(BackendKind kind) {
    // The old backend is destroyed before the new one is built, so the two never exist together.
    // References obtained earlier from CurrentBackend are invalid from here on.
    Slot().reset();
    Slot() = MakeBackend(kind);
}

Backend& CurrentBackend() {
    if (!Slot()) Slot() = MakeBackend(DefaultBackendKind());
    return *Slot();
}

HeadlessBackend& UseHeadlessBackend() {
    SelectBackend(BackendKind::Headless);
    return static_cast<HeadlessBackend&>(*Slot());
}

}  // namespace Platform
