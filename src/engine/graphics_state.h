// The small state every drawing path consults: whether 16-bit display pixels are RGB565 or RGB555,
// the texel offset that lines textured quads up with screen pixels, and the chooser of the pixel
// format that sprite textures are made in. Also the colour conversions for display pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/pixel_format.h"

namespace Gfx {

class EGraphicsError : public Platform::Exception {
public:
    using Platform::Exception::Exception;
};

using TTextureFormatChooser = void (*)(Platform::PixelFormat& format);

// True: 16-bit display pixels are RGB565; false: RGB555. Set by ProbeDisplayFormat before any
// sprite or font is loaded and not changed afterwards (the loading worker reads it).
extern bool DisplayIs565;
// Added to quad vertex positions, or taken from source pixel positions, by the sprite drawing.
extern float TexelOffset;
// Gives the format that sprite textures are created in; swapped by the briefing window.
extern TTextureFormatChooser TextureFormatChooser;

constexpr float DefaultTexelOffset = 0.01f;

// Sets DisplayIs565 from the display mode and measures TexelOffset on the 3D device.
void ProbeDisplayFormat();

// The first of DXT5, DXT3, 32-bit with alpha, 16-bit with a 4-bit alpha among the device's texture
// formats; raises "No valid textures enumerated." when none matches.
void ChooseTextureFormat(Platform::PixelFormat& format);
// The same without the two compressed formats.
void ChooseUncompressedTextureFormat(Platform::PixelFormat& format);
// The choosers' rules over a given list (the current device's list is used above).
bool ChooseTextureFormatFrom(const std::vector<Platform::PixelFormat>& formats, bool allowCompressed,
                             Platform::PixelFormat& format);

// 0x00RRGGBB to a display pixel and back, by the display's 16-bit layout.
uint16_t RGBToDisplayColor(uint32_t color);
uint32_t DisplayColorToRGB(uint32_t pixel);
// Exchanges the red and blue bytes and drops the top byte.
constexpr uint32_t SwapRedBlue(uint32_t c) { return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16); }

// Characters before the first blank, line feed, carriage return or the end of the text.
int WordLength(const char* text);
inline int WordLength(const std::string& text) { return WordLength(text.c_str()); }

// The shutdown's step for the graphics state: nothing is held that needs freeing.
inline void FinalizeGraphics() {}

// Puts the state back to its start values (tests and a second start-up).
void ResetGraphicsState();

}  // namespace Gfx
