// The unit sprite list: for each of the eight unit kinds its map icon, portrait and the ten sets of
// eight facings (map and fight), cast from one posed model per kind, and the kinds' pictures for
// the creature encyclopedia.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "canvas.h"
#include "engine/sprite.h"

namespace MkData {

// Unit sprite IDs: kind x 1000 + 1 icon, + 2 portrait, + 100 + 10 x set + facing.
constexpr int kUnitIconPart = 1;
constexpr int kUnitPortraitPart = 2;
constexpr int kUnitSetPart = 100;

// Frames of each set (walking needs 3 to 10, for the step payment follows the frames).
int UnitSetFrames(int kind, int set);

std::vector<std::unique_ptr<Gfx::TSprite>> UnitSprites(const std::set<int32_t>& ids);

// A merchant of a city screen by slot (innkeeper, mage, battle master, herbalist, two custom).
Canvas MerchantPortrait(int slot, int size);

// The kind's picture for the creature encyclopedia (window-picture list), w x h.
Canvas UnitEncyclopediaPicture(int kind, int w, int h);

}  // namespace MkData
