#include "fight_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"
#include "raster.h"
#include "sample_pictures.h"
#include "sprite_frames.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kGoldLight = 0xFFF6DC84, kGold = 0xFFD0A040, kGoldDark = 0xFF6E4A14;
constexpr uint32_t kSteelLight = 0xFFF2F4F8, kSteelDark = 0xFF5A6474;

// The sample table puts these pictures at these positions of the interface table (the game reads
// the same numbers, screens/fight_dialog.h).
constexpr int kArrow = 1088, kSpellBeam = 1089, kSelfSpell = 1090;
// The marker is entry 54 of the window-picture table, which holds ID = entry + 1 in the sample.
constexpr int32_t kMarkerID = 55;
constexpr int kButtons[3][2] = {{1106, 1107}, {1108, 1109}, {1136, 1137}};

// Blended sprites are stored premultiplied: the device then darkens under their shadows and
// glows over the ground without washing it out.
std::unique_ptr<Gfx::TSprite> Blended(int32_t id, std::vector<Canvas> frames, int hotX, int hotY) {
    auto sprite = MakeSprite(id, MultipliedByAlpha(std::move(frames)), hotX, hotY, true, Gfx::encRaw);
    sprite->FormatWord = uint16_t(Gfx::blendPremultiplied << 8 | 32);
    return sprite;
}

uint32_t Lerp(uint32_t a, uint32_t b, float t) { return MixColor(a, b, std::clamp(t, 0.0f, 1.0f)); }

// A shape lit from the upper left: a dark outline, then its body shaded from light to dark.
template <typename Distance>
void Lit(Canvas& c, float l, float t, float r, float b, Distance d, uint32_t light, uint32_t dark, float outline = 1.2f) {
    FillShape(c, l - 2, t - 2, r + 2, b + 2, [&](float x, float y) { return d(x, y) - outline; }, kInk);
    FillShape(c, l - 2, t - 2, r + 2, b + 2, d, [&](float x, float y) {
        return Lerp(light, dark, ((x - l) / std::max(1.0f, r - l) + (y - t) / std::max(1.0f, b - t)) * 0.5f);
    });
}

// The order arrow, pointing up, stretched by the screen from the unit's feet (bottom) to its
// target's (top): a red lacquered shaft and a steel head; frames run a bright glint up the shaft.
std::vector<Canvas> OrderArrow(int w, int h, int frames) {
    std::vector<Canvas> out;
    const float W = float(w), H = float(h), cx = W / 2, neck = H * 0.13f;
    const std::vector<PointF> head = {{cx, 1.5f}, {W - 3.0f, neck}, {cx + 2.5f, neck - 3}, {cx - 2.5f, neck - 3},
                                      {3.0f, neck}};
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        // A soft ground shadow right of the arrow.
        FillShape(c, 0, 0, W, H, [&](float x, float y) { return SegmentDistance(x, y, cx + 2, neck, cx + 2, H - 3) - 2.6f; },
                  0x50000000);
        Lit(c, cx - 3, neck - 4, cx + 3, H - 2,
            [&](float x, float y) { return SegmentDistance(x, y, cx, neck - 4, cx, H - 4) - 2.0f; }, 0xFFF06A50, 0xFF7A1408);
        Lit(c, 2, 1, W - 2, neck + 2, [&](float x, float y) { return PolygonDistance(x, y, head); }, kSteelLight, kSteelDark);
        // Fletching at the foot.
        for (float side : {-1.0f, 1.0f})
            for (float k : {0.0f, 6.0f})
                Lit(c, cx - 8, H - 20 - k, cx + 8, H - 1 - k,
                    [&](float x, float y) { return SegmentDistance(x, y, cx, H - 16 - k, cx + side * 6, H - 5 - k) - 1.3f; },
                    kGoldLight, kGoldDark, 0.9f);
        const float glint = H * (0.85f - 0.7f * float(f) / float(std::max(1, frames - 1)));
        FillShape(c, 0, 0, W, H, [&](float x, float y) { return EllipseDistance(x, y, cx - 0.5f, glint, 1.4f, 7.0f); },
                  0xC0FFFFFF);
        out.push_back(c);
    }
    return out;
}

// The spell beam: a ribbon of blue light with a brighter core, pointing up like the arrow, with
// sparks that climb from frame to frame.
std::vector<Canvas> SpellBeam(int w, int h, int frames) {
    std::vector<Canvas> out;
    const float W = float(w), H = float(h), cx = W / 2;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        const float phase = float(f) / float(frames);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fy = float(y) + 0.5f, fx = float(x) + 0.5f;
                // The ribbon sways a little along its length; its ends fade out.
                const float centre = cx + 2.0f * std::sin((fy / H + phase) * 2 * kPi);
                const float d = std::abs(fx - centre) / (W * 0.5f);
                const float ends = std::min(1.0f, std::min(fy, H - fy) / 6.0f);
                const float n = FractalNoise(fx, fy + phase * H, 6, 2, 71);
                const float glow = std::clamp(1.0f - d, 0.0f, 1.0f);
                const float core = std::clamp(1.0f - d * 3.5f, 0.0f, 1.0f);
                const int alpha = int(255 * ends * std::min(1.0f, glow * glow * (0.7f + 0.5f * n) + core));
                if (alpha <= 0) continue;
                c.At(x, y) = WithAlpha(Lerp(0xFF3A6AF0, 0xFFF0F8FF, core + 0.3f * n), alpha);
            }
        for (int i = 0; i < 4; ++i) {
            const float y = std::fmod(H * (float(i) / 4 + 1.0f - phase), H);
            const float x = cx + 4.0f * std::sin(float(i) * 2.3f);
            FillEllipseAA(c, x, y, 1.6f, 1.6f, 0xF0FFFFFF);
            FillEllipseAA(c, x, y, 3.2f, 3.2f, 0x5090C0FF);
        }
        out.push_back(c);
    }
    return out;
}

// The ring under a unit that casts on itself: a circle of violet runes that turns from frame to
// frame, drawn flattened onto the ground by the screen.
std::vector<Canvas> SelfSpellRing(int size, int frames) {
    std::vector<Canvas> out;
    const float s = float(size), c0 = s / 2, r = s * 0.42f;
    for (int f = 0; f < frames; ++f) {
        Canvas c(size, size);
        FillShape(c, 0, 0, s, s, [&](float x, float y) { return std::abs(EllipseDistance(x, y, c0, c0, r, r)) - 4.5f; },
                  0x40B070FF);
        FillShape(c, 0, 0, s, s, [&](float x, float y) { return std::abs(EllipseDistance(x, y, c0, c0, r, r)) - 1.6f; },
                  [&](float x, float y) { return Lerp(0xFFF0D8FF, 0xFF8040D0, (x + y) / (2 * s)); });
        FillShape(c, 0, 0, s, s,
                  [&](float x, float y) { return std::abs(EllipseDistance(x, y, c0, c0, r - 8, r - 8)) - 0.9f; },
                  0xC0C890FF);
        // Eight runes between the two circles, turning a sixteenth of a turn per frame.
        for (int i = 0; i < 8; ++i) {
            const float a = (float(i) + float(f) / float(frames)) * 2 * kPi / 8;
            const float rx = c0 + std::cos(a) * (r - 4), ry = c0 + std::sin(a) * (r - 4);
            const float ux = std::cos(a + kPi / 2) * 2.5f, uy = std::sin(a + kPi / 2) * 2.5f;
            StrokeLineAA(c, rx - ux, ry - uy, rx + ux, ry + uy, 1.3f, 0xFFFFF0FF);
            StrokeLineAA(c, rx, ry, rx + std::cos(a) * 2.5f, ry + std::sin(a) * 2.5f, 1.1f, 0xFFFFF0FF);
        }
        FillEllipseAA(c, c0, c0, r * 0.35f, r * 0.35f, WithAlpha(0xFFB080FF, 40 + 25 * (f % 2)));
        out.push_back(c);
    }
    return out;
}

// Two crossed swords over a puff of dust, with a spark where the blades meet: a fight going on
// where nobody here takes part. The frames swing the blades and flash the spark.
std::vector<Canvas> FightMarker(int size, int frames) {
    std::vector<Canvas> out;
    const float s = float(size), cx = s / 2, cy = s / 2;
    for (int f = 0; f < frames; ++f) {
        Canvas c(size, size);
        const float t = float(f) / float(frames);
        const float swing = 0.22f * std::sin(t * 2 * kPi);
        // Dust on the ground.
        FillShape(c, 0, 0, s, s, [&](float x, float y) { return EllipseDistance(x, y, cx, s * 0.8f, s * 0.42f, s * 0.14f); },
                  [&](float x, float y) {
                      const float n = FractalNoise(x + t * 9, y, 5, 2, 33);
                      return WithAlpha(0xFFB89A70, int(150 * n));
                  });
        for (int side = -1; side <= 1; side += 2) {
            const float a = -kPi / 2 + float(side) * (0.7f + swing);
            const float ux = std::cos(a), uy = std::sin(a);
            const float bx = cx - ux * s * 0.3f, by = cy + s * 0.1f - uy * s * 0.3f;  // the hilt end
            const float tx = cx + ux * s * 0.34f, ty = cy + s * 0.1f + uy * s * 0.34f;  // the point
            Lit(c, std::min(bx, tx) - 3, std::min(by, ty) - 3, std::max(bx, tx) + 3, std::max(by, ty) + 3,
                [&](float x, float y) { return SegmentDistance(x, y, bx + ux * 5, by + uy * 5, tx, ty) - 1.7f; },
                kSteelLight, kSteelDark, 1.1f);
            const float gx = bx + ux * 6, gy = by + uy * 6, px = -uy * 5, py = ux * 5;
            Lit(c, gx - 6, gy - 6, gx + 6, gy + 6,
                [&](float x, float y) { return SegmentDistance(x, y, gx - px, gy - py, gx + px, gy + py) - 1.5f; },
                kGoldLight, kGoldDark, 1.0f);
            Lit(c, bx - 4, by - 4, bx + 4, by + 4,
                [&](float x, float y) { return SegmentDistance(x, y, bx, by, gx, gy) - 1.4f; }, 0xFF9A5A30, 0xFF4A2410,
                1.0f);
        }
        const float flash = 0.5f + 0.5f * std::cos(t * 2 * kPi);
        const float sy = cy - s * 0.05f;
        for (int i = 0; i < 4; ++i) {
            const float a = float(i) * kPi / 4;
            const float l = s * (0.06f + 0.1f * flash);
            StrokeLineAA(c, cx - std::cos(a) * l, sy - std::sin(a) * l, cx + std::cos(a) * l, sy + std::sin(a) * l, 1.2f,
                         WithAlpha(0xFFFFF4B0, int(120 + 135 * flash)));
        }
        FillEllipseAA(c, cx, sy, 2.0f + 2 * flash, 2.0f + 2 * flash, WithAlpha(0xFFFFFFE0, int(160 + 95 * flash)));
        out.push_back(c);
    }
    return out;
}

// A round bronze button with its emblem: 0 automatic orders (a cogwheel with a star: the
// commanders decide), 1 leave the fight (a white flag), 2 confirm the orders (crossed swords).
// Highlighted, the rim glows gold and the emblem brightens.
Canvas FightButton(int kind, bool highlight, int size) {
    Canvas c(size, size);
    const float s = float(size), cx = s / 2, cy = s / 2, r = s * 0.43f;
    FillEllipseAA(c, cx + 1.5f, cy + 2, r, r, 0x80000000);
    if (highlight)
        // A warm glow round the rim.
        FillShape(c, 0, 0, s, s, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, s * 0.5f - 0.5f, s * 0.5f - 0.5f); },
                  [&](float x, float y) {
                      const float d = (std::hypot(x - cx, y - cy) - r) / (s * 0.5f - r);
                      return WithAlpha(0xFFFFE070, int(200 * std::clamp(1.0f - d, 0.0f, 1.0f)));
                  });
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, r + 1.2f, r + 1.2f); }, kInk);
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, r, r); },
              [&](float x, float y) {
                  const float n = FractalNoise(x, y, 6, 3, 55 + uint32_t(kind));
                  const float d = std::hypot(x - cx + r * 0.35f, y - cy + r * 0.35f) / (r * 1.7f);
                  return ScaleColor(Lerp(0xFF7A5A3A, 0xFF2E2014, d), (highlight ? 1.2f : 0.9f) + 0.2f * n);
              });
    const uint32_t rimLight = highlight ? 0xFFFFF2B0 : kGoldLight, rim = highlight ? 0xFFF0C860 : kGold;
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return std::abs(EllipseDistance(x, y, cx, cy, r - 1.5f, r - 1.5f)) - 1.8f; },
              [&](float x, float y) { return Lerp(rimLight, highlight ? kGold : kGoldDark, (x + y) / (2 * s)); });
    StrokeEllipseAA(c, cx, cy, r - 5, r - 5, 1.0f, ScaleColor(rim, 0.55f));
    const float e = highlight ? 1.2f : 1.0f;
    if (kind == 0) {
        // A cogwheel of eight teeth with a star at its hub.
        auto cog = [&](float x, float y) {
            const float a = std::atan2(y - cy, x - cx), d = std::hypot(x - cx, y - cy);
            const float teeth = std::cos(a * 8) > 0.2f ? s * 0.27f : s * 0.21f;
            return std::max(d - teeth, s * 0.09f - d);
        };
        Lit(c, cx - s * 0.3f, cy - s * 0.3f, cx + s * 0.3f, cy + s * 0.3f, cog, ScaleColor(kSteelLight, e),
            ScaleColor(kSteelDark, e));
        std::vector<PointF> star;
        for (int i = 0; i < 10; ++i) {
            const float a = -kPi / 2 + float(i) * kPi / 5, l = i % 2 ? s * 0.05f : s * 0.12f;
            star.push_back({cx + std::cos(a) * l, cy + std::sin(a) * l});
        }
        Lit(c, cx - s * 0.13f, cy - s * 0.13f, cx + s * 0.13f, cy + s * 0.13f,
            [&](float x, float y) { return PolygonDistance(x, y, star); }, ScaleColor(kGoldLight, e), kGoldDark, 0.8f);
    } else if (kind == 1) {
        // A white flag on a staff, its cloth waving.
        const float px = cx - s * 0.16f;
        Lit(c, px - 2, cy - s * 0.3f, px + 2, cy + s * 0.32f,
            [&](float x, float y) { return SegmentDistance(x, y, px, cy - s * 0.28f, px, cy + s * 0.3f) - 1.4f; },
            0xFFB07A48, 0xFF4A2A12, 1.0f);
        FillEllipseAA(c, px, cy - s * 0.29f, 2.2f, 2.2f, kGold);
        auto cloth = [&](float x, float y) {
            const float u = (x - px) / (s * 0.4f);
            const float wave = std::sin(u * 2 * kPi) * s * 0.035f;
            const float top = cy - s * 0.26f + wave, bottom = cy + s * 0.02f + wave;
            return std::max({px + 1 - x, x - (px + s * 0.4f), top - y, y - bottom});
        };
        Lit(c, px, cy - s * 0.3f, px + s * 0.42f, cy + s * 0.06f, cloth, ScaleColor(0xFFFFFFFF, 1.0f),
            ScaleColor(0xFFA8A8B8, e), 1.0f);
    } else {
        // Two crossed swords, points up.
        for (int side = -1; side <= 1; side += 2) {
            const float bx = cx - float(side) * s * 0.22f, by = cy + s * 0.22f;
            const float tx = cx + float(side) * s * 0.22f, ty = cy - s * 0.24f;
            Lit(c, std::min(bx, tx) - 3, ty - 3, std::max(bx, tx) + 3, by + 3,
                [&](float x, float y) { return SegmentDistance(x, y, bx, by, tx, ty) - 2.0f; }, ScaleColor(kSteelLight, e),
                ScaleColor(kSteelDark, e), 1.1f);
            const float gx = bx + (tx - bx) * 0.18f, gy = by + (ty - by) * 0.18f;
            Lit(c, gx - 6, gy - 6, gx + 6, gy + 6,
                [&](float x, float y) { return SegmentDistance(x, y, gx - 4.5f, gy - float(side) * 4.5f, gx + 4.5f, gy + float(side) * 4.5f) - 1.6f; },
                ScaleColor(kGoldLight, e), kGoldDark, 1.0f);
        }
    }
    return c;
}

}  // namespace

std::unique_ptr<Gfx::TSprite> FightInterfaceSprite(int32_t id, int position) {
    if (position == kArrow) return Blended(id, OrderArrow(24, 160, 4), 12, 80);
    if (position == kSpellBeam) return Blended(id, SpellBeam(24, 160, 4), 12, 80);
    if (position == kSelfSpell) return Blended(id, SelfSpellRing(72, 8), 36, 36);
    for (int b = 0; b < 3; ++b)
        for (int look = 0; look < 2; ++look)
            if (position == kButtons[b][look])
                return MakeSprite(id, {FightButton(b, look == 1, 56)}, 0, 0, false, Gfx::encWordRun);
    return nullptr;
}

std::unique_ptr<Gfx::TSprite> FightWindowPicture(int32_t id) {
    if (id == kMarkerID) return Blended(id, FightMarker(48, 8), 24, 24);
    return nullptr;
}

}  // namespace MkData
