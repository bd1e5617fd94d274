// Placeholder pictures of the sample data, drawn from simple shapes and the player colours:
// readable, not art. Every sprite list that "default.txt" names gets a sprite for every ID the
// tables use, of the size its user needs where the game fixes one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprite.h"
#include "registry.h"

namespace MkData {

// A picture being drawn: 32-bit ARGB pixels, 0 alpha meaning transparent.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
    uint32_t Get(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

    void FillRect(int x, int y, int w, int h, uint32_t argb);
    void FrameRect(int x, int y, int w, int h, int thickness, uint32_t argb);
    void FillEllipse(int cx, int cy, int rx, int ry, uint32_t argb);
    void Line(int x0, int y0, int x1, int y1, int thickness, uint32_t argb);
    void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t argb);

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

// Colour key of the 16-bit sample sprites: no picture uses it.
constexpr uint16_t SamplePictureKey = 0xF81F;

// A 16-bit sprite with the sample key from frames of equal size (transparent pixels become the
// key), or a blended 32-bit ARGB sprite, its frames written in the given encoding (blended
// sprites: raw or compressed). Compressed 16-bit frames are drawn opaque and only whole, so they
// suit full-screen pictures.
std::unique_ptr<Gfx::TSprite> MakeSprite(int32_t id, const std::vector<Canvas>& frames, int hotX, int hotY,
                                         bool blended = false, uint8_t encoding = Gfx::encRaw);
// The "GFXL" record of the sprites, in the given order.
Bytes SpriteListRecord(uint32_t listID, const std::vector<std::unique_ptr<Gfx::TSprite>>& sprites);

// The five player colours (grey, blue, red, green, yellow) as ARGB.
uint32_t PlayerColor(int index);

}  // namespace MkData
