// The solid models behind the still doodle sprites, for pictures that show the same things off
// the map (city screens, fight grounds).
#pragma once

#include <cstdint>

#include "solid_render.h"

namespace MkData::Art {

// The model of a plant, rock, building or town sprite (ObjectSprite); others give a boulder.
Model SceneryModel(int32_t sprite, uint32_t seed);

// The pieces and roofs of the towns, for pictures that build places of their own (the fight
// grounds of cities).
constexpr uint32_t kRoofRed = 0xFFA4482E, kRoofBrown = 0xFF7E4A30, kRoofSlate = 0xFF56606E, kStraw = 0xFFBE9A52;
// A house of plastered timber or stone with a gable roof, its ridge east-west.
void House(Model& m, Vec3 at, float w, float d, float h, uint32_t roof, bool timber, float turn = 0, uint32_t seed = 1);
void Chimney(Model& m, Vec3 at, float h);
// A round tower with a conical roof; returns the roof's tip.
Vec3 RoundTower(Model& m, Vec3 at, float r, float h, uint32_t roof, uint32_t seed = 1);
// A straight stretch of wall with merlons, from a to b on the ground.
void Wall(Model& m, Vec3 a, Vec3 b, float h, float thick, uint32_t seed);

}  // namespace MkData::Art
