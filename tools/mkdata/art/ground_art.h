// The ground picture of a map, for pictures other than the background's tiles.
#pragma once

#include "canvas.h"
#include "sample_art.h"

namespace MkData::Art {

// The part (x, y, w, h) of the plan's ground picture, in map pixels.
Canvas GroundPicture(const GroundPlan& plan, int x, int y, int w, int h);

}  // namespace MkData::Art
