// The fight screen's own interface sprites: the order arrow and the spell beam stretched from a
// unit to its target, the rune ring under a unit that casts on itself and the three round buttons
// (automatic orders, leave, confirm) in their normal and highlighted looks, by interface position;
// and the crossed-swords marker of a fight seen on the map, a window picture. Null for every other
// position or ID.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sprite.h"

namespace MkData {

std::unique_ptr<Gfx::TSprite> FightInterfaceSprite(int32_t id, int position);
std::unique_ptr<Gfx::TSprite> FightWindowPicture(int32_t id);

}  // namespace MkData
