/*
 * Builds window and panel pictures as new canvases, by colouring pixels in a loop, by filling
 * shapes, or by rendering small solid models. A filled shape is given as a distance function,
 * negative inside, with a colour or a colour function of the position. Later fills lie over
 * earlier ones, so the order of calls within a picture is its layering. Gilt, Leather and Paper
 * supply the common materials. No state is kept between calls: the noise seeds are constants or
 * come from the arguments.
 */
#include "widget_art.h"

#include <algorithm>
#include <cmath>

#include "landscape_art.h"
#include "noise.h"
#include "raster.h"
#include "solid_render.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kGoldLight = 0xFFF6DC84, kGold = 0xFFD0A040, kGoldDark = 0xFF6E4A14;

// Outside a..b the clamp holds the result at 0 or 1, so callers need not check the range, but a
// and b must differ because of the division. Smoothstep(0, 16, 4) has t = 0.25 and gives 0.0625 *
// 2.5 = 0.156.
float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Gilt lit from the upper left: t runs from the lit side (0) to the shaded side (1).
uint32_t Gilt(float t) {
    // Callers may pass a position formula that strays out of range: the emblem colour in BookTab
    // comes to -0.05 at the upper left of the emblem.
    t = std::clamp(t, 0.0f, 1.0f);
    // Both halves meet at kGold when t is 0.5, so there is no step in between; t = 0.75 lies
    // midway between kGold and kGoldDark.
    return t < 0.5f ? MixColor(kGoldLight, kGold, t * 2) : MixColor(kGold, kGoldDark, (t - 0.5f) * 2);
}

// Leather with a pebbled grain.
uint32_t Leather(uint32_t base, float x, float y, uint32_t seed) {
    // The coarse noise makes broad patches and the fine one the pebbles; seed + 1 keeps the two
    // patterns apart. With both at 0.5 the base colour is scaled by 0.97, so the average tone
    // stays close to the base.
    float n = FractalNoise(x, y, 40, 4, seed), pebble = FractalNoise(x, y, 2.5f, 2, seed + 1);
    return ScaleColor(base, 0.82f + 0.3f * n + 0.12f * (pebble - 0.5f));
}

// Uses seed, seed + 1 and seed + 2, so a caller that wants a further independent noise should
// start at seed + 3, as Parchment does.
uint32_t Paper(float x, float y, uint32_t seed) {
    float blotch = FractalNoise(x, y, 90, 5, seed);
    // The unequal scales stretch the noise into horizontal fibres: 25 pixels across bring as much
    // change as 1.25 pixels down.
    float fibre = ValueNoise(x * 0.04f, y * 0.8f, seed + 1);
    float fine = FractalNoise(x, y, 3, 2, seed + 2);
    // A blotch value up to 0.35 gives the pure light tone and one from 0.975 the pure dark tone;
    // 0.5 mixes in 24 percent of the dark one.
    uint32_t c = MixColor(0xFFF0E2BC, 0xFFDCC490, std::clamp((blotch - 0.35f) * 1.6f, 0.0f, 1.0f));
    return ScaleColor(c, 0.97f + 0.05f * (fibre - 0.5f) + 0.04f * (fine - 0.5f));
}

}  // namespace

Canvas Parchment(int w, int h, bool sideways, uint32_t seed) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Measuring from pixel centres keeps opposite edges alike: in a width of 100, columns
            // 0 and 99 both lie 0.5 from their edge.
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            uint32_t p = Paper(fx, fy, seed);
            // Worn, darker long edges, ragged by noise; the short ends hide under the rollers.
            float edge = sideways ? std::min(fy, H - fy) : std::min(fx, W - fx);
            // The noise is read along the worn edge at a fixed second coordinate, so the
            // raggedness changes only along the sheet and both long edges get the same offset.
            float along = sideways ? fx : fy;
            // A noise value of 0.5 leaves the edge where it is; 0.8 moves it by 3 pixels. The
            // shifted distance then drives both the browning and the dark rim, so they follow the
            // same ragged line.
            edge += (FractalNoise(along, 0.5f, 18, 3, seed + 3) - 0.5f) * 10;
            // The brown starts at 55 percent on the edge and is gone 16 pixels in; at 8 pixels it
            // is half of that, 27.5 percent.
            p = MixColor(p, 0xFF8A6234, (1 - Smoothstep(0, 16, edge)) * 0.55f);
            if (edge < 2.5f) p = MixColor(p, 0xFF5A3A1C, 0.6f);
            // A few faint stains away from the middle, where the text lies.
            for (int k = 0; k < 3; ++k) {
                // Place and size are worked out anew for each pixel, but they depend only on k,
                // the seed and the canvas size, so all pixels agree on the same three stains.
                float sx = W * (0.12f + 0.76f * LatticeValue(k, 1, seed)), sy = H * (0.15f + 0.7f * LatticeValue(k, 2, seed));
                float r = std::min(W, H) * (0.08f + 0.08f * LatticeValue(k, 3, seed));
                float d = std::hypot(fx - sx, fy - sy);
                if (d < r) p = MixColor(p, 0xFFB08850, 0.06f * (1 - d / r));
                // A thin ring at the stain's radius, one pixel to either side, stands for the
                // dried rim; the fill above has already faded to nothing there.
                if (std::abs(d - r) < 1.0f) p = MixColor(p, 0xFFA07840, 0.05f);
            }
            c.At(x, y) = p;
        }
    // Dithering for 16-bit 5-6-5 colour comes last because it has to work on the finished colours;
    // anything mixed in afterwards would disturb its result.
    DitherFor565(c);
    return c;
}

std::vector<Canvas> Roller(int w, int h, int frames) {
    // A square picture counts as a lying roller. All sizes below follow from the short side
    // (thick) and the long side (length).
    const bool upright = h > w;
    const float thick = float(upright ? w : h), length = float(upright ? h : w);
    // The knob's radius of 0.48 makes the ball 0.96 of the thickness wide, so it just fits the
    // picture, while the shaft stays thinner.
    const float r = thick * 0.34f, knob = thick * 0.48f;
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        // Each frame adds 22.5 degrees, so 16 frames make a full turn. The model is rebuilt for
        // each frame because the colour function holds its own copy of turn.
        const float turn = float(f) * kPi / 8;  // the grain moves across as the roller turns
        Model m;
        SurfaceColor wood = [=](const Vec3& p, const Vec3&) {
            // The angle is measured round the roller's own axis, which is z when upright and x
            // when lying; adding turn moves the grain while the shape stays still.
            float around = std::atan2(p.y, upright ? p.x : p.z) + turn;
            float along = upright ? p.z : p.x;
            float grain = std::sin(around * 7 + 2.5f * ValueNoise(along * 0.05f, around * 2, 5));
            uint32_t c = MixColor(0xFF6A3E1C, 0xFF9A6434, 0.5f + 0.35f * grain);
            // Turned rings near the ends.
            float e = length / 2 - std::abs(along);
            // Dark rings 1.3 wide repeat every 7 units, counted from the picture's end. The shaft
            // itself stops 1.1 knob radii short of that end: with a thickness of 20 it stops at
            // 10.56, so only the rings at 14 and 21 show.
            if (std::fmod(e, 7.0f) < 1.3f && e < 26) c = ScaleColor(c, 0.6f);
            return c;
        };
        const Vec3 axis = upright ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        // The shortening leaves room for the collar and the ball. The ball's centre lies one knob
        // radius inside the end, so its outer side just reaches the picture's edge.
        const float half = length / 2 - knob * 1.1f;
        m.Cone(axis * -half, axis * half, r, r, Material{0xFF8A5A30, 0.35f, false, wood});
        for (float s : {-1.0f, 1.0f}) {
            m.NewPart();
            m.Cone(axis * (s * half), axis * (s * (half + knob * 0.35f)), r * 1.25f, r * 1.25f, Material{0xFFE8B850, 0.9f, false, {}});
            m.Sphere(axis * (s * (length / 2 - knob)), knob, Material{0xFFF0C458, 1.0f, false, {}});
        }
        View v;
        v.width = w, v.height = h;
        // The model is built around the origin, so the hot spot goes to the middle of the picture.
        v.hotX = float(w) / 2, v.hotY = float(h) / 2;
        v.a = 0.0f, v.b = 1.0f;  // seen from the front
        v.samples = 3;
        v.shadow = false;
        out.push_back(Render(m, v));
    }
    return out;
}

namespace {

// The cover's face: leather, a double gilt fillet, corner pieces and a medallion.
void Cover(Canvas& c, float l, float t, float r, float b, uint32_t seed) {
    const uint32_t leather = 0xFF6A2A1C;
    FillShape(c, l, t, r, b, [&](float x, float y) { return RoundRectDistance(x, y, l, t, r, b, 6); },
              [&](float x, float y) {
                  // The light falls along the diagonal, from 1.12 in the upper left corner through
                  // 0.9 in the middle to 0.68 in the lower right.
                  float light = 1.12f - ((x - l) / (r - l) + (y - t) / (b - t)) * 0.22f;
                  return ScaleColor(Leather(leather, x, y, seed), light);
              });
    // The absolute value turns the distance to a rounded rectangle into the distance to its
    // outline; subtracting half the width leaves a line. A width of 2.2 covers 1.1 pixels on
    // either side of it.
    auto fillet = [&](float inset, float width) {
        FillShape(c, l, t, r, b,
                  [&](float x, float y) {
                      return std::abs(RoundRectDistance(x, y, l + inset, t + inset, r - inset, b - inset, 4)) - width / 2;
                  },
                  [&](float x, float y) { return Gilt(((x - l) / (r - l) + (y - t) / (b - t)) / 2); });
    };
    fillet(14, 2.2f);
    fillet(20, 1.2f);
    // Corner pieces: a gilt quarter flower in each corner.
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right side and bit 1 the bottom, so k = 3 is the lower right
        // corner.
        float cx = (k & 1) ? r - 20 : l + 20, cy = (k & 2) ? b - 20 : t + 20;
        for (int petal = 0; petal < 3; ++petal) {
            // The petals point at 0, 45 and 90 degrees; the signs mirror them so that they spread
            // towards the middle of the cover from each corner.
            float dx = ((k & 1) ? -1.0f : 1.0f) * std::cos(float(petal) * kPi / 4);
            float dy = ((k & 2) ? -1.0f : 1.0f) * std::sin(float(petal) * kPi / 4);
            // A dark disc with a smaller, lighter one shifted up and left leaves a dark crescent
            // at the lower right, which makes the petal look raised. The same trick serves the
            // flower's centre and the beads of PortraitFrame.
            FillEllipseAA(c, cx + dx * 12, cy + dy * 12, 4.5f, 4.5f, kGoldDark);
            FillEllipseAA(c, cx + dx * 12 - 0.6f, cy + dy * 12 - 0.6f, 3.4f, 3.4f, kGold);
        }
        FillEllipseAA(c, cx, cy, 5, 5, kGoldDark);
        FillEllipseAA(c, cx - 0.8f, cy - 0.8f, 3.8f, 3.8f, kGoldLight);
    }
    // The medallion: a gilt ring around a dark red stone.
    const float mx = (l + r) / 2, my = (t + b) / 2, mr = std::min(r - l, b - t) * 0.2f;
    FillShape(c, mx - mr - 3, my - mr - 3, mx + mr + 3, my + mr + 3,
              [&](float x, float y) { return std::abs(EllipseDistance(x, y, mx, my, mr, mr)) - 5; },
              [&](float x, float y) { return Gilt(((x - mx) + (y - my)) / (4 * mr) + 0.5f); });
    // The stone's radius, mr - 5, is where the ring's inner edge ends, so no leather shows between
    // them.
    FillShape(c, mx - mr, my - mr, mx + mr, my + mr, [&](float x, float y) { return EllipseDistance(x, y, mx, my, mr - 5, mr - 5); },
              [&](float x, float y) {
                  float d = std::hypot(x - (mx - mr * 0.3f), y - (my - mr * 0.3f)) / mr;
                  return MixColor(0xFFE04848, 0xFF500C14, std::min(1.0f, d));
              });
    FillEllipseAA(c, mx - mr * 0.35f, my - mr * 0.35f, mr * 0.14f, mr * 0.1f, 0xE0FFF0F0);
}

// An open page: cream paper, shaded towards the spine and at its curl, with the page edges of the
// block at its outer side.
void Page(Canvas& c, float l, float t, float r, float b, bool left, uint32_t seed) {
    FillShape(c, l, t, r, b, [&](float x, float y) { return RoundRectDistance(x, y, l, t, r, b, 3); },
              [&](float x, float y) {
                  float u = left ? (r - x) / (r - l) : (x - l) / (r - l);  // 0 at the spine
                  // The brightness climbs from 0.78 at the spine to 1 at 18 percent of the page's
                  // width, holds until 85 percent, then sinks to 0.94 at the outer edge.
                  float shade = 0.78f + 0.22f * Smoothstep(0, 0.18f, u) - 0.06f * Smoothstep(0.85f, 1, u);
                  return ScaleColor(Paper(x, y, seed), shade);
              });
    for (int k = 0; k < 4; ++k) {
        // The lines are counted inwards from the outer side, at 1.5, 3.1, 4.7 and 6.3 pixels, so
        // they change sides with the page.
        float x = left ? l + 1.5f + float(k) * 1.6f : r - 1.5f - float(k) * 1.6f;
        StrokeLineAA(c, x, t + 4, x, b - 4, 0.6f, 0x60704A28);
    }
}

}  // namespace

std::vector<Canvas> Book(int w, int h) {
    std::vector<Canvas> frames;
    // The spine sits at mid in all four frames, so the book does not shift when one frame replaces
    // another. The closed book therefore leaves the left half undrawn.
    const float W = float(w), H = float(h), mid = W / 2;
    for (int f = 0; f < 4; ++f) {
        Canvas c(w, h);
        if (f == 0) {
            Cover(c, mid, 0, W, H, 11);
            // The spine's raised bands along the left edge of the cover.
            for (int k = 1; k < 5; ++k) {
                // The four bands divide the height into fifths: a height of 500 puts them at 100,
                // 200, 300 and 400.
                float y = H * float(k) / 5;
                FillRoundRectAA(c, mid, y - 4, mid + 12, y + 4, 2, 0xFF3A140C);
                FillRoundRectAA(c, mid + 1, y - 3, mid + 11, y + 1, 2, 0xFF8A4A2C);
            }
        } else {
            // The board under the open pages, then the right page.
            const uint32_t board = 0xFF5A2416;
            // Leather is sampled by picture position with the same seed in the three opened
            // frames, so the board's grain stays put as the cover turns.
            FillShape(c, mid - 4, 0, W, H, [&](float x, float y) { return RoundRectDistance(x, y, mid - 4, 0, W, H, 6); },
                      [&](float x, float y) { return Leather(board, x, y, 12); });
            // The page is inset by 8 pixels at the top, bottom and right, which leaves the board
            // showing as a rim around it.
            Page(c, mid, 8, W - 8, H - 8, false, 13);
            // The cover swinging over to the left: its inside (marbled endpaper in a leather rim)
            // seen narrower the more upright it stands.
            const float reach = f == 1 ? mid / 4 : f == 2 ? mid * 3 / 4 : mid;
            if (f < 3) {
                const float lift = f == 1 ? 18 : 8;  // the far edge rises towards the viewer
                // The spine side keeps the full height and the free side is shortened, which gives
                // the perspective. In frame 1 the free side runs from y = 18 to H - 5.4.
                std::vector<PointF> face = {{mid, 0}, {mid - reach, lift}, {mid - reach, H - lift * 0.3f}, {mid, H}};
                FillShape(c, mid - reach, 0, mid, H, [&](float x, float y) { return PolygonDistance(x, y, face); },
                          [&](float x, float y) {
                              float u = (mid - x) / reach;
                              float marble = FractalNoise(x * 0.5f, y * 1.5f, 30, 4, 14);
                              // Folding the sine of the noise gives veins that run back and forth
                              // between the two colours; a noise change of about 0.22 (pi / 14)
                              // passes through one whole band.
                              uint32_t paper = MixColor(0xFF30406A, 0xFF8A6A9A, std::abs(std::sin(marble * 14)));
                              float inner = std::min({x - (mid - reach), mid - x, y, H - y});
                              uint32_t col = inner < 10 ? Leather(board, x, y, 12) : paper;
                              // u is 0 at the spine and 1 at the free edge, so the inside of the
                              // cover is darkest where it meets the pages.
                              return ScaleColor(col, 0.7f + 0.3f * u);
                          });
            } else {
                FillShape(c, 0, 0, mid + 4, H, [&](float x, float y) { return RoundRectDistance(x, y, 0, 0, mid + 4, H, 6); },
                          [&](float x, float y) { return Leather(board, x, y, 12); });
                Page(c, 8, 8, mid, H - 8, true, 15);
                // A ribbon marker down the middle.
                FillPolygonAA(c, {{mid - 3, 8}, {mid + 3, 8}, {mid + 4, H - 30}, {mid, H - 38}, {mid - 4, H - 30}}, 0xFF9A1C24);
            }
            // The spine between the pages.
            FillShape(c, mid - 5, 8, mid + 5, H - 8, [&](float x, float y) { return RoundRectDistance(x, y, mid - 2, 8, mid + 2, H - 8, 1); },
                      0x70201008);
        }
        frames.push_back(c);
    }
    for (Canvas& c : frames) DitherFor565(c);
    return frames;
}

Canvas PortraitFrame(int size, int moulding) {
    Canvas c(size, size);
    // The moulding must be greater than zero, since the colour function divides by inset.
    const float s = float(size), inset = float(moulding);
    // A moulded gilt frame: the outer bevel lit, the inner one shaded, beads along the middle.
    FillShape(c, 0, 0, s, s,
              [&](float x, float y) {
                  // Both distances are negative within the moulding only: outer inside the
                  // picture's rounded border, inner outside the opening. Their maximum is the
                  // overlap of the two, so the opening stays undrawn.
                  float outer = RoundRectDistance(x, y, 0.5f, 0.5f, s - 0.5f, s - 0.5f, 5);
                  float inner = -RoundRectDistance(x, y, inset, inset, s - inset, s - inset, 2);
                  return std::max(outer, inner);
              },
              [&](float x, float y) {
                  float d = std::min({x, y, s - x, s - y});  // 0 at the outside .. inset inside
                  float u = d / inset;
                  // The diagonal from the upper right to the lower left parts the frame, so the
                  // top and left sides count as lit and the bottom and right ones as shaded.
                  bool upperLeft = x + y < s;
                  // The tone swaps halfway across the moulding, which makes it read as a ridge: at
                  // the upper left 0.1 outside and 0.8 inside, at the lower right 0.75 and 0.2.
                  float t = u < 0.5f ? (upperLeft ? 0.1f : 0.75f) : (upperLeft ? 0.8f : 0.2f);
                  uint32_t col = Gilt(t + 0.15f * (FractalNoise(x, y, 3, 2, 21) - 0.5f));
                  // A darker line marks the ridge; it takes 12 percent of the moulding's width, or
                  // 1.2 pixels of 10.
                  if (std::abs(u - 0.5f) < 0.06f) col = ScaleColor(col, 0.7f);
                  return col;
              });
    // Beads at the corners.
    for (int k = 0; k < 4; ++k) {
        float cx = (k & 1) ? s - inset / 2 : inset / 2, cy = (k & 2) ? s - inset / 2 : inset / 2;
        FillEllipseAA(c, cx, cy, inset * 0.42f, inset * 0.42f, kGoldDark);
        FillEllipseAA(c, cx - 0.7f, cy - 0.7f, inset * 0.3f, inset * 0.3f, kGoldLight);
    }
    return c;
}

Canvas CheckBox(int size, bool checked) {
    Canvas c(size, size);
    const float s = float(size);
    // Ink, gilt and paper are laid over each other, each smaller than the last, so what remains
    // visible of the lower two forms the border.
    FillRoundRectAA(c, 1, 1, s - 1, s - 1, 4, kInk);
    FillShape(c, 2, 2, s - 2, s - 2, [&](float x, float y) { return RoundRectDistance(x, y, 2.5f, 2.5f, s - 2.5f, s - 2.5f, 3); },
              [&](float x, float y) { return Gilt((x + y) / (2 * s)); });
    FillShape(c, 5, 5, s - 5, s - 5, [&](float x, float y) { return RoundRectDistance(x, y, 6, 6, s - 6, s - 6, 2); },
              [&](float x, float y) { return ScaleColor(Paper(x * 4, y * 4, 31), 0.8f + 0.2f * (x + y) / (2 * s)); });
    if (checked) {
        // The tick is laid out on a grid of 32 units and scaled: at size 16 it runs from (4.5, 8)
        // through (7, 11) to (12, 4.5).
        const float k = s / 32;
        StrokeLineAA(c, 9 * k, 16 * k, 14 * k, 22 * k, 3.2f * k, 0xFF7A1010);
        StrokeLineAA(c, 14 * k, 22 * k, 24 * k, 9 * k, 3.2f * k, 0xFF7A1010);
    }
    return c;
}

Canvas Plaque(int w, int h, int32_t id) {
    static const uint32_t gems[8] = {0xFFC03838, 0xFF3A9A48, 0xFF3A62C8, 0xFFD8B030,
                                     0xFF9A48C0, 0xFF30A8A8, 0xFFD07030, 0xFF8090A8};
    Canvas c(w, h);
    const float W = float(w), H = float(h), r = std::min(W, H) * 0.18f;
    FillRoundRectAA(c, 0.5f, 0.5f, W - 0.5f, H - 0.5f, r, kInk);
    FillShape(c, 1.5f, 1.5f, W - 1.5f, H - 1.5f, [&](float x, float y) { return RoundRectDistance(x, y, 1.5f, 1.5f, W - 1.5f, H - 1.5f, r - 1); },
              [&](float x, float y) {
                  float edge = std::min({x, y, W - x, H - y});
                  float t = (x / W + y / H) / 2;
                  uint32_t bronze = MixColor(0xFFC89450, 0xFF5A3A1C, t);
                  // The outer 3 pixels form the bevel, brightened before the 45 degree line
                  // through the centre and darkened after it.
                  if (edge < 3) bronze = ScaleColor(bronze, x + y < (W + H) / 2 ? 1.3f : 0.7f);
                  return ScaleColor(bronze, 0.94f + 0.12f * FractalNoise(x, y, 4, 2, uint32_t(id)));
              });
    // The emblem: one of a few shapes with a gem colour, engraved (dark below, light above).
    const float cx = W / 2, cy = H / 2, er = std::min(W, H) * 0.28f;
    // The cast to unsigned keeps the index in range for negative IDs: -1 gives gem 7 and shape 3.
    // Colour and shape together repeat after 32 IDs; ID 13 gives gem 5 and shape 1. The bronze
    // grain is seeded with the whole ID, so it can still differ between plaques with equal
    // emblems.
    const uint32_t gem = gems[uint32_t(id) % 8];
    const int shape = int((uint32_t(id) / 8) % 4);
    auto emblem = [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        switch (shape) {
            case 0: return std::hypot(dx, dy) - er;
            case 1: return (std::abs(dx) + std::abs(dy)) * 0.75f - er;  // a diamond
            case 2: {  // a star of four points
                float ax = std::abs(dx), ay = std::abs(dy);
                // The minimum joins two diamonds, one narrow in x and one narrow in y, into a
                // star.
                return std::min(ax * 2.6f + ay, ay * 2.6f + ax) * 0.5f - er * 0.75f;
            }
            default: return std::max(std::abs(dx), std::abs(dy)) - er * 0.8f;
        }
    };
    // Reading the emblem at x - 0.8, y - 0.8 moves the shape right and down, and subtracting 1
    // grows it by about a pixel. It has to be drawn before the gem, which covers all but the dark
    // edge.
    FillShape(c, cx - er - 2, cy - er - 2, cx + er + 3, cy + er + 3, [&](float x, float y) { return emblem(x - 0.8f, y - 0.8f) - 1; }, 0xFF2A1808);
    FillShape(c, cx - er - 2, cy - er - 2, cx + er + 2, cy + er + 2, emblem, [&](float x, float y) {
        float d = std::hypot(x - (cx - er * 0.3f), y - (cy - er * 0.3f)) / (er * 1.6f);
        return MixColor(ScaleColor(gem, 1.5f), ScaleColor(gem, 0.55f), std::min(1.0f, d));
    });
    FillEllipseAA(c, cx - er * 0.35f, cy - er * 0.35f, er * 0.18f, er * 0.12f, 0xD0FFFFFF);
    return c;
}

Canvas BriefingBackground(int w, int h) {
    Canvas c(w, h);
    // Only the desk follows w and h. The painting and the sheet have fixed pixel places, the frame
    // ending at x = 774 and the sheet's shadow near y = 592, so the picture must be at least that
    // large to hold them.
    const float W = float(w), H = float(h);
    // A dark oak desk.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float fx = float(x), fy = float(y);
            float grain = std::sin(fy * 0.08f + 8 * FractalNoise(fx * 0.02f, fy * 0.3f, 12, 3, 41));
            // The joints between planks are 2 pixels high and 150 apart; the added 1000 puts the
            // first at y = 50, then 200, 350 and so on.
            float plank = std::fmod(fy + 1000, 150.0f) < 2 ? 0.5f : 1.0f;
            uint32_t wood = MixColor(0xFF3A2212, 0xFF5E3A1E, 0.5f + 0.35f * grain);
            // The light is centred slightly above and left of the middle, at 45 percent of both
            // sides, and falls with the square of the distance to about 0.54 in the lower right
            // corner.
            float vignette = 1.0f - 0.45f * std::pow(std::hypot(fx / W - 0.45f, fy / H - 0.45f) * 1.3f, 2.0f);
            c.At(x, y) = ScaleColor(wood, plank * vignette);
        }
    // A painting of the land in a gilt frame at the right.
    const int px = 530, py = 110, pw = 230, ph = 300;
    Canvas land = PaintLandscape(pw, ph, Scenery::Meadow, 44);
    FillRoundRectAA(c, float(px - 16), float(py - 16), float(px + pw + 16), float(py + ph + 16), 4, 0x80000000);
    FillShape(c, float(px - 14), float(py - 14), float(px + pw + 14), float(py + ph + 14),
              [&](float x, float y) { return RoundRectDistance(x, y, float(px - 14), float(py - 14), float(px + pw + 14), float(py + ph + 14), 3); },
              [&](float x, float y) {
                  float d = std::min({x - float(px - 14), y - float(py - 14), float(px + pw + 14) - x, float(py + ph + 14) - y}) / 14;
                  bool lit = (x - px) + (y - py) < float(pw + ph) / 2;
                  return Gilt(d < 0.5f ? (lit ? 0.15f : 0.75f) : (lit ? 0.7f : 0.25f));
              });
    // The frame was filled as a solid rectangle, so the painting has to be drawn after it.
    c.Draw(land, px, py);
    // The sheet of parchment under the text, lying a little askew, with a soft shadow.
    const float l = 110, t = 24, r = 522, b = 578;
    // Moving each corner by a few pixels on its own is what sets the sheet askew; the shadow is
    // made from the same corners and keeps the tilt.
    std::vector<PointF> sheet = {{l, t + 4}, {r, t}, {r + 4, b - 2}, {l + 2, b + 2}};
    std::vector<PointF> shadow;
    for (PointF p : sheet) shadow.push_back({p.x + 7, p.y + 8});
    FillShape(c, l, t, r + 14, b + 14, [&](float x, float y) { return PolygonDistance(x, y, shadow) - 4; }, 0x60000000);
    FillShape(c, l - 1, t - 1, r + 5, b + 3, [&](float x, float y) { return PolygonDistance(x, y, sheet); },
              [&](float x, float y) {
                  // The distance is turned positive inwards and roughened by noise, so 0.75 adds 2
                  // pixels; the browning below then ends unevenly.
                  float edge = -PolygonDistance(x, y, sheet) + (FractalNoise(x, y, 16, 3, 45) - 0.5f) * 8;
                  uint32_t p = Paper(x, y, 46);
                  return MixColor(p, 0xFF8A6234, (1 - Smoothstep(0, 22, edge)) * 0.5f);
              });
    DitherFor565(c);
    return c;
}

Canvas Ornament(int w, int h) {
    // A dark wooden bar with gilt caps and curls, and a faceted ruby in the middle.
    Model m;
    const float W = float(w), H = float(h);
    // The bar stops short of the sides to leave room for caps and curls. W must exceed 0.9 H, or
    // half turns negative; a 200 x 40 picture gives r = 8 and half = 82.
    const float r = H * 0.2f, half = W / 2 - H * 0.45f;
    SurfaceColor wood = [](const Vec3& p, const Vec3&) {
        float grain = std::sin(p.x * 0.4f + 3 * ValueNoise(p.x * 0.05f, p.z * 0.4f, 51));
        return MixColor(0xFF4A2612, 0xFF7A4424, 0.5f + 0.4f * grain);
    };
    m.Cone({-half, 0, 0}, {half, 0, 0}, r, r, Material{0xFF6A3A1C, 0.4f, false, wood});
    for (float s : {-1.0f, 1.0f}) {
        m.NewPart();
        m.Cone({s * half, 0, 0}, {s * (half + H * 0.08f), 0, 0}, r * 1.35f, r * 1.35f, Material{kGold, 0.9f, false, {}});
        // The curl: a ring of gilt standing across the bar's end.
        const float cr = H * 0.28f;
        for (int i = 0; i < 12; ++i) {
            // Twelve capsules of 30 degrees each make the ring; every one starts where the
            // previous one ends, and their round ends close the joints.
            float a0 = float(i) * 2 * kPi / 12, a1 = float(i + 1) * 2 * kPi / 12;
            Vec3 c0{s * (W / 2 - cr - 2), 0, 0};
            m.Capsule(c0 + Vec3{std::cos(a0) * cr, 0, std::sin(a0) * cr}, c0 + Vec3{std::cos(a1) * cr, 0, std::sin(a1) * cr},
                      H * 0.07f, Material{kGold, 1.0f, false, {}});
        }
        m.Sphere({s * (W / 2 - H * 0.28f - 2), 0, 0}, H * 0.11f, Material{0xFFB02030, 0.9f, false, {}});
    }
    m.NewPart();
    m.Ellipsoid({0, 0, 0}, {H * 0.36f, H * 0.2f, H * 0.44f}, Material{kGold, 1.0f, false, {}});
    // Shifted along y, the red stone reaches H * 0.26 where its gold setting ends at H * 0.2, so
    // it stands out from it.
    m.Ellipsoid({0, H * 0.12f, 0}, {H * 0.22f, H * 0.14f, H * 0.3f}, Material{0xFFC0182C, 1.0f, false, {}});
    View v;
    v.width = w, v.height = h;
    v.hotX = W / 2, v.hotY = H / 2;
    v.a = 0.0f, v.b = 1.0f;
    v.samples = 3;
    v.shadow = false;
    Canvas c = Render(m, v);
    // The band stays opaque across its width: between the bar and the curls a thin gilt rail.
    for (int x = int(H * 0.2f); x < w - int(H * 0.2f); ++x)
        for (int y = int(H / 2 - 1); y <= int(H / 2 + 1); ++y)
            if (Alpha(c.Get(x, y)) < 128) c.At(x, y) = Gilt(float(y - int(H / 2 - 1)) / 3);
    return c;
}

Canvas TooltipTexture(int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float n = FractalNoise(float(x), float(y), 20, 3, 61);
            // Whole pixel positions are used here, hence the W - 1 and H - 1: the outermost row or
            // column on each side gets 0 and the next one 1, which the border tests below rely on.
            float edge = std::min({float(x), float(y), W - 1 - float(x), H - 1 - float(y)});
            uint32_t col = ScaleColor(0xFF2E1E10, 0.85f + 0.3f * n);
            // The body lets a little of the background through (232 of 255); the two border
            // pixels, dark outside and gold inside, are opaque.
            int alpha = 0xE8;
            if (edge < 1) col = kGoldDark, alpha = 0xFF;
            else if (edge < 2) col = kGold, alpha = 0xFF;
            c.At(x, y) = WithAlpha(col, alpha);
        }
    return c;
}

Canvas BookTab(int w, int h, int which) {
    static const uint32_t cloths[8] = {0xFFA8281E, 0xFF6A2A9A, 0xFF2E7A34, 0xFF2A4A9A,
                                       0xFF7A5A2A, 0xFF9A6A18, 0xFF5A3A7A, 0xFF2A6A7A};
    // Only the cloth is clamped. The emblem's switch gets which as it is, so a number outside 0..7
    // takes the first or last cloth together with the star.
    const uint32_t cloth = cloths[std::clamp(which, 0, 7)];
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    // A ribbon with a notched end, lit from the left, with a gilt emblem low on it.
    std::vector<PointF> ribbon = {{1, 0}, {W - 1, 0}, {W - 1, H - 1}, {W / 2, H - 8}, {1, H - 1}};
    FillPolygonAA(c, ribbon, kInk);
    // The face lies 1.5 pixels inside the ink at the sides but starts at the same top edge, so no
    // outline is drawn where the tab hangs.
    std::vector<PointF> face = {{2.5f, 0}, {W - 2.5f, 0}, {W - 2.5f, H - 3.5f}, {W / 2, H - 10}, {2.5f, H - 3.5f}};
    FillShape(c, 0, 0, W, H, [&](float x, float y) { return PolygonDistance(x, y, face); }, [&](float x, float y) {
        float across = x / W;
        float weave = std::sin(y * 1.6f) * 0.03f;
        return ScaleColor(cloth, 1.25f - 0.5f * across + weave);
    });
    StrokeLineAA(c, 5, 0, 5, H - 6, 0.8f, ScaleColor(cloth, 1.5f));
    const float ex = W / 2, ey = H - 20, r = std::min(W, H) * 0.26f;
    // Emblems are put together from distances: a minimum joins two shapes, a maximum keeps their
    // overlap, and subtracting a number from a segment's distance gives it thickness.
    auto emblem = [&](float x, float y) {
        float dx = x - ex, dy = y - ey;
        switch (which) {
            // An ellipse joined with a triangle that points up makes a drop.
            case 0: return std::min(EllipseDistance(x, y, ex, ey + r * 0.3f, r * 0.6f, r * 0.55f),
                                    PolygonDistance(x, y, {{ex - r * 0.6f, ey + r * 0.2f}, {ex - r * 0.1f, ey - r}, {ex + r * 0.6f, ey + r * 0.2f}}));
            // The overlap of two ellipses, shifted up and down by 0.45 r, is a lens 0.9 r high at
            // its middle.
            case 1: return std::max(EllipseDistance(x, y, ex, ey - r * 0.45f, r, r * 0.9f), EllipseDistance(x, y, ex, ey + r * 0.45f, r, r * 0.9f));
            case 2: return std::min(EllipseDistance(x, y, ex, ey, r * 0.45f, r), SegmentDistance(x, y, ex, ey, ex, ey + r * 1.2f) - 0.7f);
            case 4: return SegmentDistance(x, y, ex - r * 0.7f, ey + r * 0.8f, ex + r * 0.7f, ey - r * 0.9f) - r * 0.22f;
            // An upright pole with a triangle at its upper end makes a pennant.
            case 5: return std::min(SegmentDistance(x, y, ex - r * 0.6f, ey - r, ex - r * 0.6f, ey + r) - 0.8f,
                                    PolygonDistance(x, y, {{ex - r * 0.6f, ey - r}, {ex + r * 0.8f, ey - r * 0.55f}, {ex - r * 0.6f, ey - r * 0.1f}}));
            case 6: return RoundRectDistance(x, y, ex - r * 0.8f, ey - r * 0.7f, ex + r * 0.8f, ey + r * 0.7f, r * 0.35f);
            case 7: return std::min(EllipseDistance(x, y, ex, ey - r * 0.1f, r, r * 0.75f),
                                    PolygonDistance(x, y, {{ex - r * 0.5f, ey + r * 0.3f}, {ex - r * 0.1f, ey + r * 0.5f}, {ex - r * 0.8f, ey + r}}));
            default: {  // a star
                float ax = std::abs(dx), ay = std::abs(dy);
                return std::min(ax * 2.6f + ay, ay * 2.6f + ax) * 0.5f - r * 0.8f;
            }
        }
    };
    // The same emblem grown by a pixel goes down first in ink, so the gilt one drawn over it keeps
    // a dark outline against the cloth.
    FillShape(c, ex - r - 3, ey - r - 3, ex + r + 3, ey + r + 3, [&](float x, float y) { return emblem(x, y) - 1.0f; }, kInk);
    FillShape(c, ex - r - 3, ey - r - 3, ex + r + 3, ey + r + 3, emblem,
              [&](float x, float y) { return Gilt(((x - ex) + (y - ey)) / (4 * r) + 0.45f); });
    return c;
}

Canvas IconFrame(int size) {
    Canvas c(size, size);
    const float s = float(size);
    FillShape(c, 0, 0, s, s,
              [&](float x, float y) {
                  // As in PortraitFrame, the maximum of the outer distance and the negated inner
                  // one leaves a ring, here 2 pixels wide. The middle stays undrawn, so a 32 pixel
                  // icon needs a size of 36.
                  return std::max(RoundRectDistance(x, y, 0.5f, 0.5f, s - 0.5f, s - 0.5f, 3),
                                  -RoundRectDistance(x, y, 2.5f, 2.5f, s - 2.5f, s - 2.5f, 1));
              },
              [&](float x, float y) { return Gilt((x + y) / (2 * s)); });
    return c;
}

}  // namespace MkData
