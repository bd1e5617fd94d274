/*
 * Converts colours to and from the display's 16-bit layout and picks a texture format from a list.
 * Both conversions read DisplayIs565, so a pixel must be unpacked under the same setting it was
 * packed with.
 */
#include "engine/graphics_state.h"

namespace Gfx {

bool DisplayIs565 = true;
float TexelOffset = DefaultTexelOffset;

void ResetGraphicsState() {
    DisplayIs565 = true;
    TexelOffset = DefaultTexelOffset;
    TextureFormatChooser = ChooseTextureFormat;
}

uint16_t RGBToDisplayColor(uint32_t color) {
    return DisplayIs565 ? Platform::PackRGB565Pixel(color) : Platform::PackRGB555Pixel(color);
}

uint32_t DisplayColorToRGB(uint32_t pixel) {
    return DisplayIs565 ? Platform::UnpackRGB565Pixel(pixel) : Platform::UnpackRGB555Pixel(pixel);
}

int WordLength(const char* text) {
    int n = 0;
    while (text[n] != 0 && text[n] != ' ' && text[n] != 10 && text[n] != 13) ++n;
    return n;
}

namespace {

int CountMaskBits(uint32_t mask) {
    int n = 0;
    // Each pass clears the lowest set bit: 0xF000 takes 4 passes.
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

}  // namespace

bool ChooseTextureFormatFrom(const std::vector<Platform::PixelFormat>& formats, bool allowCompressed,
                             Platform::PixelFormat& format) {
    using namespace Platform;
    auto rules = {
        +[](const PixelFormat& f) { return (f.flags & PF_FOURCC) && f.fourCC == MakeFourCC('D', 'X', 'T', '5'); },
        +[](const PixelFormat& f) { return (f.flags & PF_FOURCC) && f.fourCC == MakeFourCC('D', 'X', 'T', '3'); },
        +[](const PixelFormat& f) { return f.rgbBitCount == 32 && (f.flags & PF_ALPHAPIXELS) != 0; },
        +[](const PixelFormat& f) {
            return f.rgbBitCount == 16 && CountMaskBits(f.aMask) == 4 && (f.flags & PF_ALPHAPIXELS) != 0;
        },
    };
    int index = 0;
    // Rules are the outer loop, so preference beats list order: from a 16-bit format followed by a
    // 32-bit one with alpha, the 32-bit one is taken. When nothing matches, format is left as it
    // was.
    for (auto rule : rules) {
        if (index++ < 2 && !allowCompressed) continue;
        for (const PixelFormat& f : formats) {
            if (rule(f)) {
                format = f;
                return true;
            }
        }
    }
    return false;
}

}  // namespace Gfx
