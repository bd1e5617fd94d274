// Small rules shared across the game world: the Gaussian draw behind every damage and resistance
// roll, its deterministic twin, and the geometry of the 40-pixel map cell.
#pragma once

#include <cstdint>

#include "foundation/random.h"
#include "platform/pixel_format.h"

namespace GameData {

class TUnit;
class TMapObject;

// One normally distributed value by the polar method: two draws per attempt, u before v, the
// boundary s = 1 rejected, only u used. Every peer must draw exactly like this.
double RandomNormal(Base::TRandomState& state, double mean, double sigma);
// RandomNormal with mean value and sigma value / 8, rounded half up.
int32_t RandomGauss(Base::TRandomState& state, int32_t value);
// True when the Gaussian of a (drawn first, game state) beats that of b; a tie loses.
bool RandomContest(int32_t a, int32_t b);
// The chance-free twin of RandomContest for estimates: a / b > 1 in floating point.
bool IsRatioAboveOne(int32_t a, int32_t b);
// Each of the three generator states to (0, 0), then one step each; once at start-up.
void ResetRandomStates();

// Natural logarithm from basic arithmetic only, so that every peer gets the same bits whatever
// its maths library; accurate to about one unit in the last place.
double RuleLog(double x);

// Action points a group pays to enter a building or a city; 0 for anything else.
int32_t GetEnterCost(const TMapObject& object);

// Area of a rectangle (right and bottom exclusive); 0 when it is empty.
int32_t RectArea(const Platform::TRect& rect);
// True when the smallest rectangle holding both covers no more pixels than the two apart, so
// the map view may redraw them as one. Empty rectangles do not widen the union.
bool CanMergeRects(const Platform::TRect& a, const Platform::TRect& b);

// Planner sort keys, ascending and descending (-1, 0, 1).
int CompareUnitsByKey(const TUnit* a, const TUnit* b);
int CompareUnitsByKeyDesc(const TUnit* a, const TUnit* b);

constexpr int32_t kCellSize = 40;

// Moves a map-pixel position to the centre of its cell; the remainder truncates towards zero,
// so negative coordinates snap within their own sign (-45 becomes -20).
void SnapToCellCentre(int32_t& x, int32_t& y);
void GetCellCentre(int32_t column, int32_t row, int32_t& x, int32_t& y);
bool IsCellCentre(int32_t x, int32_t y);

}  // namespace GameData
