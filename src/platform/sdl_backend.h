// The SDL2 back end: one real window with a renderer that scales the 800x600 frame, keyboard,
// mouse and text input translated into window messages.
#pragma once

#include <memory>
#include <vector>

#include "platform/window.h"

namespace Platform {

class SdlWindow;

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    BackendKind Kind() const override { return BackendKind::Sdl; }
    Window& GetWindow() override;
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) override;

protected:
    void PumpEvents() override;
    void WaitForEvents() override;
    void WaitForEventsFor(uint32_t timeoutMs) override;
    void WakeUp() override;

private:
    friend class SdlWindow;
    bool StartVideo();
    std::unique_ptr<SdlWindow> window_;
    bool videoStarted_ = false;
    uint32_t wakeEvent_ = 0;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform
