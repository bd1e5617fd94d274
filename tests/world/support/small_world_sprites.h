// The template part of small_world.h.
#pragma once

#include <vector>

#include "engine/gfx_encode.h"

namespace WorldTest {

template <typename Pixel>
std::unique_ptr<Gfx::TSprite> MakeSprite(int width, int height, Pixel pixel, uint32_t key, int frames) {
    auto sprite = std::make_unique<Gfx::TSprite>(0);
    // EncodeFrame receives the sprite itself, so format, size and key are filled in before the
    // first frame is encoded.
    sprite->EncodingWord = Gfx::encRaw;
    sprite->FormatWord = 16;
    sprite->Width = int16_t(width);
    sprite->Height = int16_t(height);
    sprite->ColorKey = key;
    // Later frames differ by 0x0841 per step, cut to 16 bits: a pixel of 0x1234 in frame 0 is
    // 0x1A75 in frame 1.
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = uint16_t(pixel(x, y) + f * 0x0841);
        sprite->Frames.push_back(Gfx::EncodeFrame(*sprite, reinterpret_cast<const uint8_t*>(pixels.data())));
    }
    return sprite;
}

}  // namespace WorldTest
