// A sprite record from hostile bytes converted to the display and moved to video memory, on a
// 565 and on a 555 display (the first input byte chooses), then drawn from there whole, clipped,
// stretched, mirrored and rotated, and rebuilt as after a display change.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "engine/sprite.h"
#include "platform/display.h"
#include "platform/stream.h"
#include "platform/window.h"

namespace {

struct Displays {
    std::unique_ptr<D3DFrame::TD3DFramework> rgb565, rgb555;
    Displays() {
        Platform::SelectBackend(Platform::BackendKind::Headless);
        // Hostile frames may ask for huge textures: the budget keeps the fuzzer's memory bounded.
        Platform::SetVideoMemoryBudget(int64_t(64) << 20);
        rgb565 = Make(Platform::DefaultDisplayDrivers());
        rgb555 = Make(Platform::DisplayDriversWithFormat(Platform::FormatRGB555));
    }
    static std::unique_ptr<D3DFrame::TD3DFramework> Make(std::vector<Platform::DriverInfo> drivers) {
        Platform::SetDisplayDrivers(std::move(drivers));
        auto f = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
        f->SelectFullScreen(-1);
        return f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static Displays displays;
    D3DFrame::D3DFramework = (data[0] & 1) ? displays.rgb555.get() : displays.rgb565.get();
    Gfx::ProbeDisplayFormat();
    Platform::MemoryStream in(std::vector<uint8_t>(data + 1, data + size));
    Gfx::TSprite sprite;
    sprite.Flags = Gfx::sfConvertToDisplay;
    try {
        sprite.LoadFromStream(in);
        sprite.MoveToSurface((data[0] & 2) != 0);
    } catch (const Platform::Exception&) {
        return 0;
    }
    Platform::Surface* back = D3DFrame::D3DFramework->GetBackBuffer().get();
    const Platform::TRect clip{5, 3, 60, 50};
    D3DFrame::D3DFramework->GetDevice()->BeginScene();
    const int frames = sprite.DrawableFrames() < 3 ? sprite.DrawableFrames() : 3;
    for (int f = 0; f < frames; ++f) {
        sprite.Draw(back, f, 2, 2, nullptr);
        sprite.Draw(back, f, -7, 40, &clip);
        sprite.DrawFromSurface(back, f, 30, -4, &clip);
        sprite.DrawStretched(back, f, Platform::TRect{10, 10, 70, 45}, nullptr, true);
        sprite.DrawRotated(back, f, 100, 100, 0.7f, 1.5f, 0.5f);
        sprite.DrawBeam(f, 5, 5, 90, 60, f % 4);
    }
    D3DFrame::D3DFramework->GetDevice()->EndScene();
    try {
        sprite.RestoreSurfaces();
    } catch (const Platform::Exception&) {
    }
    return 0;
}
