/*
 * Tells the sprite code what display it draws for, taken from the framework and the global 565
 * flag unless a test has set a format of its own.
 */
#include "engine/sprite_display.h"

#include <atomic>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"

namespace Gfx {

namespace {
std::atomic<bool> overridden{false};
SpriteDisplayFormat overrideFormat;
}  // namespace

SpriteDisplayFormat CurrentSpriteDisplay() {
    if (overridden.load()) return overrideFormat;
    SpriteDisplayFormat f;
    f.is565 = DisplayIs565;
    if (D3DFrame::D3DFramework) {
        f.present = true;
        f.bits = int(D3DFrame::D3DFramework->ModeDescription().pixelFormat.rgbBitCount);
    }
    return f;
}

void SetSpriteDisplayForTests(const SpriteDisplayFormat* format) {
    // The format is written before the flag is raised, so whoever sees the newly raised flag also
    // sees it.
    if (format) overrideFormat = *format;
    overridden.store(format != nullptr);
}

void RaiseUnsupportedConversion() { throw EGraphicsError("Unsupported pixel format conversion."); }

}  // namespace Gfx
