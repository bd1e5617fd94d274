// Frames of one sprite drawn on large canvases around a common hot spot, cut down together to the
// smallest rectangle that holds what any of them shows.
#pragma once

#include <vector>

#include "canvas.h"

namespace MkData {

struct SpriteFrames {
    std::vector<Canvas> frames;
    int hotX = 0, hotY = 0;
};

// Pixels count as shown from minAlpha on (keyed sprites 128, blended ones 1); shadows count too.
// One pixel of margin stays around the cut.
SpriteFrames CropTogether(std::vector<Canvas> frames, int hotX, int hotY, int minAlpha = 128);

// Colours multiplied by their alpha, as a premultiplied sprite stores them.
Canvas MultipliedByAlpha(Canvas c);
std::vector<Canvas> MultipliedByAlpha(std::vector<Canvas> frames);

}  // namespace MkData
