// The sprite lists of the definitions: every list that "default.txt" names gets a sprite for every
// ID the tables use, of the size its user needs where the game fixes one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas.h"
#include "engine/sprite.h"
#include "registry.h"

namespace MkData {

// Colour key of the 16-bit sample sprites: no picture uses it.
constexpr uint16_t SamplePictureKey = 0xF81F;

// A 16-bit sprite with the sample key from frames of equal size (transparent pixels become the
// key; frames with a darkening mask give the sprite a shadow key and their masks), or a blended 32-bit ARGB sprite, its frames written in the given encoding (blended
// sprites: raw or compressed). Compressed 16-bit frames are drawn opaque and only whole, so they
// suit full-screen pictures.
std::unique_ptr<Gfx::TSprite> MakeSprite(int32_t id, const std::vector<Canvas>& frames, int hotX, int hotY,
                                         bool blended = false, uint8_t encoding = Gfx::encRaw);
// The "GFXL" record of the sprites, in the given order.
Bytes SpriteListRecord(uint32_t listID, const std::vector<std::unique_ptr<Gfx::TSprite>>& sprites);

// The five player colours (grey, blue, red, green, yellow) as ARGB.
uint32_t PlayerColor(int index);

}  // namespace MkData
