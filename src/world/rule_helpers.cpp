/*
 * Supplies shared game arithmetic: random rolls around a value, entry costs, rectangle areas, unit
 * ordering and snapping to map cells. A contest goes through RandomGauss to RandomNormal, which
 * takes its logarithm from RuleLog. The rolls advance a shared generator state, so one draw more
 * or less shifts the later results from that state.
 */
#include "world/rule_helpers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "world/services_unit_world.h"
#include "world/unit.h"
#include "world/unit_globals.h"


namespace GameData {

double RuleLog(double x) {
    // The negated test also catches NaN: zero gives minus infinity, negatives and NaN give NaN.
    if (!(x > 0.0)) return x == 0.0 ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(x)) return x;
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); frexp and the scaling by 2 are exact.
    int e;
    double m = std::frexp(x, &e);
    // For x = 5, frexp gives 0.625 and e = 3; this turns them into 1.25 and 2, so s below is 0.25
    // / 2.25, about 0.111.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // log(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172: an odd series in s.
    double f = m - 1.0;
    double s = f / (2.0 + f);
    double z = s * s;
    constexpr double c[11] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                              1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23};
    double r = c[10];
    // Horner's scheme, from the highest power of z down to the 1/3 term.
    for (int k = 9; k >= 0; --k) r = c[k] + z * r;
    double logm = 2.0 * s + 2.0 * s * (z * r);
    // ln 2 split so that e * hi is exact.
    constexpr double ln2Hi = 0x1.62e42fee00000p-1;
    constexpr double ln2Lo = 0x1.a39ef35793c76p-33;
    double de = e;
    // The small parts are added together first, so that their low bits are not lost against the
    // large product.
    return de * ln2Hi + (logm + de * ln2Lo);
}

double RandomNormal(Base::TRandomState& state, double mean, double sigma) {
    double u, v, s;
    do {
        u = 2.0 * Base::RandomReal(state) - 1.0;
        v = 2.0 * Base::RandomReal(state) - 1.0;
        s = v * v + u * u;
    } while (s >= 1.0);
    // Both draws exactly at the middle: the formula has no value, the mean is the natural one.
    if (s == 0.0) return mean;
    // Here 0 < s < 1, so the logarithm is negative and the root is real.
    return u * std::sqrt(-2.0 * RuleLog(s) / s) * sigma + mean;
}

int32_t RandomGauss(Base::TRandomState& state, int32_t value) {
    // A value of 80 gives sigma 10. A value of 0 always yields 0 but still uses up draws.
    double sigma = double(value) * 0.125;
    double x = std::floor(RandomNormal(state, double(value), sigma) + 0.5);
    // Only absurd values can leave the int32 range; keep the conversion defined.
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}

bool RandomContest(int32_t a, int32_t b) {
    // Separate statements fix which roll comes first; as operands of one comparison their order
    // would be left to the compiler.
    int32_t ga = RandomGauss(Base::GameRandom, a);
    int32_t gb = RandomGauss(Base::GameRandom, b);
    return ga > gb;
}

// With b = 0 a positive a is true, while 0 / 0 is NaN and so false.
bool IsRatioAboveOne(int32_t a, int32_t b) { return double(a) / double(b) > 1.0; }

void ResetRandomStates() {
    for (Base::TRandomState* s : {&Base::GameRandom, &Base::AIRandom, &Base::SpareRandom}) {
        *s = Base::TRandomState{};
        Base::NextRandom(*s);
    }
}

int CompareUnitsByKey(const TUnit* a, const TUnit* b) {
    if (a->PlannerSortKey > b->PlannerSortKey) return 1;
    if (a->PlannerSortKey < b->PlannerSortKey) return -1;
    return 0;
}

int CompareUnitsByKeyDesc(const TUnit* a, const TUnit* b) { return -CompareUnitsByKey(a, b); }

int32_t GetEnterCost(const TMapObject& object) {
    TUnitWorld& w = UnitWorld();
    switch (w.GetKind(object)) {
        case kMapObjectBuilding:
            return RuleConstant(Data2::rcBuildingEnterCost);
        case kMapObjectCity: {
            // A city without a screen is entered like a building.
            TCity* city = w.AsCity(const_cast<TMapObject&>(object));
            return RuleConstant(city && w.HasNoScreen(*city) ? Data2::rcBuildingEnterCost : Data2::rcCityEnterCost);
        }
        default:
            return 0;
    }
}

namespace {
int64_t Area(const Platform::TRect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    // Widened before subtracting, because the difference of two int32 edges can overflow.
    return (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top);
}
}  // namespace

int32_t RectArea(const Platform::TRect& rect) {
    return int32_t(std::min<int64_t>(Area(rect), INT32_MAX));
}

bool CanMergeRects(const Platform::TRect& a, const Platform::TRect& b) {
    bool emptyA = Area(a) == 0, emptyB = Area(b) == 0;
    Platform::TRect u{};
    if (emptyA && !emptyB) {
        u = b;
    } else if (emptyB && !emptyA) {
        u = a;
    } else if (!emptyA && !emptyB) {
        u = Platform::TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                            std::max(a.bottom, b.bottom)};
    }
    // Two 10x10 squares side by side have a 200-pixel union, 200 - 100 - 100 = 0, and merge;
    // touching only at a corner they need 400 and do not. Two empty rectangles also merge.
    return Area(u) - Area(a) - Area(b) <= 0;
}

void SnapToCellCentre(int32_t& x, int32_t& y) {
    // For x = 85 the remainder is 5, giving 80 + 20 = 100.
    x = x - (x % kCellSize) + kCellSize / 2;
    y = y - (y % kCellSize) + kCellSize / 2;
}

void GetCellCentre(int32_t column, int32_t row, int32_t& x, int32_t& y) {
    x = kCellSize * column + kCellSize / 2;
    y = kCellSize * row + kCellSize / 2;
}

bool IsCellCentre(int32_t x, int32_t y) {
    int32_t sx = x, sy = y;
    SnapToCellCentre(sx, sy);
    return sx == x && sy == y;
}

}  // namespace GameData
