// Deterministic noise for textures: hashed lattice values smoothly interpolated, summed over
// octaves. The same seed and point give the same value on every machine and run.
#pragma once

#include <cstdint>

namespace MkData {

// A hash of a lattice point to 0..1.
float LatticeValue(int x, int y, uint32_t seed);
// Smooth value noise, 0..1, with a lattice step of 1. With period > 0 it repeats every period
// units both ways (for textures that tile).
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Octaves of value noise: the first at the given scale (lattice step in units), each next at half
// the step and half the weight. 0..1.
float FractalNoise(float x, float y, float scale, int octaves, uint32_t seed, int period = 0);
// A hash of an integer triple to a well-mixed 32-bit value.
uint32_t HashPoint(int x, int y, uint32_t seed);

}  // namespace MkData
