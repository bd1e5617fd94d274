// Posed solid models of the eight unit kinds: people in their gear (knight, archer, mage,
// skeleton, warlord, sorceress), the wolf and the dragon. A pose says where in which movement the
// figure is; the same model serves map sprites, fight sprites, portraits and pictures.
#pragma once

#include "solid_render.h"

namespace MkData {

// Unit kinds as the sample tables number them.
enum UnitKind { ukKnight = 1, ukArcher, ukMage, ukWolf, ukSkeleton, ukDragon, ukWarlord, ukSorceress };
constexpr int kUnitKinds = 8;
// People who are no unit: the merchants of the city screens.
enum { ukInnkeeper = 9, ukHerbalist = 10 };

struct Pose {
    float walk = -1;     // phase of the step cycle 0..1, or -1 standing
    float breath = 0;    // phase of the standing loop 0..1
    float gesture = 0;   // 0..1..0: the now-and-then movement of a standing figure
    float strike = -1;   // phase of a blow 0..1
    float cast = -1;     // phase of a spell 0..1
    float fall = -1;     // dying 0..1; at 1 the figure lies on the ground
    float facing = 0;    // the facing the picture is cast in: people fall across the view
    bool face = false;   // eyes, brows and mouth, for pictures close enough to show them
};

Model UnitModel(int kind, const Pose& pose);

// How tall the kind stands (model units), for framing pictures.
float UnitHeight(int kind);

}  // namespace MkData
