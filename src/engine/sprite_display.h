// What the sprite code needs to know of the display: whether there is one, its depth and its
// 16-bit layout, and the colour conversions that follow from it.
#pragma once

#include <cstdint>

namespace Gfx {

struct SpriteDisplayFormat {
    bool present = false;  // a display framework exists
    int bits = 16;         // its bits per pixel
    bool is565 = true;     // 16-bit pixels are RGB565 (else RGB555)
};

SpriteDisplayFormat CurrentSpriteDisplay();

// Raised for a sprite whose pixels cannot be brought to the display's layout.
[[noreturn]] void RaiseUnsupportedConversion();

}  // namespace Gfx

namespace Gfx {
// Tests run the sprite code against a display of their choosing; null goes back to the real one.
void SetSpriteDisplayForTests(const SpriteDisplayFormat* format);
}  // namespace Gfx
