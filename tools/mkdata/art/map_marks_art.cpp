/*
 * Draws its pictures from distance functions, noise and small solid models. Flat pictures are
 * built in layers on a Canvas, dark rim first and colour over it, so the order of the fill calls
 * decides what stays visible. Camps take a longer path: CampModel builds a Model, Render turns it
 * into a Canvas through the View from MarkView, and CropTogether supplies the final frames with
 * their hot spot. Nothing changeable is kept between calls, and the noise seeds are fixed or
 * follow the variant.
 */
#include "map_marks_art.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "raster.h"
#include "sample_pictures.h"
#include "solid_render.h"
#include "sprite_frames.h"
#include "surface_textures.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;
// Colours are 0xAARRGGBB, so a leading FF is opaque.
constexpr uint32_t kGoldLight = 0xFFF4D878, kGold = 0xFFD0A040, kGoldDark = 0xFF7A5418, kInk = 0xFF1A120A;

// Metal that is lighter towards the upper left, as the sprites' light falls.
uint32_t GoldAt(float x, float y, float size) {
    // t runs along the diagonal: with size 100, (0, 0) gives 0, (50, 50) gives 0.5 and (100, 100)
    // gives 1. Points beyond the span are held at its end colours.
    float t = std::clamp((x + y) / (2 * size), 0.0f, 1.0f);
    // Both halves yield kGold at t = 0.5, so the two ramps meet without a step.
    return t < 0.5f ? MixColor(kGoldLight, kGold, t * 2) : MixColor(kGold, kGoldDark, (t - 0.5f) * 2);
}

}  // namespace

// Bit 0 of corner flips the picture left to right and bit 1 flips it top to bottom, so corner 3
// does both. The shading is mirrored with the shape: the bright bead sits at the outer corner of
// each bracket, not always at the upper left.
Canvas SelectionCorner(int corner, int size) {
    // Drawn as the top-left bracket, then mirrored into place.
    Canvas c(size, size);
    // The arms are 22 % of the size, but at least 3 pixels so that small brackets keep some gold
    // inside the rim. Size 20 gives 4.4.
    const float s = float(size), w = std::max(3.0f, s * 0.22f);
    auto bracket = [&](float x, float y) {
        float arm1 = RoundRectDistance(x, y, 0.5f, 0.5f, s - 0.5f, 0.5f + w, w / 2);
        float arm2 = RoundRectDistance(x, y, 0.5f, 0.5f, 0.5f + w, s - 0.5f, w / 2);
        // The smaller of two signed distances is the distance to the union, which joins the arms
        // into one L without a seam.
        return std::min(arm1, arm2);
    };
    // Taking 1 from the distance grows the shape by a pixel all round; the gold then covers all
    // but that rim.
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return bracket(x, y) - 1.0f; }, kInk);
    FillShape(c, 0, 0, s, s, bracket, [&](float x, float y) { return GoldAt(x, y, s * 0.6f); });
    // A bright bead at the corner.
    FillEllipseAA(c, w * 0.75f, w * 0.75f, w * 0.45f, w * 0.45f, 0xFFFFF4C0);
    Canvas out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Reads from the mirrored place: at size 20 and corner 1, output column 0 takes source
            // column 19.
            int sx = (corner & 1) ? size - 1 - x : x, sy = (corner & 2) ? size - 1 - y : y;
            out.At(x, y) = c.Get(sx, sy);
        }
    return out;
}

// Returns one 48 x 24 canvas per frame, and an empty list when frames is 0. The ring's ellipse
// stays put; only the glint's angle changes from frame to frame.
std::vector<Canvas> GroundMarker(int colour, int frames) {
    std::vector<Canvas> out;
    const uint32_t player = PlayerColor(colour);
    const float w = 48, h = 24, cx = 24, cy = 12, rx = 21, ry = 9.5f;
    for (int f = 0; f < frames; ++f) {
        Canvas c{int(w), int(h)};
        // A dark rim, the ring in the player's colour, and a bright highlight running round it.
        FillShape(c, 0, 0, w, h, [&](float x, float y) { return std::abs(EllipseDistance(x, y, cx, cy, rx, ry)) - 2.6f; }, kInk);
        // Divides by frames, not frames - 1, so the last frame stops one step short of a full turn
        // and the loop does not show the same picture twice. With 8 frames, frame 2 stands at a
        // quarter turn, the bottom of the ring since y grows downwards.
        const float turn = float(f) / float(frames) * 2 * kPi;
        FillShape(c, 0, 0, w, h, [&](float x, float y) { return std::abs(EllipseDistance(x, y, cx, cy, rx, ry)) - 1.6f; },
                  [&](float x, float y) {
                      // Dividing by the radii turns the flat ellipse back into a circle before the
                      // angle is taken.
                      float a = std::atan2((y - cy) / ry, (x - cx) / rx);
                      // The sixth power narrows the glint: 60 degrees away from its centre it has
                      // fallen to 1/64. Negative cosines must be cut to 0 first, because an even
                      // power would make them positive and light a second glint on the opposite
                      // side.
                      float glint = std::pow(std::max(0.0f, std::cos(a - turn)), 6.0f);
                      float lit = 0.85f + 0.3f * std::max(0.0f, -std::sin(a));  // the far side catches the light
                      return MixColor(ScaleColor(player, lit), 0xFFFFFFF0, glint * 0.8f);
                  });
        out.push_back(c);
    }
    return out;
}

// The row picks the player colour and the column the number of pips less one, so the cell at row
// 2, column 1 is colour 2 with two pips.
Canvas BadgeSheet(int cw, int ch) {
    Canvas c(3 * cw, 5 * ch);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
            const float x0 = float(col * cw), y0 = float(row * ch), w = float(cw), h = float(ch);
            const uint32_t field = PlayerColor(row);
            // A small shield: dark rim, the colour lit from the upper left, pips for the units.
            std::vector<PointF> shield = {{x0 + 1, y0 + 1}, {x0 + w - 1, y0 + 1}, {x0 + w - 1, y0 + h * 0.55f},
                                          {x0 + w / 2, y0 + h - 0.5f}, {x0 + 1, y0 + h * 0.55f}};
            FillPolygonAA(c, shield, kInk);
            std::vector<PointF> face = {{x0 + 2.3f, y0 + 2.3f}, {x0 + w - 2.3f, y0 + 2.3f}, {x0 + w - 2.3f, y0 + h * 0.53f},
                                        {x0 + w / 2, y0 + h - 2.3f}, {x0 + 2.3f, y0 + h * 0.53f}};
            // The fill is bounded to its own cell. Brightness falls along the diagonal from 1.3 at
            // the cell's upper left to 0.55 at its lower right.
            FillShape(c, x0, y0, x0 + w, y0 + h, [&](float x, float y) { return PolygonDistance(x, y, face); },
                      [&](float x, float y) { return ScaleColor(field, 1.3f - ((x - x0) + (y - y0)) / (w + h) * 0.75f); });
            const int pips = col + 1;
            for (int p = 0; p < pips; ++p) {
                // Centres the row of pips whatever their number: two stand at 0.13 w either side
                // of the middle, three at -0.26 w, 0 and +0.26 w.
                float px = x0 + w / 2 + (float(p) - float(pips - 1) / 2) * w * 0.26f, py = y0 + h * 0.42f;
                FillEllipseAA(c, px, py + 0.4f, w * 0.12f, w * 0.12f, 0xC0000000);
                FillEllipseAA(c, px, py, w * 0.11f, w * 0.11f, 0xFFF8F4E8);
            }
        }
    return c;
}

// Gives a 40 x 40 tile. Coverage is first blended from the nine cells, then sharpened into an edge
// and roughened by noise; fully clear places are left unpainted.
Canvas FogEdge(int clearBits, bool black) {
    // How covered each of the nine cells is, spread over the tile by a smooth kernel: along an
    // edge only the two cells that share it count, so neighbouring tiles meet exactly.
    float cover[3][3];
    // Bits run row by row from the top left, so bit 5 is the cell to the right of the centre. A
    // set bit means clear and counts as 0.
    for (int b = 0; b < 9; ++b) cover[b / 3][b % 3] = (clearBits >> b) & 1 ? 0.0f : 1.0f;
    Canvas c(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            float tx = (float(x) + 0.5f) / 40 - 0.5f, ty = (float(y) + 0.5f) / 40 - 0.5f;
            // Quadratic B-spline weights, which sum to 1 at each point. In the middle of the tile
            // they are 0.125, 0.75, 0.125; at the right edge 0, 0.5, 0.5. The neighbour beyond
            // that edge computes the same blend from the same two columns, and changing one weight
            // alone would open a seam.
            const float bx[3] = {0.5f * (0.5f - tx) * (0.5f - tx), 0.75f - tx * tx, 0.5f * (0.5f + tx) * (0.5f + tx)};
            const float by[3] = {0.5f * (0.5f - ty) * (0.5f - ty), 0.75f - ty * ty, 0.5f * (0.5f + ty) * (0.5f + ty)};
            float f = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) f += bx[i] * by[j] * cover[j][i];
            // Wisps: noise that repeats with the cell, so that it matches across tile edges.
            float n = FractalNoise(float(x), float(y), 20, 3, black ? 61 : 62, 40);
            // Without noise, k climbs from 0 at f = 0.27 to 1 at f = 0.73. The noise is scaled by
            // min(f, 1 - f), so it vanishes where f is 0 or 1 and is strongest at f = 0.5, where k
            // equals n. This keeps wisps out of fully clear cells and holes out of fully covered
            // ones.
            float k = std::clamp((f - 0.5f) * 2.2f + 0.5f + (n - 0.5f) * 0.5f * std::min(f, 1 - f) * 4, 0.0f, 1.0f);
            if (k <= 0) continue;
            if (black)
                c.At(x, y) = WithAlpha(0xFF000000, int(255 * k));
            else
                c.At(x, y) = WithAlpha(0xFF0C1220, int(128 * k));
        }
    return c;
}

namespace {

Material Matt(uint32_t c) { return Material{c, 0, false, {}}; }

// Tents of the four kinds of camp, the den of the fifth; grow 0..1 raises them from the ground.
Model CampModel(int variant, float grow) {
    // Variants 0 to 3 index the cloth table and 4 or more gives the den, so variant must not be
    // negative. Parts whose heights carry g rise with grow; the rest keep their full size from the
    // first frame.
    Model m;
    // The floor of 0.05 keeps heights above zero, so solids are never squashed quite flat at grow
    // 0.
    const float g = std::max(0.05f, grow);
    static const uint32_t cloths[4] = {0xFFD8C8A0, 0xFFB84A3A, 0xFF4A6A9A, 0xFF6A7A44};
    if (variant >= 4) {
        // A den: a ring of rocks and bones around trampled ground.
        Material rock{0xFF7A746A, 0, false, RoughStone(0xFF7A746A, 3, 71)};
        for (int i = 0; i < 7; ++i) {
            float a = float(i) * 2 * kPi / 7 + 0.3f;
            m.NewPart();
            m.Ellipsoid({std::cos(a) * 20, std::sin(a) * 16, 3 * g}, {6, 5, 7 * g}, rock, a);
        }
        Material bone = Matt(0xFFE8E0C8);
        m.NewPart();
        m.Capsule({-6, 4, 1}, {5, 8, 1.2f}, 1.1f, bone);
        m.Sphere({-6.5f, 4, 1.2f}, 1.6f, bone);
        m.Sphere({5.5f, 8, 1.3f}, 1.6f, bone);
        m.Ellipsoid({2, -4, 2 * g}, {4, 3.5f, 3.5f * g}, bone);  // a skull
        // The dark eye sockets sit 1.2 either side of the skull's centre and near its +y surface,
        // the same side on which the tents have their doors.
        m.Sphere({0.8f, -1.2f, 2.4f * g}, 0.9f, Matt(0xFF201810));
        m.Sphere({3.2f, -1.2f, 2.4f * g}, 0.9f, Matt(0xFF201810));
        return m;
    }
    const uint32_t cloth = cloths[variant];
    // The seed moves with the variant, so each camp's cloth gets its own mottling.
    Material canvas{cloth, 0, false, Mottled(cloth, 3, 0.08f, 72 + uint32_t(variant))};
    // Two tents, a fire between them and a pole with a pennant.
    auto tent = [&](Vec3 at, float size, float turn) {
        m.NewPart();
        // Even variants get ridged tents, odd ones round tents with a pole through the tip. For
        // size 11 fully raised, the cone ends at 18.7 and the pole runs from 17.6 to 21.7.
        if (variant % 2 == 0) {
            m.GableRoof(at + Vec3{0, 0, 0.5f}, {size * 0.9f, size * 0.7f, 0.5f}, size * 1.3f * g, canvas, turn);
        } else {
            m.Cone(at, at + Vec3{0, 0, size * 1.7f * g}, size * 0.95f, 0.3f, canvas);
            m.Capsule(at + Vec3{0, 0, size * 1.6f * g}, at + Vec3{0, 0, size * 1.7f * g + 3}, 0.5f, Matt(0xFF5A3A22));
        }
        // The offset is turned along with the tent, which keeps the dark doorway on its front.
        m.Box(at + TurnZ({0, size * 0.7f, 0}, turn) + Vec3{0, 0, size * 0.4f * g}, {size * 0.22f, 0.4f, size * 0.4f * g},
              Matt(0xFF2A1E16), turn);
    };
    tent({-13, -8, 0}, 11, 0.2f);
    tent({12, -4, 0}, 9, -0.3f);
    m.NewPart();
    for (int i = 0; i < 7; ++i) {
        float a = float(i) * 2 * kPi / 7;
        m.Ellipsoid({std::cos(a) * 4 + 1, std::sin(a) * 3 + 11, 0.8f}, {1.4f, 1.2f, 1.0f}, Matt(0xFF5E5A54), a);
    }
    // The ring of stones lies there from the start, but the flames wait until the camp is mostly
    // up: of five frames, at 0, 0.25, 0.5, 0.75 and 1, only the last two burn.
    if (grow > 0.6f) {
        m.Cone({1, 11, 0.5f}, {1.5f, 11, 6 * grow}, 2.4f, 0.2f, Material{0xFFF08A28, 0, true, {}});
        m.Cone({0.6f, 11.3f, 0.5f}, {0.8f, 11.3f, 4 * grow}, 1.4f, 0.2f, Material{0xFFFFE070, 0, true, {}});
    }
    m.NewPart();
    m.Capsule({-24, 6, 0}, {-24, 6, 22 * g}, 0.7f, Matt(0xFF5A3A22));
    m.Box({-20, 6, 19 * g}, {4, 0.3f, 2.2f}, Matt(cloth));
    // Bundles and a chest.
    m.NewPart();
    // No g here: the chest and the bundle are there at full size before the tents rise.
    m.Box({16, 12, 2.5f}, {3.5f, 2.5f, 2.5f}, Material{0xFF7A5030, 0, false, Planks(0xFF7A5030, 1.5f)}, 0.4f);
    m.Ellipsoid({-6, 14, 2}, {3.5f, 2.5f, 2.2f}, Matt(0xFF9A8460));
    return m;
}

// For size 120 the hot spot is (60, 74.4), below the middle, which leaves more room above for
// tents and poles. The callers cut it to whole pixels, (60, 74).
View MarkView(int size) {
    View v;
    v.width = size;
    v.height = size;
    v.hotX = float(size) / 2;
    v.hotY = float(size) * 0.62f;
    return v;
}

}  // namespace

// The same model as the last frame of CampUnfolding, cropped by itself, so its hot spot may differ
// from the one given there; use each picture with its own.
Canvas Camp(int variant, int& hotX, int& hotY) {
    View v = MarkView(120);
    SpriteFrames f = CropTogether({Render(CampModel(variant, 1), v)}, int(v.hotX), int(v.hotY));
    hotX = f.hotX, hotY = f.hotY;
    return f.frames[0];
}

std::vector<Canvas> CampUnfolding(int variant, int frames, int& hotX, int& hotY) {
    View v = MarkView(120);
    std::vector<Canvas> out;
    // grow reaches exactly 1 on the last frame because the divisor is frames - 1; this needs at
    // least two frames.
    for (int i = 0; i < frames; ++i) out.push_back(Render(CampModel(variant, float(i) / float(frames - 1)), v));
    // All frames go through one call, so a single hot spot serves the whole sequence.
    SpriteFrames f = CropTogether(std::move(out), int(v.hotX), int(v.hotY));
    hotX = f.hotX, hotY = f.hotY;
    return f.frames;
}

std::vector<Canvas> CityFlag(int type, int colour, int frames, int& hotX, int& hotY) {
    const uint32_t cloth = PlayerColor(colour);
    std::vector<Canvas> out;
    const int w = 30, h = 34;
    // The canvas is not cropped, so the hot spot is constant: the middle of the pole, one pixel
    // above its lower end.
    hotX = 3, hotY = h - 2;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        const float phase = float(f) / float(frames) * 2 * kPi;
        // The pole, lit on its left, with a gold knob.
        FillRoundRectAA(c, 1.5f, 3, 4.5f, float(h - 1), 1.0f, kInk);
        FillRoundRectAA(c, 2.2f, 3.5f, 3.8f, float(h - 1.5f), 0.7f, 0xFF9A7A52);
        FillEllipseAA(c, 3, 3, 2.3f, 2.3f, kGoldDark);
        FillEllipseAA(c, 2.7f, 2.7f, 1.6f, 1.6f, kGoldLight);
        // The cloth: rows along the wind, waving; each type cut differently.
        const float top = 5, length = type == 2 ? 24.0f : 21.0f;
        const float depth = type == 3 ? 20.0f : type == 2 ? 10.0f : 12.0f;
        // The swing grows with the distance from the pole, from 0.6 pixels at u = 0 to about 2.8
        // at the end of the 24 pixel pennant. As phase makes one full turn over the frames, the
        // waves travel outwards and the loop closes.
        auto wave = [&](float u) { return std::sin(u * 0.32f - phase) * (0.6f + u * 0.09f); };
        auto inside = [&](float u, float v) {
            if (u < 0 || u > length) return false;
            switch (type) {
                case 0: {  // swallow-tailed banner
                    // The cut widens over the last 6 pixels: at u = 18 it removes the cloth within
                    // 3 of the centre line, and at the tip, u = 21, only the two edges are left.
                    float notch = u > length - 6 ? (u - (length - 6)) / 6 * depth * 0.5f : 0;
                    return v >= 0 && v <= depth && std::abs(v - depth / 2) >= notch;
                }
                case 2: return v >= 0 && v <= depth * (1 - u / length);  // a long pennant
                case 3: return v >= 0 && v <= depth - (u > length - 5 ? (u - (length - 5)) * 1.2f : 0) && u <= 13;  // a standard
                default: return v >= 0 && v <= depth;  // a square flag
            }
        };
        for (int y = 0; y < h; ++y)
            for (int x = 4; x < w; ++x) {
                // Invert the wave: the cloth point (u, v) sits at (4 + u, top + v + wave(u)).
                int n = 0, lit = 0;
                float shade = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        float px = float(x) + (float(sx) + 0.5f) / 3, py = float(y) + (float(sy) + 0.5f) / 3;
                        // Working back from pixel to cloth leaves no gaps, as could happen if
                        // cloth points were moved forward and rounded.
                        float u = px - 4.5f, v = py - top - wave(u);
                        if (!inside(u, v)) continue;
                        ++n;
                        // Folds facing up and left catch the light.
                        float slope = std::cos(u * 0.32f - phase);
                        shade += 0.85f + 0.3f * slope;
                        if (type != 2 && std::abs(v - depth / 2) < depth * 0.14f && u > 3 && u < length - 7) ++lit;
                    }
                // At least 5 of the 9 samples must hit the cloth. Pixels are then written whole,
                // not blended, and the division by n below cannot meet a zero.
                if (n < 5) continue;
                uint32_t col = ScaleColor(cloth, shade / float(n));
                // The stripe takes a pixel when more than half of its cloth samples lie in the
                // band, and it is shaded like the cloth so that the folds run on through it.
                if (lit * 2 > n) col = ScaleColor(0xFFF0E8D0, shade / float(n));  // a stripe across
                c.At(x, y) = col;
            }
        // An outline round the cloth.
        Canvas edged = c;
        for (int y = 0; y < h; ++y)
            for (int x = 5; x < w; ++x) {
                if (Alpha(c.Get(x, y)) >= 128) continue;
                // Ink goes on pixels with cloth directly beside, above or below. Neighbours in
                // columns 0 to 4 are ignored, since the pole there is opaque too and would
                // otherwise get an outline of its own.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (c.Inside(x + dx, y + dy) && Alpha(c.Get(x + dx, y + dy)) >= 128 && x + dx > 4) edged.At(x, y) = kInk;
            }
        out.push_back(edged);
    }
    return out;
}

// Only the wood, the rim and the right end of the third plaque follow w and h. The window, plaques
// and marks have fixed places, so the panel must be wider than 148 and reach below row 149 to hold
// them.
Canvas MinimapPanel(int w, int h) {
    Canvas c(w, h);
    // Dark carved wood, a gilt rim, a sunken window for the map at (22, 18) of 137 x 110 and three
    // light plaques for the numbers below it.
    FillShape(c, 0, 0, float(w), float(h), [&](float x, float y) { return RoundRectDistance(x, y, 0, 0, float(w), float(h), 6); },
              [&](float x, float y) {
                  // Squeezing x and stretching y draws the noise out sideways into long grain.
                  float grain = FractalNoise(x * 0.25f, y * 2.2f, 10, 3, 81);
                  float light = 1.1f - (x + y) / float(w + h) * 0.45f;
                  return ScaleColor(MixColor(0xFF4A2C16, 0xFF6E4424, grain), light);
              });
    FillShape(c, 0, 0, float(w), float(h),
              [&](float x, float y) { return std::abs(RoundRectDistance(x, y, 2.5f, 2.5f, float(w) - 2.5f, float(h) - 2.5f, 5)) - 1.2f; },
              [&](float x, float y) { return GoldAt(x, y, float(w)); });
    // Paints the whole lip first, dark on the upper left half and light on the lower right, which
    // makes it look pressed in; the face then covers all but the border.
    auto sunken = [&](float l, float t, float r, float b, uint32_t face) {
        FillShape(c, l - 3, t - 3, r + 3, b + 3, [&](float x, float y) { return RoundRectDistance(x, y, l - 2, t - 2, r + 2, b + 2, 2); },
                  [&](float x, float y) { return (x - l) + (y - t) < (r - l + b - t) / 2 ? 0xFF22140A : 0xFFB08A50; });
        FillRoundRectAA(c, l, t, r, b, 1, face);
    };
    sunken(22, 18, 159, 128, 0xFF0E0A08);
    const float plaques[3][2] = {{39, 81}, {91, 133}, {142, float(w) - 6}};
    for (const auto& p : plaques) {
        sunken(p[0], 131, p[1], 147, 0xFFE6D4A8);
        // Paints parchment over the flat face, mottled by noise and about a tenth darker at the
        // bottom.
        FillShape(c, p[0], 131, p[1], 147, [&](float x, float y) { return RoundRectDistance(x, y, p[0], 131, p[1], 147, 1); },
                  [&](float x, float y) {
                      float n = FractalNoise(x, y, 6, 2, 82);
                      return ScaleColor(0xFFE6D4A8, 0.92f + 0.12f * n - (y - 131) * 0.006f);
                  });
    }
    // Small marks at the plaques' left ends: a coin, a sun for the day, a pennant for the player.
    FillEllipseAA(c, 33, 139, 4.5f, 4.5f, kGoldDark);
    FillEllipseAA(c, 32.5f, 138.5f, 3.6f, 3.6f, kGold);
    FillEllipseAA(c, 31.8f, 137.8f, 1.5f, 1.5f, kGoldLight);
    // Eight short rays, 45 degrees apart, start outside the disc of radius 3 that is drawn after
    // them.
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4;
        StrokeLineAA(c, 85 + std::cos(a) * 3.5f, 139 + std::sin(a) * 3.5f, 85 + std::cos(a) * 5.5f, 139 + std::sin(a) * 5.5f, 1.2f, kGold);
    }
    FillEllipseAA(c, 85, 139, 3, 3, kGoldLight);
    StrokeLineAA(c, 136, 133, 136, 146, 1.3f, kGoldLight);
    FillPolygonAA(c, {{136.5f, 133}, {141, 135.5f}, {136.5f, 138}}, 0xFFB02828);
    return c;
}

Canvas WeatherMist(int size) {
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The noise repeats after size pixels, so copies laid side by side join without a
            // seam.
            float n = FractalNoise(float(x), float(y), 96, 5, 91, size);
            // Noise below 0.35 leaves clear air, and the factor 0.55 keeps the thickest mist
            // translucent. For n = 0.6 the opacity is 0.25 * 1.4 * 0.55, about 0.19, or an alpha
            // near 49.
            float a = std::clamp((n - 0.35f) * 1.4f, 0.0f, 1.0f) * 0.55f;
            c.At(x, y) = WithAlpha(MixColor(0xFFB8C0C8, 0xFFE8ECF0, n), int(255 * a));
        }
    return c;
}

}  // namespace MkData
