// The solid models behind the still doodle sprites, for pictures that show the same things off
// the map (city screens, fight grounds).
#pragma once

#include <cstdint>

#include "solid_render.h"

namespace MkData::Art {

// The model of a plant, rock, building or town sprite (ObjectSprite); others give a boulder.
Model SceneryModel(int32_t sprite, uint32_t seed);

}  // namespace MkData::Art
