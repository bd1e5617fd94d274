// The game's display framework on the headless back end, for tests that draw or move sprites and
// fonts to video memory. It is the current framework while it lives; the drivers and the probed
// display state are put back when it goes.
#pragma once

#include <memory>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "platform/display.h"
#include "platform/window.h"

namespace TestSupport {

class HeadlessDisplay {
public:
    // keepBackend: draw through the headless back end already in place (a toolkit harness's)
    // instead of starting a fresh one.
    explicit HeadlessDisplay(std::vector<Platform::DriverInfo> drivers = Platform::DefaultDisplayDrivers(),
                             bool keepBackend = false) {
        if (!keepBackend) Platform::SelectBackend(Platform::BackendKind::Headless);
        Platform::SetDisplayDrivers(std::move(drivers));
        framework_ = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
        framework_->SelectFullScreen(-1);
        D3DFrame::D3DFramework = framework_.get();
        Gfx::ProbeDisplayFormat();
    }
    ~HeadlessDisplay() {
        D3DFrame::D3DFramework = nullptr;
        framework_.reset();
        Platform::ResetDisplayDrivers();
        Gfx::ResetGraphicsState();
    }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    D3DFrame::TD3DFramework& Framework() { return *framework_; }

private:
    std::unique_ptr<D3DFrame::TD3DFramework> framework_;
};

}  // namespace TestSupport
