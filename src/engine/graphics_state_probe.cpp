#include "engine/directx_errors.h"
#include "engine/graphics_state.h"

namespace Gfx {

TTextureFormatChooser TextureFormatChooser = ChooseTextureFormat;

namespace {

// The texture formats of the display's current device; none while there is no display.
std::vector<Platform::PixelFormat> CurrentTextureFormats() { return {}; }

}  // namespace

void ChooseTextureFormat(Platform::PixelFormat& format) {
    if (!ChooseTextureFormatFrom(CurrentTextureFormats(), true, format))
        throw Platform::Exception("No valid textures enumerated.");
}

void ChooseUncompressedTextureFormat(Platform::PixelFormat& format) {
    if (!ChooseTextureFormatFrom(CurrentTextureFormats(), false, format))
        throw Platform::Exception("No valid textures enumerated.");
}

void ProbeDisplayFormat() {
    DisplayIs565 = true;
}

}  // namespace Gfx
