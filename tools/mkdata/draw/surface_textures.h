// Surface colours for solid models: masonry, roof tiles, thatch, planks, foliage and bark, each a
// function of the model point and normal so that the pattern follows the surface it lies on.
#pragma once

#include <cstdint>

#include "solid_render.h"

namespace MkData {

// Blocks of stone in courses (height and length in pixels), mortar between them.
SurfaceColor StoneBlocks(uint32_t stone, float course = 5, float length = 9, uint32_t seed = 1);
// Rough stone without courses: patches of lighter and darker rock.
SurfaceColor RoughStone(uint32_t stone, float grain = 6, uint32_t seed = 2);
// Overlapping roof tiles in rows up the slope.
SurfaceColor RoofTiles(uint32_t tile, uint32_t seed = 3);
// Straw laid down the slope.
SurfaceColor Thatch(uint32_t straw, uint32_t seed = 4);
// Upright boards.
SurfaceColor Planks(uint32_t wood, float width = 4, uint32_t seed = 5);
// Leaves in clumps, lighter where the clumps bulge.
SurfaceColor Foliage(uint32_t leaf, float clump = 5, uint32_t seed = 6);
// Bark with furrows along the trunk.
SurfaceColor Bark(uint32_t wood, uint32_t seed = 7);
// Lime plaster with a dark timber frame.
SurfaceColor TimberFrame(uint32_t plaster, uint32_t timber, uint32_t seed = 8);
// A flat colour with a faint mottle.
SurfaceColor Mottled(uint32_t color, float scale = 4, float amount = 0.12f, uint32_t seed = 9);

}  // namespace MkData
