#include "panel_art.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "raster.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kGoldLight = 0xFFF6DC84, kGold = 0xFFD0A040, kGoldDark = 0xFF6E4A14;

// Gilt lit from the upper left over a span of the given size.
uint32_t GiltAt(float x, float y, float size) {
    float t = std::clamp((x + y) / (2 * size), 0.0f, 1.0f);
    return t < 0.5f ? MixColor(kGoldLight, kGold, t * 2) : MixColor(kGold, kGoldDark, (t - 0.5f) * 2);
}

// Dark carved wood with its grain running along x, lit from the upper left.
uint32_t Wood(float x, float y, float w, float h, uint32_t seed) {
    float grain = FractalNoise(x * 0.25f, y * 2.2f, 10, 3, seed);
    float light = 1.1f - (x + y) / (w + h) * 0.45f;
    return ScaleColor(MixColor(0xFF4A2C16, 0xFF6E4424, grain), light);
}

// A sunken well: shaded upper-left lip, lit lower-right lip, then its face.
void Sunken(Canvas& c, float l, float t, float r, float b, uint32_t face) {
    FillShape(c, l - 3, t - 3, r + 3, b + 3, [&](float x, float y) { return RoundRectDistance(x, y, l - 2, t - 2, r + 2, b + 2, 2); },
              [&](float x, float y) { return (x - l) + (y - t) < (r - l + b - t) / 2 ? 0xFF22140A : 0xFFB08A50; });
    FillRoundRectAA(c, l, t, r, b, 1.5f, face);
}

// A gilt rim one and a bit pixels wide along a rounded rectangle.
void GiltRim(Canvas& c, float l, float t, float r, float b, float radius, float size) {
    FillShape(c, l - 2, t - 2, r + 2, b + 2, [&](float x, float y) { return std::abs(RoundRectDistance(x, y, l, t, r, b, radius)) - 1.1f; },
              [&](float x, float y) { return GiltAt(x - l, y - t, size); });
}

uint32_t Grey(uint32_t c, float dim) {
    const int v = (Red(c) * 30 + Green(c) * 59 + Blue(c) * 11) / 100;
    return ScaleColor(Rgb(v, v, v, Alpha(c)), dim);
}

}  // namespace

Canvas PathArrow(int kind, int size) {
    static const uint32_t fills[3] = {0xFF58C850, 0xFFE8B030, 0xFFD83A30};
    Canvas c(size, size);
    const float s = float(size), cx = s / 2;
    const std::vector<PointF> arrow = {{cx, s * 0.14f},        {s * 0.78f, s * 0.5f},  {s * 0.6f, s * 0.5f},
                                       {s * 0.6f, s * 0.84f},  {s * 0.4f, s * 0.84f},  {s * 0.4f, s * 0.5f},
                                       {s * 0.22f, s * 0.5f}};
    // A soft shadow, the dark outline, then the fill lit from the upper left with a bright ridge.
    std::vector<PointF> shadow = arrow;
    for (PointF& p : shadow) p.x += 1.5f, p.y += 1.5f;
    FillPolygonAA(c, shadow, 0x70000000);
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return PolygonDistance(x, y, arrow) - 1.3f; }, kInk);
    const uint32_t fill = fills[std::clamp(kind, 0, 2)];
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return PolygonDistance(x, y, arrow); },
              [&](float x, float y) {
                  float t = (x - s * 0.2f) / (s * 0.6f) * 0.5f + (y - s * 0.14f) / (s * 0.7f) * 0.5f;
                  return MixColor(ScaleColor(fill, 1.35f), ScaleColor(fill, 0.6f), std::clamp(t, 0.0f, 1.0f));
              });
    StrokeLineAA(c, cx - 0.5f, s * 0.24f, cx - 0.5f, s * 0.78f, 1.2f, 0x90FFFFFF);
    return c;
}

Canvas CommandPadBackground(int size) {
    Canvas c(size, size);
    const float s = float(size);
    // The square corner of the screen holds a carved wooden plate; on it a round gilt-rimmed
    // medallion whose sockets sit under the seven buttons.
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return RoundRectDistance(x, y, 0, 0, s, s, 8); },
              [&](float x, float y) { return Wood(x, y, s, s, 91); });
    GiltRim(c, 2.5f, 2.5f, s - 2.5f, s - 2.5f, 7, s);
    const float cx = s / 2 + 0.5f, cy = s / 2 + 0.5f, r = s * 0.46f;
    FillEllipseAA(c, cx + 2, cy + 2, r, r, 0x80000000);
    FillShape(c, cx - r, cy - r, cx + r, cy + r, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, r, r); },
              [&](float x, float y) {
                  float n = FractalNoise(x, y, 7, 3, 92);
                  float d = std::hypot(x - cx + r * 0.3f, y - cy + r * 0.3f) / (r * 1.6f);
                  return ScaleColor(MixColor(0xFF7A5A34, 0xFF3A2614, std::min(1.0f, d)), 0.9f + 0.2f * n);
              });
    StrokeEllipseAA(c, cx, cy, r - 0.5f, r - 0.5f, 2.2f, kGold);
    StrokeEllipseAA(c, cx, cy, r - 3.5f, r - 3.5f, 1.0f, kGoldDark);
    // Sockets at the buttons' centres (their 40 x 40 squares in the pad).
    static const int centres[7][2] = {{26, 46}, {73, 19}, {119, 44}, {119, 96}, {25, 99}, {73, 124}, {73, 71}};
    for (const auto& p : centres) {
        const float x = float(p[0]), y = float(std::min(p[1], size - 21));
        FillEllipseAA(c, x + 1, y + 1, 19, 19, 0x90000000);
        FillShape(c, x - 19, y - 19, x + 19, y + 19, [&](float px, float py) { return EllipseDistance(px, py, x, y, 18, 18); },
                  [&](float px, float py) { return (px - x) + (py - y) < 0 ? 0xFF1E1208 : 0xFF9A7040; });
        FillEllipseAA(c, x, y, 16, 16, 0xFF2A1A0E);
        StrokeEllipseAA(c, x, y, 17.5f, 17.5f, 1.2f, kGold);
    }
    return c;
}

Canvas CommandPadIcon(int button, bool enabled, int size) {
    Canvas c(size, size);
    const float s = float(size), cx = s / 2, cy = s / 2;
    // A domed bronze button face.
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return EllipseDistance(x, y, cx, cy, cx - 0.5f, cy - 0.5f); },
              [&](float x, float y) {
                  float d = std::hypot(x - cx * 0.7f, y - cy * 0.7f) / s;
                  return MixColor(0xFFD8A860, 0xFF5A3414, std::clamp(d * 1.4f, 0.0f, 1.0f));
              });
    StrokeEllipseAA(c, cx, cy, cx - 1, cy - 1, 1.2f, kInk);
    const uint32_t ink = 0xFF2A1608, light = 0xFFFFF0C0, accent = 0xFFC03028;
    const float u = s / 32;
    auto line = [&](float x0, float y0, float x1, float y1, float w, uint32_t col) {
        StrokeLineAA(c, x0 * u, y0 * u, x1 * u, y1 * u, w * u, col);
    };
    auto poly = [&](std::vector<PointF> p, uint32_t col) {
        for (PointF& q : p) q.x *= u, q.y *= u;
        FillPolygonAA(c, p, col);
    };
    switch (button) {
        case 0:  // end turn: an hourglass
            poly({{10, 7}, {22, 7}, {16, 16}}, ink);
            poly({{16, 16}, {22, 25}, {10, 25}}, ink);
            poly({{12, 9}, {20, 9}, {16, 14}}, light);
            poly({{16, 19}, {20, 23.5f}, {12, 23.5f}}, 0xFFE8C878);
            line(9, 6.5f, 23, 6.5f, 2, ink);
            line(9, 25.5f, 23, 25.5f, 2, ink);
            break;
        case 1:  // next group: a banner with an arrow
        case 2:  // next group with points: the same with a lightning mark
            line(9, 7, 9, 26, 2, ink);
            poly({{9.5f, 7}, {23, 9.5f}, {9.5f, 15}}, button == 1 ? 0xFF3A62C8 : 0xFF3A9A48);
            poly({{14, 18}, {22, 18}, {22, 15}, {27, 20.5f}, {22, 26}, {22, 23}, {14, 23}}, ink);
            poly({{15, 19}, {23, 19}, {23, 17.5f}, {25.5f, 20.5f}, {23, 23.5f}, {23, 22}, {15, 22}}, light);
            if (button == 2) poly({{17, 8}, {13, 14}, {16, 14}, {14, 19}, {19, 12}, {16, 12}}, 0xFFF0D040);
            break;
        case 3:  // camp: a tent
            poly({{16, 6}, {27, 25}, {5, 25}}, ink);
            poly({{16, 8.5f}, {25, 24}, {7, 24}}, 0xFFD8C090);
            poly({{16, 8.5f}, {25, 24}, {16, 24}}, 0xFFA88858);
            poly({{16, 14}, {19.5f, 24}, {12.5f, 24}}, ink);
            line(16, 4, 16, 8, 1.5f, ink);
            poly({{16, 4}, {21, 5.5f}, {16, 7}}, accent);
            break;
        case 4:  // bestiary: a beast's head with horns
            FillEllipseAA(c, cx, cy + 2 * u, 8.5f * u, 8 * u, ink);
            FillEllipseAA(c, cx, cy + 2 * u, 7 * u, 6.5f * u, 0xFF8A6A48);
            poly({{9, 13}, {5, 4}, {12, 10}}, 0xFFE8DCC0);
            poly({{23, 13}, {27, 4}, {20, 10}}, 0xFFE8DCC0);
            FillEllipseAA(c, cx - 3 * u, cy, 1.6f * u, 1.6f * u, 0xFFF0C020);
            FillEllipseAA(c, cx + 3 * u, cy, 1.6f * u, 1.6f * u, 0xFFF0C020);
            line(13, 22, 19, 22, 1.5f, ink);
            break;
        case 5:  // diary: an open book with a quill
            poly({{5, 10}, {16, 12}, {16, 25}, {5, 23}}, ink);
            poly({{27, 10}, {16, 12}, {16, 25}, {27, 23}}, ink);
            poly({{6.5f, 11.5f}, {15, 13.2f}, {15, 23.5f}, {6.5f, 21.8f}}, 0xFFF0E2BC);
            poly({{25.5f, 11.5f}, {17, 13.2f}, {17, 23.5f}, {25.5f, 21.8f}}, 0xFFDCC490);
            for (int i = 0; i < 3; ++i) line(8, 15.f + 2.5f * i, 13.5f, 16.f + 2.5f * i, 0.8f, 0xFF806040);
            line(20, 4, 26, 18, 1.6f, 0xFFF8F8F0);
            line(26, 18, 27, 21, 1.0f, ink);
            break;
        default:  // main menu: a gear
            for (int i = 0; i < 8; ++i) {
                float a = float(i) * kPi / 4;
                StrokeLineAA(c, cx + std::cos(a) * 5 * u, cy + std::sin(a) * 5 * u, cx + std::cos(a) * 11 * u,
                             cy + std::sin(a) * 11 * u, 4 * u, ink);
            }
            FillEllipseAA(c, cx, cy, 8.5f * u, 8.5f * u, ink);
            FillEllipseAA(c, cx, cy, 7 * u, 7 * u, 0xFFB8B0A0);
            FillEllipseAA(c, cx, cy, 3 * u, 3 * u, ink);
            break;
    }
    // A glint on the dome.
    FillEllipseAA(c, cx - 6 * u, cy - 7 * u, 4 * u, 2 * u, 0x70FFFFFF);
    if (!enabled)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) c.At(x, y) = Grey(c.Get(x, y), 0.7f);
    return c;
}

namespace {

// The mark beside a statistic's plaque, centred on (cx, cy): 0 morale (a flame), 1 sight (an eye),
// 2 attack (a blade), 3 counter-attack (crossed blades), 4 defence (a shield). Blades on a
// parchment plaque are dark steel, on the wood bright steel.
void StatisticMark(Canvas& c, int kind, float cx, float cy, bool onParchment = false) {
    const uint32_t steel = onParchment ? 0xFF505868 : 0xFFD8D8E0;
    switch (kind) {
        case 0:
            FillPolygonAA(c, {{cx, cy - 6.5f}, {cx + 3.5f, cy - 1.5f}, {cx + 2, cy + 6.5f}, {cx - 2, cy + 6.5f}, {cx - 3.5f, cy - 1.5f}},
                          0xFFE07020);
            FillEllipseAA(c, cx, cy + 3.5f, 1.6f, 2.4f, 0xFFF8E060);
            break;
        case 1:
            FillEllipseAA(c, cx, cy + 0.5f, 4, 2.4f, 0xFFE8E0D0);
            FillEllipseAA(c, cx, cy + 0.5f, 1.6f, 1.6f, 0xFF203050);
            break;
        case 2:
            StrokeLineAA(c, cx - 3, cy + 7.5f, cx + 3, cy - 5.5f, 1.6f, steel);
            StrokeLineAA(c, cx - 4, cy + 4.5f, cx - 1, cy + 5.5f, 1.4f, kGold);
            break;
        case 3:
            StrokeLineAA(c, cx - 3, cy + 7.5f, cx + 3, cy - 5.5f, 1.4f, steel);
            StrokeLineAA(c, cx + 3, cy + 7.5f, cx - 3, cy - 5.5f, 1.4f, steel);
            break;
        default:
            FillPolygonAA(c, {{cx - 4, cy - 5.5f}, {cx + 4, cy - 5.5f}, {cx + 4, cy + 0.5f}, {cx, cy + 6.5f}, {cx - 4, cy + 0.5f}},
                          0xFF3A62C8);
            StrokeLineAA(c, cx, cy - 4.5f, cx, cy + 4.5f, 1.0f, kGoldLight);
            break;
    }
}

}  // namespace

Canvas UnitPanelBackground(int side, int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    FillShape(c, 0, 0, W, H, [&](float x, float y) { return RoundRectDistance(x, y, 0, 0, W, H, 6); },
              [&](float x, float y) { return Wood(x, y, W, H, 101 + uint32_t(side)); });
    GiltRim(c, 2.5f, 2.5f, W - 2.5f, H - 2.5f, 5, W);
    // The well behind the portrait and the one behind the four gauges; the map panel has its
    // numbers in a column of plaques on the right, the fight panels in a row below.
    // The left fight panel's picture is drawn 6 pixels left of its panel.
    const float o = side == 1 ? 6 : 0;
    const int px = side == 1 ? 106 : 15, py = 11, gx = side == 1 ? 16 : 130;
    auto plaque = [&](float l, float t, float r, float b) {
        Sunken(c, l, t, r, b, 0xFFE6D4A8);
        FillShape(c, l, t, r, b, [&](float x, float y) { return RoundRectDistance(x, y, l, t, r, b, 1.5f); },
                  [&](float x, float y) {
                      float n = FractalNoise(x, y, 6, 2, 102);
                      return ScaleColor(0xFFE6D4A8, 0.92f + 0.12f * n - (y - t) * 0.006f);
                  });
    };
    Sunken(c, float(px), float(py), float(px + 80), float(py + 80), 0xFF0E0A08);
    // The name below the portrait, the gauges' numbers above them and their letters below, all
    // written in dark ink on parchment strips. The numbers' strip holds both rows down to the
    // gauges' well: the lower row is centred 8 pixels above the gauges.
    plaque(float(px - 1), 94, float(px + 91), 107);
    plaque(float(gx - 6), 11, float(gx + 60), 35);
    Sunken(c, float(gx - 6), 38, float(gx + 60), 86, 0xFF1C120A);
    plaque(float(gx - 6), 90, float(gx + 60), 104);
    if (side == 0) {
        for (int i = 0; i < 5; ++i) {
            plaque(211, 10.f + 19 * i, W - 5, 27.f + 19 * i);
            StatisticMark(c, i, 204, 18.5f + 19 * i);
        }
        plaque(98, 70, 122, 86);
    } else {
        // Morale, attack, counter-attack and defence: each number stands right of its mark.
        const float base = side == 1 ? o : 53;
        const int kinds[4] = {0, 2, 3, 4};
        for (int i = 0; i < 4; ++i) {
            plaque(base + 35.f * i + 3, 112, base + 35.f * i + 33, H - 3);
            StatisticMark(c, kinds[i], base + 35.f * i + 10, 120.5f, true);
        }
        plaque(side == 1 ? 72 + o : 98, 70, side == 1 ? 97 + o : 122, 85);
    }
    return c;
}

Canvas GaugeGroove(int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    // A bronze-lipped slot; the fill stands in its middle columns.
    FillShape(c, 0, 0, W, H, [&](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, W - 0.5f, H - 0.5f, 2); },
              [&](float x, float y) { return GiltAt(x, y, W + H); });
    FillShape(c, 0, 0, W, H, [&](float x, float y) { return RoundRectDistance(x, y, 3, 1.5f, W - 3, H - 1.5f, 1.5f); },
              [&](float x, float) { return MixColor(0xFF080604, 0xFF2A1C10, x / W); });
    return c;
}

std::vector<Canvas> GaugeFill(uint32_t color, int w, int h, int frames) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        const float W = float(w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rounded like a glass tube: bright along the left third, dark at the edges.
                float across = (float(x) + 0.5f) / W;
                float shade = 0.55f + 0.75f * std::sin(across * kPi) - 0.25f * across;
                float swirl = FractalNoise(float(x), float(y + 6 * f), 5, 2, 111);
                uint32_t col = ScaleColor(color, shade * (0.85f + 0.3f * swirl));
                if (x == 1 || (x == 2 && (y + 2 * f) % 7 == 0)) col = MixColor(col, 0xFFFFFFFF, 0.45f);
                c.At(x, y) = col;
            }
        // Bubbles rising a few rows each frame.
        for (int b = 0; b < 3; ++b) {
            float by = float(h) - float((b * 19 + f * 5) % h);
            FillEllipseAA(c, W / 2 + (b % 2 ? 0.8f : -0.6f), by, 1.1f, 1.1f, 0xA0FFFFFF);
        }
        out.push_back(c);
    }
    return out;
}

Canvas DeathOverlay(int size) {
    Canvas c(size, size);
    const float s = float(size), cx = s / 2, cy = s / 2;
    // A grey shroud darkest at the rim, and a bone-white skull over it.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - cx, float(y) - cy) / (s * 0.7f);
            c.At(x, y) = Rgb(20, 16, 16, int(120 + 100 * std::min(1.0f, d)));
        }
    FillEllipseAA(c, cx, cy - s * 0.06f, s * 0.22f, s * 0.2f, 0xF0E8E0D0);
    FillRoundRectAA(c, cx - s * 0.12f, cy + s * 0.06f, cx + s * 0.12f, cy + s * 0.2f, 2, 0xF0E8E0D0);
    FillEllipseAA(c, cx - s * 0.09f, cy - s * 0.06f, s * 0.055f, s * 0.065f, 0xF0201818);
    FillEllipseAA(c, cx + s * 0.09f, cy - s * 0.06f, s * 0.055f, s * 0.065f, 0xF0201818);
    FillPolygonAA(c, {{cx, cy + s * 0.02f}, {cx + s * 0.03f, cy + s * 0.07f}, {cx - s * 0.03f, cy + s * 0.07f}}, 0xF0201818);
    for (int i = -1; i <= 1; ++i)
        StrokeLineAA(c, cx + i * s * 0.06f, cy + s * 0.12f, cx + i * s * 0.06f, cy + s * 0.2f, 1.0f, 0xF0201818);
    return c;
}

Canvas DimmingOverlay(int size) {
    Canvas c(size, size);
    // A dark veil with faint diagonal hatching, so that a marked unit reads as set aside.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) c.At(x, y) = Rgb(8, 8, 16, (x + y) % 6 == 0 ? 190 : 140);
    return c;
}

Canvas HighlightOverlay(int size, int inset) {
    Canvas c(size, size);
    const float s = float(size), in = float(inset);
    // A warm glow hugging the inside of the frame, fading towards the portrait's middle.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = -RoundRectDistance(float(x) + 0.5f, float(y) + 0.5f, in, in, s - in, s - in, 3);
            if (d < 0) {
                float outside = std::max(0.0f, 1 + d / 3);
                if (outside > 0) c.At(x, y) = WithAlpha(0xFFFFE080, int(90 * outside));
                continue;
            }
            float a = std::max(0.0f, 1 - d / (s * 0.14f));
            if (a > 0) c.At(x, y) = WithAlpha(0xFFFFD860, int(150 * a * a));
        }
    return c;
}

Canvas PanelFrame(int size, int rim, uint32_t lacquer) {
    Canvas c(size, size);
    const float s = float(size), r = float(rim);
    // A narrow moulding round the portrait: gilt, or lacquered in a player's colour between gilt
    // edges, lit from the upper left.
    FillShape(c, 0, 0, s, s,
              [&](float x, float y) {
                  float outer = RoundRectDistance(x, y, 0.5f, 0.5f, s - 0.5f, s - 0.5f, 3);
                  float inner = -RoundRectDistance(x, y, r, r, s - r, s - r, 1);
                  return std::max(outer, inner);
              },
              [&](float x, float y) {
                  float d = std::min({x, y, s - x, s - y}) / r;
                  bool upperLeft = x + y < s;
                  if (!lacquer || d < 0.26f || d > 0.74f) {
                      float t = d < 0.5f ? (upperLeft ? 0.1f : 0.75f) : (upperLeft ? 0.8f : 0.2f);
                      return GiltAt(t * s, t * s, s);
                  }
                  return ScaleColor(lacquer, (upperLeft ? 1.25f : 0.7f) * (0.9f + 0.2f * FractalNoise(x, y, 4, 2, 121)));
              });
    return c;
}

Canvas SpellBookButton(int size, bool enabled) {
    Canvas c(size, size);
    const float s = float(size);
    // A leather-bound book seen from the front with a gilt star on its cover.
    FillRoundRectAA(c, s * 0.16f + 1, s * 0.1f + 1, s * 0.86f + 1, s * 0.92f + 1, 2, 0x80000000);
    FillRoundRectAA(c, s * 0.16f, s * 0.1f, s * 0.86f, s * 0.92f, 2, kInk);
    FillShape(c, 0, 0, s, s, [&](float x, float y) { return RoundRectDistance(x, y, s * 0.2f, s * 0.13f, s * 0.83f, s * 0.89f, 1.5f); },
              [&](float x, float y) {
                  float n = FractalNoise(x, y, 3, 2, 131);
                  return ScaleColor(MixColor(0xFF9A2828, 0xFF4A0E10, (x + y) / (2 * s)), 0.9f + 0.2f * n);
              });
    FillRoundRectAA(c, s * 0.2f, s * 0.13f, s * 0.3f, s * 0.89f, 1, 0xFF3A0A0A);
    const float cx = s * 0.56f, cy = s * 0.5f, r = s * 0.18f;
    std::vector<PointF> star;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + float(i) * kPi / 5, rr = i % 2 ? r * 0.45f : r;
        star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    FillPolygonAA(c, star, kGold);
    StrokeLineAA(c, s * 0.35f, s * 0.2f, s * 0.78f, s * 0.2f, 1.0f, kGoldDark);
    StrokeLineAA(c, s * 0.35f, s * 0.82f, s * 0.78f, s * 0.82f, 1.0f, kGoldDark);
    if (!enabled)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) c.At(x, y) = Grey(c.Get(x, y), 0.65f);
    return c;
}

}  // namespace MkData
