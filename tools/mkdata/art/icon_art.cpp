/*
 * Draws 32 x 32 cursors, the click marker's frames, and spell icons and 48 x 48 effect frames, all
 * from signed distance functions that are negative inside a shape. A cursor slot picks one drawing
 * function, and most of those go through Lit for an ink outline and a shaded fill. A spell number
 * goes through LookOf, which gives colours and a symbol; the icon turns the symbol into a shape
 * with SymbolDistance, while the animation uses just the light colour. Every picture starts on its
 * own canvas and is returned by value. Within a picture the order of calls matters, since later
 * shapes cover earlier ones.
 */
#include "icon_art.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "raster.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = 0xFF140C06;
constexpr uint32_t kGoldLight = 0xFFFAE494, kGold = 0xFFD8A840, kGoldDark = 0xFF7A5418;

// A shape given by its distance, with a dark outline and a fill lit from the upper left.
void Lit(Canvas& c, float l, float t, float r, float b, const std::function<float(float, float)>& d, uint32_t light,
         uint32_t dark, float outline = 1.3f) {
    // Subtracting outline from the distance grows the shape by that many pixels. The ink goes down
    // first and the fill then covers all but this rim. The box is widened by 2 on each side to
    // leave room for the 1.3 pixel rim and its soft edge.
    FillShape(c, l - 2, t - 2, r + 2, b + 2, [&](float x, float y) { return d(x, y) - outline; }, kInk);
    FillShape(c, l - 2, t - 2, r + 2, b + 2, d, [&](float x, float y) {
        // The shade is the mean of how far across and how far down the box the pixel lies. In the
        // box 1, 1, 19, 27 the point (10, 14) gives (0.5 + 0.5) / 2 = 0.5, halfway from light to
        // dark. The max keeps a box thinner than a pixel from dividing by zero.
        float u = std::clamp(((x - l) / std::max(1.0f, r - l) + (y - t) / std::max(1.0f, b - t)) / 2, 0.0f, 1.0f);
        return MixColor(light, dark, u);
    });
}

float Polygon(float x, float y, const std::vector<PointF>& p) { return PolygonDistance(x, y, p); }

// The tip at (1.5, 1.5) lies in pixel (1, 1), which CursorPicture reports as the hot spot. Move
// one and the other has to follow, or clicks land beside the tip.
Canvas Arrow() {
    Canvas c(32, 32);
    std::vector<PointF> arrow = {{1.5f, 1.5f}, {1.5f, 22}, {7, 17}, {11.5f, 27}, {15.5f, 25}, {11, 15.5f}, {18.5f, 15.5f}};
    Lit(c, 1, 1, 19, 27, [&](float x, float y) { return Polygon(x, y, arrow); }, kGoldLight, kGoldDark);
    // A bright ridge along the left edge.
    StrokeLineAA(c, 3.2f, 5, 3.2f, 17.5f, 1.0f, 0xFFFFF8D8);
    return c;
}

// The small form shrinks positions towards the middle (16, 16) by 0.8, but outline widths, the
// corner radius and the width of the sand stream stay as they are.
Canvas Hourglass(bool small) {
    Canvas c(32, 32);
    const float s = small ? 0.8f : 1.0f, cx = 16;
    // With s = 0.8 the upper end at y = 3 moves to 16 - 13 * 0.8 = 5.6, and the lower one at 27
    // moves to 24.8.
    auto sy = [&](float y) { return 16 + (y - 16) * s; };
    auto sx = [&](float x) { return cx + (x - cx) * s; };
    // Wooden ends, the glass, and sand running down.
    for (float y : {3.0f, 27.0f})
        Lit(c, sx(5), sy(y), sx(27), sy(y + 3), [&](float x, float yy) { return RoundRectDistance(x, yy, sx(5), sy(y), sx(27), sy(y + 3), 1.2f); },
            0xFFB07A44, 0xFF4A2A14);
    // The points run round the outline and pass the waist twice, at x 17.5 and 14.5, which leaves
    // a neck 3 pixels wide at full size.
    std::vector<PointF> glass = {{sx(8), sy(6)}, {sx(24), sy(6)}, {sx(17.5f), sy(16)}, {sx(24), sy(26)}, {sx(8), sy(26)}, {sx(14.5f), sy(16)}};
    Lit(c, sx(8), sy(6), sx(24), sy(26), [&](float x, float y) { return Polygon(x, y, glass); }, 0xFFE8F0F4, 0xFF8AA0AC, 1.0f);
    std::vector<PointF> top = {{sx(10.5f), sy(9)}, {sx(21.5f), sy(9)}, {sx(16.8f), sy(15.5f)}, {sx(15.2f), sy(15.5f)}};
    std::vector<PointF> heap = {{sx(9.5f), sy(25)}, {sx(16), sy(19.5f)}, {sx(22.5f), sy(25)}};
    FillPolygonAA(c, top, 0xFFE0B050);
    FillPolygonAA(c, heap, 0xFFD09838);
    // The stream starts at the bottom of the upper sand and ends at 21, below the heap's peak at
    // 19.5, so no gap shows between them.
    StrokeLineAA(c, sx(16), sy(15.5f), sx(16), sy(21), 0.9f, 0xFFE0B050);
    return c;
}

Canvas CrossedSwords() {
    Canvas c(32, 32);
    for (int side : {-1, 1}) {
        // For side 1 the blade runs from (5, 26) up to (25, 5), for side -1 from (27, 26) up to
        // (7, 5). The second sword is drawn over the first. As x0 is the larger value for side -1,
        // the box below needs min and max.
        float x0 = 16 - 11.0f * float(side), x1 = 16 + 9.0f * float(side);
        Lit(c, std::min(x0, x1), 4, std::max(x0, x1), 26,
            [&](float x, float y) { return SegmentDistance(x, y, x0, 26, x1, 5) - 1.6f; }, 0xFFF4F6FA, 0xFF7A8494);
        float gx = 16 - 7.0f * float(side);
        StrokeLineAA(c, gx - 3.5f, 19.5f, gx + 3.5f, 23.5f, 2.4f, kGoldDark);
        StrokeLineAA(c, gx - 3.5f, 19.0f, gx + 3.5f, 23.0f, 1.4f, kGold);
        FillEllipseAA(c, x0, 26.5f, 2.2f, 2.2f, kGold);
    }
    return c;
}

Canvas Boots() {
    // Two footprints, one ahead of the other: walk there.
    Canvas c(32, 32);
    // Draws one footprint about (x, y), tilted by turn radians. Sole and heel share a single
    // distance, so they get one outline and one run of shading.
    auto foot = [&](float x, float y, float turn) {
        auto d = [=](float px, float py) {
            float dx = px - x, dy = py - y;
            // Turns the pixel into the foot's own upright frame, so that the two ellipses can be
            // given without any tilt.
            float rx = dx * std::cos(turn) + dy * std::sin(turn), ry = -dx * std::sin(turn) + dy * std::cos(turn);
            // The sole ends at 3.5 and the heel begins at 3.9 in the foot's frame. The ink rim of
            // 1.3 closes that narrow gap, leaving a dark line between them.
            return std::min(EllipseDistance(rx, ry, 0, -2, 3.6f, 5.5f), EllipseDistance(rx, ry, 0, 6.5f, 2.8f, 2.6f));
        };
        Lit(c, x - 6, y - 9, x + 6, y + 10, d, 0xFF9AE07A, 0xFF2E6A22);
    };
    foot(11, 20, -0.25f);
    foot(21, 10, 0.2f);
    return c;
}

Canvas TalkBubble() {
    Canvas c(32, 32);
    // The upper edge of the tail lies inside the rounded box, which reaches down to y = 23. Taking
    // the min joins both into one shape, so no ink line is drawn across the joint.
    auto d = [](float x, float y) {
        std::vector<PointF> tail = {{9, 19}, {15, 22}, {6, 29}};
        return std::min(RoundRectDistance(x, y, 3, 4, 29, 23, 7), PolygonDistance(x, y, tail));
    };
    Lit(c, 3, 4, 29, 29, d, 0xFFFFFCF0, 0xFFB8B0A0);
    for (float x : {10.0f, 16.0f, 22.0f}) FillEllipseAA(c, x, 13.5f, 1.8f, 1.8f, 0xFF4A3A2A);
    return c;
}

Canvas Gate() {
    // An arched doorway with open doors: go in.
    Canvas c(32, 32);
    // Distance to a doorway drawn in by inset at the sides and top, while its foot stays at y =
    // 29. An inset of 0 gives the stone frame. An inset of 3.2 gives the opening, from x 8.2 to
    // 23.8 with its peak at 12 + 3.2 - 5.8 = 9.4.
    auto arch = [](float x, float y, float inset) {
        float body = RoundRectDistance(x, y, 5 + inset, 12 + inset, 27 - inset, 29, 0.5f);
        float top = EllipseDistance(x, y, 16, 12 + inset, 11 - inset, 9 - inset);
        // The ellipse counts only above the line where the straight walls begin; below it the box
        // alone decides.
        return std::min(body, y < 12 + inset ? top : body);
    };
    Lit(c, 5, 3, 27, 29, [&](float x, float y) { return arch(x, y, 0); }, 0xFFC8C0B0, 0xFF5E5850);
    FillShape(c, 8, 6, 24, 29, [&](float x, float y) { return arch(x, y, 3.2f); }, 0xFF1C140C);
    // The inner edge of each leaf starts 2 pixels lower than its outer edge, which makes the doors
    // look swung inwards. The right leaf is darker, in keeping with light from the left.
    FillPolygonAA(c, {{9, 13}, {13, 15}, {13, 29}, {9, 29}}, 0xFF8A5A30);
    FillPolygonAA(c, {{23, 13}, {19, 15}, {19, 29}, {23, 29}}, 0xFF6A4224);
    return c;
}

Canvas Blocked() {
    Canvas c(32, 32);
    // Taking abs of a distance and subtracting a width turns a filled circle into a ring about its
    // edge. Here radius 12 and width 3.6 give ink from about 8.4 to 15.6; the red ring after it
    // covers 9.6 to 14.4.
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return std::abs(EllipseDistance(x, y, 16, 16, 12, 12)) - 3.6f; }, kInk);
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return std::abs(EllipseDistance(x, y, 16, 16, 12, 12)) - 2.4f; },
              [](float x, float y) { return MixColor(0xFFFF6A5A, 0xFF9A1410, (x + y) / 48); });
    // The bar comes after both rings, so its ink also cuts across the red where the ends meet the
    // ring. The red core is shorter and thinner, which leaves ink on all its sides.
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return SegmentDistance(x, y, 8, 8, 24, 24) - 2.6f; }, kInk);
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return SegmentDistance(x, y, 8.5f, 8.5f, 23.5f, 23.5f) - 1.5f; }, 0xFFE03A2A);
    return c;
}

// A rune circle for aiming a spell: within reach (blue, turning) or out of it (grey, broken).
Canvas TargetRing(bool valid) {
    Canvas c(32, 32);
    const uint32_t light = valid ? 0xFFA8E0FF : 0xFFB0A8A0, dark = valid ? 0xFF1A4A9A : 0xFF4A4440;
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return std::abs(EllipseDistance(x, y, 16, 16, 12, 12)) - 2.6f; }, kInk);
    FillShape(c, 1, 1, 31, 31, [](float x, float y) { return std::abs(EllipseDistance(x, y, 16, 16, 12, 12)) - 1.5f; },
              [&](float x, float y) {
                  float a = std::atan2(y - 16, x - 16);
                  // atan2 gives -pi to pi, and adding 10 pi makes the angle positive, because fmod
                  // would keep a negative sign and every negative result would count as a gap.
                  // Each quarter turn of about 1.57 radians then opens with a gap of 0.5. Gap
                  // pixels get 0u, a colour of zero alpha.
                  bool gap = !valid && std::fmod(a + 10 * kPi, kPi / 2) < 0.5f;
                  return gap ? 0u : MixColor(light, dark, (x + y) / 48);
              });
    for (int i = 0; i < 4; ++i) {
        // The four ticks sit on the diagonals. The first, at 45 degrees, runs from about (18.8,
        // 18.8) to (21.7, 21.7), inside the ring.
        float a = float(i) * kPi / 2 + kPi / 4;
        StrokeLineAA(c, 16 + std::cos(a) * 4, 16 + std::sin(a) * 4, 16 + std::cos(a) * 8, 16 + std::sin(a) * 8, 1.6f, light);
    }
    FillEllipseAA(c, 16, 16, 1.8f, 1.8f, valid ? 0xFFFFFFFF : 0xFF807870);
    return c;
}

Canvas CityKey() {
    // A key: enter the city's screen.
    Canvas c(32, 32);
    auto d = [](float x, float y) {
        // The bow is a ring with a hole of radius 6.5 - 2.2 = 4.3. The shaft starts on that ring,
        // and the two bits cross the shaft at right angles, so the min of the four is one
        // connected key with one outline.
        float bow = std::abs(EllipseDistance(x, y, 10, 10, 6.5f, 6.5f)) - 2.2f;
        float shaft = SegmentDistance(x, y, 14.5f, 14.5f, 26, 26) - 2.0f;
        float bit = SegmentDistance(x, y, 22, 26, 25.5f, 22.5f) - 1.6f;
        float bit2 = SegmentDistance(x, y, 19, 23, 22, 20) - 1.4f;
        return std::min({bow, shaft, bit, bit2});
    };
    Lit(c, 3, 3, 28, 28, d, kGoldLight, kGoldDark);
    return c;
}

// The direction must be 0 to 7, as it indexes the tables without a check. With y growing downwards
// the order is south, south-east, east, north-east, north, north-west, west, south-west.
Canvas ScrollArrow(int direction) {
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    Canvas c(32, 32);
    // The length is 1 for straight directions and about 1.41 for diagonal ones. Dividing by it
    // gives a unit vector u, so all eight arrows are equally long, and p is u turned by a quarter.
    // Direction 1 puts the tip at 16 + 0.707 * 14, or about 25.9, in x and y.
    float len = std::hypot(float(dx[direction]), float(dy[direction]));
    float ux = float(dx[direction]) / len, uy = float(dy[direction]) / len, px = -uy, py = ux;
    // Goes round the outline from the tip: one barb, down one side of the shaft, across its end,
    // up the other side and out to the other barb.
    std::vector<PointF> arrow = {{16 + ux * 14, 16 + uy * 14},        {16 + px * 10, 16 + py * 10},
                                 {16 + px * 4, 16 + py * 4},          {16 + px * 4 - ux * 12, 16 + py * 4 - uy * 12},
                                 {16 - px * 4 - ux * 12, 16 - py * 4 - uy * 12}, {16 - px * 4, 16 - py * 4},
                                 {16 - px * 10, 16 - py * 10}};
    Lit(c, 1, 1, 31, 31, [&](float x, float y) { return Polygon(x, y, arrow); }, kGoldLight, kGoldDark);
    return c;
}

Canvas DragAnchor() {
    Canvas c(32, 32);
    for (int i = 0; i < 4; ++i) {
        float a = float(i) * kPi / 2;
        float ux = std::cos(a), uy = std::sin(a), px = -uy, py = ux;
        std::vector<PointF> tip = {{16 + ux * 13, 16 + uy * 13}, {16 + ux * 8 + px * 4.5f, 16 + uy * 8 + py * 4.5f},
                                   {16 + ux * 8 - px * 4.5f, 16 + uy * 8 - py * 4.5f}};
        // All four tips use the same large box, so they are shaded as parts of one picture: the
        // right tip's point at (29, 16) has a shade of about 0.72, the left one's at (3, 16) about
        // 0.28.
        Lit(c, 1, 1, 31, 31, [&](float x, float y) { return Polygon(x, y, tip); }, kGoldLight, kGoldDark, 1.0f);
    }
    Lit(c, 11, 11, 21, 21, [](float x, float y) { return EllipseDistance(x, y, 16, 16, 4, 4); }, kGoldLight, kGoldDark);
    return c;
}

Canvas PageTurn() {
    // A page with its corner turned.
    Canvas c(32, 32);
    // The page leaves out its upper right corner, cut from (20, 4) to (26, 10). The darker
    // triangle painted next lies on the page side of that cut and reads as the corner folded over.
    std::vector<PointF> page = {{6, 4}, {20, 4}, {26, 10}, {26, 28}, {6, 28}};
    Lit(c, 6, 4, 26, 28, [&](float x, float y) { return Polygon(x, y, page); }, 0xFFFFF6DC, 0xFFC0A878);
    FillPolygonAA(c, {{20, 4}, {20, 10}, {26, 10}}, 0xFF9A8050);
    for (float y : {13.0f, 17.0f, 21.0f}) StrokeLineAA(c, 9, y, 23, y, 1.0f, 0xFF9A8A6A);
    return c;
}

Canvas ProtectCursor() {
    // A kite shield in blue with a gilt rim and boss: guard a team mate in the fight.
    Canvas c(32, 32);
    std::vector<PointF> shield = {{6, 5}, {26, 5}, {26, 15}, {16, 29}, {6, 15}};
    // Lies about 3 pixels inside the outer shield. Painted second, it leaves the gold visible as a
    // rim, so changing one outline means changing the other.
    std::vector<PointF> inner = {{9, 8}, {23, 8}, {23, 14.5f}, {16, 25}, {9, 14.5f}};
    Lit(c, 6, 5, 26, 29, [&](float x, float y) { return Polygon(x, y, shield); }, kGoldLight, kGoldDark);
    Lit(c, 9, 8, 23, 25, [&](float x, float y) { return Polygon(x, y, inner); }, 0xFF6A9AF0, 0xFF142A6A, 0.6f);
    StrokeLineAA(c, 16, 9, 16, 23, 1.6f, 0xFFF0E0A0);
    StrokeLineAA(c, 10, 13, 22, 13, 1.6f, 0xFFF0E0A0);
    FillEllipseAA(c, 16, 13, 2.2f, 2.2f, kGoldLight);
    return c;
}

}  // namespace

// Both hot spot values are set to the middle first, and only the slots that show the plain arrow
// move them to the tip. Slots without a picture of their own, such as 8 or 12, get that arrow too.
Canvas CursorPicture(int slot, int& hotX, int& hotY) {
    hotX = hotY = 16;
    switch (slot) {
        case 0: return Hourglass(false);
        case 1:
        case 26: hotX = hotY = 1; return Arrow();
        case 2: return Boots();
        case 3: return CrossedSwords();
        case 4: return TargetRing(false);
        case 5: return TargetRing(true);
        case 6: return TalkBubble();
        case 7: return Gate();
        case 9: return Blocked();
        case 10: return Hourglass(true);
        case 11: return CityKey();
        case 21: return DragAnchor();
        case 22: return PageTurn();
        case 23: return ProtectCursor();
        default:
            // This range check is what keeps the index for ScrollArrow within 0 to 7. It returns
            // before the hot spot is changed, so the scroll arrows keep the middle.
            if (slot >= 13 && slot <= 20) return ScrollArrow(slot - 13);
            hotX = hotY = 1;
            return Arrow();
    }
}

// Returns one canvas per frame, and an empty list when frames is 0 or less.
std::vector<Canvas> ClickMarker(int frames) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(32, 32);
        // Runs from 1 / frames up to exactly 1. With 4 frames the first has t = 0.25, a ring of 8
        // by 4 and alpha 195; the last has a ring of 14 by 7 and alpha of about 92, and its middle
        // dot has faded to nothing.
        const float t = float(f + 1) / float(frames);
        // The height is half the width, so the ring looks as if it lay flat on the ground. At its
        // widest, 14 plus the 1.6 of the band still fits in the half width of 16.
        const float rx = 6 + 8 * t, ry = rx * 0.5f;
        FillShape(c, 0, 0, 32, 32, [&](float x, float y) { return std::abs(EllipseDistance(x, y, 16, 16, rx, ry)) - 1.6f; },
                  WithAlpha(0xFFF8E080, int(230 * (1 - t * 0.6f))));
        FillEllipseAA(c, 16, 16, 3, 1.6f, WithAlpha(0xFFFFFFFF, int(220 * (1 - t))));
        out.push_back(c);
    }
    return out;
}

namespace {

// The colours and symbol for one spell. The icon uses light and dark for the symbol and blends
// from dark to back behind it. The animations use light only.
struct SpellLook {
    uint32_t light, dark, back;
    int symbol;
};

// SymbolDistance has a case for each of these except syMirror, which its default draws. A new
// symbol without a case there would come out as the mirror.
enum Symbol { syCross, syShield, syBolt, syPaw, syEye, syHeart, sySwirl, syFlame, syCrown, syHand, sySwords, syArrow,
              syStone, syShard, syDrop, syChain, sySkull, syHalo, syMirror };

// Numbers without a case, such as 0 or 62, fall through to pale blue with the mirror symbol, so
// every number yields a drawable look.
SpellLook LookOf(int spell) {
    switch (spell) {
        case 1: return {0xFFB8F8A0, 0xFF2A8A3A, 0xFF1A3A24, syCross};
        case 3: return {0xFFFFE890, 0xFFB07818, 0xFF3A2A14, syShield};
        case 14: return {0xFFFFFAB0, 0xFFE0B020, 0xFF1A2448, syBolt};
        case 23: return {0xFFD8D8D8, 0xFF5A5A5E, 0xFF24301C, syPaw};
        case 33: return {0xFFC8F0FF, 0xFF3A7AC0, 0xFF1C1C3A, syEye};
        case 12: return {0xFFFF9A8A, 0xFFB01828, 0xFF3A1418, syHeart};
        case 21: return {0xFFE8B8FF, 0xFF6A2AB0, 0xFF1C1030, sySwirl};
        case 60: return {0xFFFFE070, 0xFFE03A10, 0xFF3A140A, syFlame};
        case 36: return {0xFFF0C0FF, 0xFF7A2A9A, 0xFF281434, syCrown};
        case 65: return {0xFFC8FFD8, 0xFF3A9A5A, 0xFF14301C, syHand};
        case 67: return {0xFFFFB8A0, 0xFFB02A18, 0xFF341410, sySwords};
        case 78: return {0xFFFFFAB0, 0xFFE0B020, 0xFF1A2448, syArrow};  // Blesk's twin, in its colours
        case 66: return {0xFFD8D0C0, 0xFF6A6458, 0xFF28241E, syStone};
        case 83: return {0xFFE8FCFF, 0xFF4AA0D8, 0xFF142034, syShard};
        case 85: return {0xFFA8D0FF, 0xFF2A4AC0, 0xFF10142E, syDrop};
        case 93: return {0xFFFFFAC8, 0xFF8AB0FF, 0xFF141A38, syChain};
        case 76: return {0xFFE8E0C8, 0xFF6A6048, 0xFF201A14, sySkull};
        case 99: return {0xFFFFF4C0, 0xFFD0A030, 0xFF2A2210, syHalo};
        case 2: return {0xFFD8E8FF, 0xFF4A6AB0, 0xFF141C34, syShield};
        case 4: return {0xFFF0FFA0, 0xFF7AA020, 0xFF1E2A10, syArrow};
        case 5: return {0xFFE8C8FF, 0xFF6A2A8A, 0xFF1C1028, sySkull};
        case 6: return {0xFFFFB0A0, 0xFFC02A18, 0xFF341010, sySwords};
        case 7: return {0xFFFFF0A0, 0xFFD0A020, 0xFF2E2410, syCrown};
        case 8: return {0xFFE0C8A0, 0xFF7A5A30, 0xFF261C10, syStone};
        case 9: return {0xFFD8D8E0, 0xFF5A5A6A, 0xFF1C1C24, syChain};
        case 10: return {0xFFFFF8D8, 0xFFC0A050, 0xFF2A2414, sySkull};
        case 11: return {0xFFFFFFFF, 0xFFA0B0C8, 0xFF20242E, syHalo};
        case 13: return {0xFFFFB0B0, 0xFF901820, 0xFF2A0C10, syEye};
        case 15: return {0xFFE0E0D8, 0xFF6A6A62, 0xFF22221E, syStone};
        case 16: return {0xFFE0E4E8, 0xFF7A8088, 0xFF1E2024, sySwirl};
        // Has the same colours and symbol as 83, so the two spells get the same icon and the same
        // animation.
        case 17: return {0xFFE8FCFF, 0xFF4AA0D8, 0xFF142034, syShard};
        case 18: return {0xFFE0F0FF, 0xFF3A5AD0, 0xFF10143A, syBolt};
        case 19: return {0xFFF4FCFF, 0xFF8AB8D8, 0xFF182430, syDrop};
        case 20: return {0xFFFF9090, 0xFF8A1020, 0xFF280810, syHeart};
        case 22: return {0xFFB0D0FF, 0xFF2A5AC0, 0xFF10183A, syDrop};
        case 24: return {0xFFE8C8A8, 0xFF8A5A2A, 0xFF2A1A0E, sySwords};
        case 25: return {0xFFFFF0B0, 0xFFC09020, 0xFF2A200E, syEye};
        case 26: return {0xFFF0FFC0, 0xFF8AB030, 0xFF1E2A10, syHalo};
        case 27: return {0xFFFFC890, 0xFFD05A10, 0xFF34180A, sySwords};
        case 28: return {0xFFE8C8FF, 0xFF7A3AC0, 0xFF1C1030, syMirror};
        case 29: return {0xFFFFF0B0, 0xFFB09020, 0xFF28200C, syChain};
        case 30: return {0xFFE0FFB0, 0xFF6AA030, 0xFF1A2A10, syHand};
        case 31: return {0xFFFFD080, 0xFFE04010, 0xFF34100A, syFlame};
        case 32: return {0xFFB0FFE8, 0xFF2A9A8A, 0xFF10302A, syCross};
        case 34: return {0xFFE0B8FF, 0xFF6A2AC0, 0xFF180C30, syDrop};
        case 35: return {0xFFC8D8E8, 0xFF4A6A8A, 0xFF141C24, syStone};
        case 37: return {0xFFFFC0B0, 0xFFC03A2A, 0xFF30100C, syCrown};
        case 38: return {0xFFB0F8F0, 0xFF2A9A90, 0xFF10302C, syEye};
        case 39: return {0xFFFF8A8A, 0xFFB01020, 0xFF300810, syHeart};
        case 40: return {0xFFF0F4FF, 0xFF8A9AB8, 0xFF1A1E2A, syShard};
        case 41: return {0xFFFFC8B0, 0xFFA0301A, 0xFF2C100A, syShield};
        case 42: return {0xFFD8D8D8, 0xFF6A6A6A, 0xFF202020, syHand};
        case 43: return {0xFFC8FFC0, 0xFF3A8A2A, 0xFF10260C, sySwords};
        case 44: return {0xFFFFF0B0, 0xFFC0A030, 0xFF2C2410, syShield};
        case 45: return {0xFFD8B890, 0xFF6A4A22, 0xFF20160A, syStone};
        case 46: return {0xFFFFD8A0, 0xFFD07A20, 0xFF2E1C0A, syCrown};
        case 47: return {0xFFE8D0B0, 0xFF7A5A3A, 0xFF241A10, syPaw};
        case 48: return {0xFFE0F4FF, 0xFF6A9AC8, 0xFF141E2C, sySwirl};
        case 49: return {0xFFE8C8FF, 0xFF7A4AB0, 0xFF1E1430, syShield};
        case 50: return {0xFFD8FFC8, 0xFF4A8A3A, 0xFF142410, sySkull};
        case 51: return {0xFFFFF8A0, 0xFFB0A020, 0xFF2A260C, sySwirl};
        case 52: return {0xFFD0FFB0, 0xFF5A9A2A, 0xFF16280C, syDrop};
        case 53: return {0xFFD8C8E8, 0xFF4A3A6A, 0xFF140E20, syStone};
        case 54: return {0xFFD8B8E8, 0xFF4A2A6A, 0xFF140A20, sySkull};
        case 55: return {0xFFFFB070, 0xFFD02A0A, 0xFF300C06, syFlame};
        case 56: return {0xFFF0F4FF, 0xFF8A98B0, 0xFF1C2028, syMirror};
        case 57: return {0xFFF0FFFF, 0xFF6AC8D8, 0xFF102830, sySwirl};
        case 58: return {0xFFB8B8C8, 0xFF2A2A3A, 0xFF0C0C14, syEye};
        case 59: return {0xFFE0E8F0, 0xFF6A7A8A, 0xFF1A2028, syShield};
        case 61: return {0xFFD8F0FF, 0xFF4A7AB0, 0xFF101C2E, sySkull};
        default: return {0xFFD0F0FF, 0xFF5A7AB0, 0xFF1A2030, syMirror};
    }
}

// Distance to a symbol in icon coordinates: min joins parts, max keeps what they share, and a
// negated distance cuts a part out. The shapes stay roughly within 3 to 29, which leaves room for
// the ink rim and the frame that SpellIcon adds.
float SymbolDistance(int symbol, float x, float y) {
    const float cx = 16, cy = 16;
    switch (symbol) {
        case syCross:
            return std::min(RoundRectDistance(x, y, 12.5f, 6, 19.5f, 26, 1.5f), RoundRectDistance(x, y, 6, 12.5f, 26, 19.5f, 1.5f));
        case syShield: return PolygonDistance(x, y, {{7, 6}, {25, 6}, {25, 15}, {16, 27}, {7, 15}});
        case syBolt: return PolygonDistance(x, y, {{19, 3}, {9, 17}, {15, 17}, {12, 29}, {24, 13}, {17.5f, 13}, {22, 3}});
        case syPaw: {
            float pad = EllipseDistance(x, y, 16, 20, 6, 5);
            for (auto [tx, ty] : {std::pair{9.0f, 12.5f}, {13.5f, 8.5f}, {18.5f, 8.5f}, {23.0f, 12.5f}})
                pad = std::min(pad, EllipseDistance(x, y, tx, ty, 2.4f, 2.9f));
            return pad;
        }
        case syEye:
            // The overlap of two ellipses, one moved up by 6 and the other down by 6, is a lens.
            // In the middle column it reaches from 22 - 11 = 11 to 10 + 11 = 21. SpellIcon adds
            // the iris and pupil.
            return std::max(EllipseDistance(x, y, cx, cy - 6, 13, 11), EllipseDistance(x, y, cx, cy + 6, 13, 11));
        case syHeart: {
            float l = EllipseDistance(x, y, 11.5f, 12.5f, 5.5f, 5.5f), r = EllipseDistance(x, y, 20.5f, 12.5f, 5.5f, 5.5f);
            float v = PolygonDistance(x, y, {{6.5f, 14.5f}, {25.5f, 14.5f}, {16, 26}});
            return std::min({l, r, v});
        }
        case sySwirl: {
            float d = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx);
            // A full turn changes the angle term by 12, four whole periods of 3, so there are four
            // arms and no seam where atan2 jumps. Other factors must keep a whole number of
            // periods. Adding 100 keeps the value positive, since the angle term takes away 6 at
            // most.
            float arm = std::fmod(d * 0.6f - a * 2 / kPi * 3 + 100, 3.0f);
            // The first term cuts the arms off at radius 12, the second is negative near the
            // middle of each period. The result is not a true distance, so the width of the ink
            // rim varies a little.
            return std::max(d - 12, std::abs(arm - 1.5f) * 2.2f - 1.5f);
        }
        case syFlame:
            return std::min(EllipseDistance(x, y, cx, 20, 8, 7.5f), PolygonDistance(x, y, {{8.5f, 18}, {14, 4}, {17, 11}, {21, 6}, {23.5f, 18}}));
        case syCrown: return PolygonDistance(x, y, {{6, 24}, {6, 10}, {11, 16}, {16, 7}, {21, 16}, {26, 10}, {26, 24}});
        case syHand: {
            float palm = RoundRectDistance(x, y, 10, 14, 22, 26, 4);
            // The four fingers are 2.4 wide and 3 apart, which leaves gaps of 0.6. The two middle
            // ones start at 6.75 and the outer ones at 8.25. All reach down to 16, inside the palm
            // that begins at 14.
            for (int i = 0; i < 4; ++i) palm = std::min(palm, RoundRectDistance(x, y, 10.2f + float(i) * 3, 6 + std::abs(float(i) - 1.5f) * 1.5f, 12.6f + float(i) * 3, 16, 1.2f));
            return std::min(palm, SegmentDistance(x, y, 10, 20, 6, 14) - 1.5f);
        }
        case sySwords:
            return std::min(SegmentDistance(x, y, 7, 25, 24, 6) - 1.8f, SegmentDistance(x, y, 25, 25, 8, 6) - 1.8f);
        case syArrow:
            return std::min(SegmentDistance(x, y, 6, 26, 21, 11) - 1.6f, PolygonDistance(x, y, {{26, 6}, {15, 10}, {22, 17}}));
        case syStone: return PolygonDistance(x, y, {{9, 7}, {22, 5}, {27, 15}, {22, 26}, {10, 27}, {5, 17}});
        case syShard: return PolygonDistance(x, y, {{16, 3}, {22, 14}, {16, 29}, {10, 14}});
        case syDrop: return std::min(EllipseDistance(x, y, cx, 19, 8, 8), PolygonDistance(x, y, {{16, 3}, {23, 16}, {9, 16}}));
        case syChain:
            return std::min(PolygonDistance(x, y, {{13, 3}, {7, 15}, {12, 15}, {9, 24}, {17, 12}, {12.5f, 12}, {16, 3}}),
                            PolygonDistance(x, y, {{22, 8}, {17, 18}, {21, 18}, {19, 29}, {26, 16}, {22.5f, 16}, {25, 8}}));
        case sySkull: {
            float skull = std::min(EllipseDistance(x, y, cx, 13, 9.5f, 9), RoundRectDistance(x, y, 11, 17, 21, 26, 2));
            float holes = std::min({EllipseDistance(x, y, 12.5f, 14, 2.6f, 3), EllipseDistance(x, y, 19.5f, 14, 2.6f, 3),
                                    PolygonDistance(x, y, {{16, 17}, {17.5f, 20}, {14.5f, 20}})});
            // The max with the negated distance cuts eyes and nose out of the skull, so the icon's
            // background shows through them.
            return std::max(skull, -holes);
        }
        case syHalo:
            return std::min(std::abs(EllipseDistance(x, y, cx, 8, 8, 3)) - 1.2f, PolygonDistance(x, y, {{9, 14}, {23, 14}, {23, 21}, {16, 28}, {9, 21}}));
        default:
            return std::min(EllipseDistance(x, y, 11, 16, 5, 10), EllipseDistance(x, y, 21, 16, 5, 10));
    }
}

}  // namespace

// Builds the icon from back to front: field, ink, symbol, the eye's details, then the frame, which
// goes last so that it lies over anything reaching the edge.
Canvas SpellIcon(int spell) {
    const SpellLook look = LookOf(spell);
    Canvas c(32, 32);
    // A dark field with a glow behind the symbol, a gilt bevelled frame.
    FillShape(c, 0, 0, 32, 32, [](float x, float y) { return RoundRectDistance(x, y, 0, 0, 32, 32, 3); },
              [&](float x, float y) {
                  // d is 0 in the middle and 1 at the middle of each side. The glow has turned
                  // wholly into the back colour at d of about 0.91, some 14.5 pixels out; the min
                  // holds it there in the corners.
                  float d = std::hypot(x - 16, y - 16) / 16;
                  return MixColor(ScaleColor(look.dark, 0.8f), look.back, std::min(1.0f, d * 1.1f));
              });
    FillShape(c, 0, 0, 32, 32, [&](float x, float y) { return SymbolDistance(look.symbol, x, y) - 1.3f; }, kInk);
    FillShape(c, 0, 0, 32, 32, [&](float x, float y) { return SymbolDistance(look.symbol, x, y); },
              [&](float x, float y) { return MixColor(look.light, look.dark, std::clamp((x + y - 10) / 40, 0.0f, 1.0f)); });
    // The eye's distance gives only the lens, so the iris, pupil and glint are painted on top
    // here, before the frame. The glint sits up and left of the pupil's centre, on the lit side.
    if (look.symbol == syEye) {
        FillEllipseAA(c, 16, 16, 4.6f, 4.6f, kInk);
        FillEllipseAA(c, 16, 16, 3.8f, 3.8f, look.dark);
        FillEllipseAA(c, 16, 16, 1.8f, 1.8f, kInk);
        FillEllipseAA(c, 14.6f, 14.6f, 1.0f, 1.0f, 0xFFFFFFFF);
    }
    // The band is 1 pixel to either side of a box inset by 1, so it fills the outer 2 pixels.
    // Dividing x + y by 64 runs the gold from light to dark over the whole diagonal.
    FillShape(c, 0, 0, 32, 32, [](float x, float y) { return std::abs(RoundRectDistance(x, y, 1, 1, 31, 31, 3)) - 1.0f; },
              [](float x, float y) { return MixColor(kGoldLight, kGoldDark, (x + y) / 64); });
    return c;
}

// Phase 3 is the travelling ball and phase 4 the impact; any other value is drawn as the cast. The
// list is empty when frames is 0 or less.
std::vector<Canvas> SpellAnimation(int spell, int phase, int frames) {
    const SpellLook look = LookOf(spell);
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(48, 48);
        // Takes the middle of each frame's share of time, so t never reaches 0 or 1: 4 frames give
        // 0.125, 0.375, 0.625 and 0.875.
        const float t = (float(f) + 0.5f) / float(frames);
        if (phase == 3) {
            // Travelling: a bright core with a trail of sparks.
            FillShape(c, 0, 0, 48, 48, [](float x, float y) { return EllipseDistance(x, y, 24, 24, 11, 11); }, [&](float x, float y) {
                // d is 0 in the middle and 1 at the ball's edge, where the alpha reaches 0;
                // halfway out it is 191. The max stops soft-edge pixels just past the radius from
                // getting a negative alpha.
                float d = std::hypot(x - 24, y - 24) / 11;
                return WithAlpha(MixColor(0xFFFFFFFF, look.light, d), int(255 * std::max(0.0f, 1 - d * d)));
            });
            for (int k = 0; k < 6; ++k) {
                // Six sparks 1.05 radians apart go almost exactly once round the circle, and t
                // turns them all together. The noise takes the frame number too, so a spark's
                // distance changes from frame to frame.
                float a = float(k) * 1.05f + t * 6;
                float r = 8 + 6 * LatticeValue(k, f, 3);
                FillEllipseAA(c, 24 + std::cos(a) * r, 24 + std::sin(a) * r, 1.6f, 1.6f, WithAlpha(look.light, 200));
            }
        } else {
            // Cast: motes gathering inwards; impact: a ring bursting outwards.
            const bool impact = phase == 4;
            // With 4 frames the impact ring grows from 6.25 to 19.75 while it fades, and the cast
            // ring shrinks from 18.25 to 7.75 while it brightens.
            const float radius = impact ? 4 + 18 * t : 20 - 14 * t;
            FillShape(c, 0, 0, 48, 48, [&](float x, float y) { return std::abs(EllipseDistance(x, y, 24, 24, radius, radius)) - 2.5f; },
                      WithAlpha(look.light, int(230 * (impact ? 1 - t * 0.7f : 0.4f + 0.6f * t))));
            for (int k = 0; k < 10; ++k) {
                float a = float(k) * 2 * kPi / 10 + t * (impact ? 0.5f : 2.0f);
                // The noise here does not depend on the frame, so each mote keeps its own share of
                // the radius and moves smoothly in or out with the ring.
                float r = radius * (0.7f + 0.5f * LatticeValue(k, 0, 5));
                FillEllipseAA(c, 24 + std::cos(a) * r, 24 + std::sin(a) * r, 1.8f, 1.8f, WithAlpha(0xFFFFFFFF, 220));
            }
            float core = impact ? 10 * (1 - t) : 3 + 7 * t;
            // A core this small is left out, which also keeps the division by core below away from
            // zero. It happens late in long impacts: the last of 12 frames has t of about 0.958
            // and a core of about 0.42.
            if (core > 0.5f)
                FillShape(c, 0, 0, 48, 48, [&](float x, float y) { return EllipseDistance(x, y, 24, 24, core, core); }, [&](float x, float y) {
                    float d = std::hypot(x - 24, y - 24) / core;
                    return WithAlpha(MixColor(0xFFFFFFFF, look.light, d), int(240 * std::max(0.0f, 1 - d)));
                });
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace MkData
