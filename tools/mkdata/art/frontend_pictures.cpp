#include "frontend_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "front_art.h"
#include "landscape_art.h"
#include "noise.h"
#include "raster.h"
#include "sample_pictures.h"
#include "sprite_frames.h"

namespace MkData {

namespace {

// Window-picture positions of the main menu (ID = position + 1 in the sample table): 0 to 7 its
// own pictures, 12 to 43 the scroll bars, sliders and check boxes.
enum MenuPicture {
    mpBackground = 0,
    mpBeam,
    mpGlow,
    mpMarker,
    mpButton,
    mpThumbnailFrame,
    mpListPanel,
    mpSettingsPanel,
    mpScrollParts = 12,    // 12 + 13 x (vertical, horizontal) + part
    mpCheckBoxes = 38,     // checked normal, hover, pressed; unchecked normal, hover, pressed
    mpLast = 43,
};
constexpr int32_t kCreditsPictureFirst = 201;
constexpr int32_t kCreditsPictureLast = 203;

// Scroll-bar parts in the order of the table: thumb, first arrow, second arrow (four states
// each), track.
enum ScrollPart { spThumb = 0, spFirstArrow = 4, spSecondArrow = 8, spTrack = 12 };
enum PartState { psNormal, psHover, psPressed, psDisabled };

constexpr uint32_t kGold = 0xFFD8B048;
constexpr uint32_t kDeepGold = 0xFF8A6420;
constexpr uint32_t kWood = 0xFF4A2C18;
constexpr uint32_t kInk = 0xFF0C0806;
constexpr uint32_t kStone = 0xFF585C68;

// The orb the hover beam leaves from, and the size of the glow around it.
constexpr float kOrbX = 300, kOrbY = 45;
constexpr int kGlowW = 92, kGlowH = 54;

// --- the background and its pieces

// Courses of dressed stone, each block its own shade, mortar between, grain over all.
void StoneWall(Canvas& c, uint32_t stone, uint32_t seed) {
    const int course = 30, length = 64;
    for (int y = 0; y < c.Height(); ++y) {
        const int row = y / course;
        const int offset = (row % 2) * length / 2;
        for (int x = 0; x < c.Width(); ++x) {
            const int column = (x + offset) / length;
            const int bx = (x + offset) % length, by = y % course;
            float shade = 0.8f + 0.3f * LatticeValue(column, row, seed);
            shade += 0.18f * (FractalNoise(float(x), float(y), 14, 3, seed + 1) - 0.5f);
            // Dressed edges: a lit top-left rim, a dark bottom-right one, mortar in the joints.
            if (bx < 2 || by < 2) shade *= bx == 0 || by == 0 ? 0.45f : 1.2f;
            if (bx >= length - 2 || by >= course - 2) shade *= 0.7f;
            c.At(x, y) = ScaleColor(stone, shade);
        }
    }
}

// The night outside the arched window: sky, stars, moon, hills and a castle.
void NightView(Canvas& c, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    Canvas view(w, h);
    VerticalGradient(view, 0, 0, w, h, 0xFF0A0E26, 0xFF3A3A6A);
    for (int i = 0; i < 140; ++i) {
        const float x = LatticeValue(i, 1, 77) * float(w), y = LatticeValue(i, 2, 77) * float(h) * 0.6f;
        const float r = 0.6f + 0.9f * LatticeValue(i, 3, 77);
        FillEllipseAA(view, x, y, r, r, WithAlpha(0xFFFFF8E0, 140 + int(110 * LatticeValue(i, 4, 77))));
    }
    SoftGlow(view, float(w) * 0.7f, float(h) * 0.22f, 70, 0x70C8D8FF);
    FillEllipseAA(view, float(w) * 0.7f, float(h) * 0.22f, 26, 26, 0xFFF0F0E0);
    FillEllipseAA(view, float(w) * 0.7f + 9, float(h) * 0.22f - 5, 23, 23, 0x30303050);
    Skyline(view, int(float(h) * 0.55f), int(float(h) * 0.7f), 90, 0xFF2A3050, 0xFF1A1E36, 5);
    CastleSilhouette(view, float(w) * 0.35f, float(h) * 0.78f, 120, 0xFF10121E, 0xFFFFC860);
    Skyline(view, int(float(h) * 0.8f), int(float(h) * 0.88f), 140, 0xFF141C20, 0xFF080A0C, 6);
    c.Draw(view, left, top);
}

// An arch: the distance field of a rectangle with a round top, negative inside.
float ArchDistance(float x, float y, float left, float top, float right, float bottom) {
    const float r = (right - left) / 2, cx = left + r, spring = top + r;
    if (y < spring) return std::sqrt((x - cx) * (x - cx) + (y - spring) * (y - spring)) - r;
    return std::max({left - x, x - right, y - bottom});
}

void ArchedWindow(Canvas& c, float left, float top, float right, float bottom) {
    // The stone frame, lit from the top left, then the view inside.
    for (int y = int(top) - 22; y < int(bottom) + 22; ++y)
        for (int x = int(left) - 22; x < int(right) + 22; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float d = ArchDistance(px, py, left, top, right, bottom);
            if (d > 20 || d < -1) continue;
            const float light = 1.1f - 0.4f * (px - left) / (right - left) + 0.15f * (FractalNoise(px, py, 8, 2, 9) - 0.5f);
            uint32_t colour = ScaleColor(0xFF8A8478, light);
            if (d > 17) colour = ScaleColor(colour, 0.55f);
            c.Blend(x, y, colour, std::clamp(20.5f - d, 0.0f, 1.0f));
        }
    Canvas view(c.Width(), c.Height());
    NightView(view, int(left), int(top), int(right), int(bottom));
    for (int y = int(top); y < int(bottom); ++y)
        for (int x = int(left); x < int(right); ++x) {
            const float d = ArchDistance(float(x) + 0.5f, float(y) + 0.5f, left, top, right, bottom);
            if (d < 0.5f) c.Blend(x, y, view.Get(x, y), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    // Mullions.
    const float mid = (left + right) / 2;
    StrokeLineAA(c, mid, top, mid, bottom, 7, 0xFF3A3630);
    StrokeLineAA(c, left, top + (bottom - top) * 0.55f, right, top + (bottom - top) * 0.55f, 6, 0xFF3A3630);
}

// A wall torch: an iron bracket and a flame whose shape moves with the frame.
void TorchBracket(Canvas& c, float x, float y) {
    StrokeLineAA(c, x, y + 40, x, y + 6, 7, 0xFF2A2420);
    FillPolygonAA(c, {{x - 11, y}, {x + 11, y}, {x + 6, y + 12}, {x - 6, y + 12}}, 0xFF3A3028);
    StrokeLineAA(c, x - 12, y + 1, x + 12, y + 1, 3, 0xFF6A5A48);
}
void TorchFlame(Canvas& c, float x, float y, int frame) {
    const float sway = 3 * std::sin(float(frame) * 1.9f), lick = 4 * std::sin(float(frame) * 2.7f + 1);
    SoftGlow(c, x, y - 14, 70 + 8 * std::sin(float(frame) * 2.3f), 0x90FF9030);
    FillPolygonAA(c, {{x - 10, y}, {x + 10, y}, {x + 6 + lick * 0.3f, y - 18}, {x + sway, y - 38 - lick}, {x - 6, y - 16}}, 0xFFFF8020);
    FillPolygonAA(c, {{x - 5, y}, {x + 5, y}, {x + 3, y - 12}, {x + sway * 0.6f, y - 24 - lick * 0.5f}, {x - 3, y - 10}}, 0xFFFFE070);
}

Canvas MenuBackgroundBase() {
    Canvas c(800, 600, 0xFF000000);
    StoneWall(c, kStone, 31);
    // Shade towards the corners, light around the window and the orb.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const float dx = (float(x) - 300) / 520, dy = (float(y) - 300) / 420;
            c.At(x, y) = ScaleColor(c.Get(x, y), std::clamp(1.05f - 0.55f * (dx * dx + dy * dy), 0.35f, 1.0f));
        }
    ArchedWindow(c, 90, 110, 510, 560);
    // The panel behind the column of buttons: dark wood under a gilded rim, the title above it.
    BevelPanel(c, 566, 108, 228, 430, 10, kWood, kInk);
    AddGrain(c, 572, 114, 216, 418, 18, 0.14f, 41);
    for (float gy : {118.0f, 526.0f}) StrokeLineAA(c, 580, gy, 780, gy, 2, kGold);
    BevelPanel(c, 560, 24, 236, 70, 8, 0xFF2A1E18, kInk);
    DrawTrueTypeText(c, "Thornvale", "DejaVuSerif-Bold.ttf", 38, 678, 72, 0xFFF0D070, true, 2, kInk);
    // The orb on its bracket at the top of the window, where the hover beam comes from.
    StrokeLineAA(c, kOrbX, kOrbY + 20, kOrbX, kOrbY + 66, 8, 0xFF3A3028);
    FillPolygonAA(c, {{kOrbX - 18, kOrbY + 18}, {kOrbX + 18, kOrbY + 18}, {kOrbX + 8, kOrbY + 30}, {kOrbX - 8, kOrbY + 30}}, kDeepGold);
    SoftGlow(c, kOrbX, kOrbY, 40, 0x806080FF);
    FillEllipseAA(c, kOrbX, kOrbY, 19, 19, 0xFF3850A0);
    FillEllipseAA(c, kOrbX - 5, kOrbY - 6, 8, 7, 0xC0B0C8FF);
    FillEllipseAA(c, kOrbX - 7, kOrbY - 8, 3, 3, 0xFFFFFFFF);
    for (float tx : {48.0f, 552.0f}) TorchBracket(c, tx, 300);
    return c;
}

std::unique_ptr<Gfx::TSprite> MenuBackground(int32_t id) {
    // Frame composition 2: six frames of flickering torch light over the base picture, which
    // comes last; the frames hold only what changes.
    std::vector<Canvas> frames;
    for (int f = 0; f < 6; ++f) {
        Canvas frame(800, 600);
        for (float tx : {48.0f, 552.0f}) TorchFlame(frame, tx, 300, f + int(tx) % 3);
        frames.push_back(frame);
    }
    frames.push_back(MenuBackgroundBase());
    // The flames' glow is drawn over the wall in the frames, so a frame pixel is either clear or
    // the finished colour: the glow is flattened onto the base there.
    Canvas& base = frames.back();
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                uint32_t p = frames[size_t(f)].Get(x, y);
                if ((p >> 24) == 0) continue;
                Canvas one(1, 1, base.Get(x, y));
                one.Blend(0, 0, p);
                frames[size_t(f)].At(x, y) = one.Get(0, 0) | 0xFF000000;
            }
    // Word runs keep the frames' clear pixels clear; compressed frames would be drawn opaque.
    auto sprite = MakeSprite(id, frames, 0, 0, false, Gfx::encWordRun);
    sprite->EncodingWord = uint16_t(sprite->EncodingWord | (2 << 8));
    return sprite;
}

// --- the hover effects, blended: drawn as glowing light over the menu

std::unique_ptr<Gfx::TSprite> Additive(std::unique_ptr<Gfx::TSprite> sprite) {
    sprite->FormatWord = uint16_t(Gfx::blendAdditive << 8 | 32);
    return sprite;
}

std::unique_ptr<Gfx::TSprite> HoverBeam(int32_t id) {
    // Along x the beam; each frame moves its pulses on a quarter of their spacing.
    const int w = 128, h = 24;
    std::vector<Canvas> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas c(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float across = std::abs(float(y) + 0.5f - float(h) / 2) / (float(h) / 2);
                const float pulse = 0.65f + 0.35f * std::sin((float(x) / float(w) * 4 + float(f) / 4) * 2 * float(M_PI));
                const float core = std::clamp(1 - across * 3, 0.0f, 1.0f), halo = (1 - across) * (1 - across);
                const float a = std::clamp(0.9f * core + 0.5f * halo * pulse, 0.0f, 1.0f);
                const uint32_t colour = MixColor(0xFF6080FF, 0xFFFFF4C0, core);
                c.At(x, y) = WithAlpha(colour, int(255 * a));
            }
        frames.push_back(c);
    }
    // Added as colour times alpha: the colours stay as they are.
    return Additive(MakeSprite(id, frames, 0, 0, true));
}

std::unique_ptr<Gfx::TSprite> HoverGlow(int32_t id) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 6; ++f) {
        Canvas c(kGlowW, kGlowH);
        const float strength = 0.7f + 0.3f * std::sin(float(f) * float(M_PI) / 3);
        for (int y = 0; y < kGlowH; ++y)
            for (int x = 0; x < kGlowW; ++x) {
                const float dx = (float(x) + 0.5f - float(kGlowW) / 2) / (float(kGlowW) / 2);
                const float dy = (float(y) + 0.5f - float(kGlowH) / 2) / (float(kGlowH) / 2);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d >= 1) continue;
                c.At(x, y) = WithAlpha(MixColor(0xFF80A0FF, 0xFFFFFFFF, (1 - d) * 0.6f), int(220 * strength * (1 - d) * (1 - d)));
            }
        frames.push_back(c);
    }
    // Added as colour times alpha: the colours stay as they are.
    return Additive(MakeSprite(id, frames, 0, 0, true));
}

std::unique_ptr<Gfx::TSprite> HoverMarker(int32_t id) {
    // A small gilded spark beside the beam's start; its hot spot is its centre.
    Canvas c(18, 18);
    FillPolygonAA(c, {{9, 0}, {12, 6}, {18, 9}, {12, 12}, {9, 18}, {6, 12}, {0, 9}, {6, 6}}, kDeepGold);
    FillPolygonAA(c, {{9, 3}, {11, 7}, {15, 9}, {11, 11}, {9, 15}, {7, 11}, {3, 9}, {7, 7}}, 0xFFFFE890);
    return MakeSprite(id, {c}, 9, 9, false, Gfx::encWordRun);
}

// --- the plaque of every menu button, and the page panels

std::unique_ptr<Gfx::TSprite> ButtonPlaque(int32_t id) {
    const int w = 190, h = 42;
    Canvas c(w, h);
    BevelPanel(c, 0, 0, w, h, 9, 0xFF5A3A22, kInk);
    AddGrain(c, 3, 3, w - 6, h - 6, 16, 0.16f, 51);
    StrokeLineAA(c, 8, 4.5f, float(w) - 8, 4.5f, 1.2f, 0x90F0D070);
    for (float x : {12.0f, float(w) - 12}) {
        FillEllipseAA(c, x, float(h) / 2, 3, 3, kGold);
        FillEllipseAA(c, x - 1, float(h) / 2 - 1, 1.2f, 1.2f, 0xFFFFF0C0);
    }
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encWordRun);
}

// A dark leather panel with a gilded rim: the ground of the save, load and settings pages.
Canvas LeatherPanel(int w, int h, uint32_t seed) {
    Canvas c(w, h);
    BevelPanel(c, 0, 0, w, h, 14, 0xFF26202C, kInk);
    AddGrain(c, 4, 4, w - 8, h - 8, 10, 0.12f, seed);
    for (float inset : {9.0f, 13.0f}) {
        const float l = inset, t = inset, r = float(w) - inset, b = float(h) - inset;
        StrokeLineAA(c, l, t, r, t, inset == 9 ? 2.0f : 1.0f, kDeepGold);
        StrokeLineAA(c, l, b, r, b, inset == 9 ? 2.0f : 1.0f, kDeepGold);
        StrokeLineAA(c, l, t, l, b, inset == 9 ? 2.0f : 1.0f, kDeepGold);
        StrokeLineAA(c, r, t, r, b, inset == 9 ? 2.0f : 1.0f, kDeepGold);
    }
    for (float cx : {14.0f, float(w) - 14})
        for (float cy : {14.0f, float(h) - 14}) FillEllipseAA(c, cx, cy, 5, 5, kGold);
    return c;
}

std::unique_ptr<Gfx::TSprite> ListPanel(int32_t id) {
    // Drawn at (70, 137): the list's rows lie at (120, 201) to (545, 465) on a darker inset.
    Canvas c = LeatherPanel(490, 350, 61);
    FillRoundRectAA(c, 44, 58, 481, 334, 6, 0xFF0E0C14);
    FillRoundRectAA(c, 46, 60, 479, 332, 5, 0xFF16131E);
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encByteRun);
}

std::unique_ptr<Gfx::TSprite> ThumbnailFrame(int32_t id) {
    // Drawn at (235, 47) around the 130 x 100 picture at (261, 73); the middle stays clear.
    const int w = 182, h = 152, inset = 26;
    Canvas c(w, h);
    BevelPanel(c, 0, 0, w, h, 6, 0xFF9A7430, kInk);
    AddGrain(c, 0, 0, w, h, 6, 0.15f, 71);
    FillRoundRectAA(c, 12, 12, float(w) - 12, float(h) - 12, 3, 0xFF5A4018);
    for (int y = inset - 2; y < h - inset + 2; ++y)
        for (int x = inset - 2; x < w - inset + 2; ++x)
            c.At(x, y) = (x < inset || y < inset || x >= w - inset || y >= h - inset) ? kInk : 0;
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encWordRun);
}

std::unique_ptr<Gfx::TSprite> SettingsPanel(int32_t id) {
    // Drawn at (70, 39): labels at x 135 from y 102, sliders from x 130 at y 134 to 349, the check
    // boxes at y 389 and 426. A title band at the top.
    Canvas c = LeatherPanel(490, 440, 81);
    DrawTrueTypeText(c, "Nastavenie", "DejaVuSerif-Bold.ttf", 24, 245, 44, 0xFFF0D070, true, 2, kInk);
    StrokeLineAA(c, 120, 54, 370, 54, 1.5f, kDeepGold);
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encByteRun);
}

// --- scroll bars, sliders and check boxes

uint32_t StateFace(uint32_t face, int state) {
    switch (state) {
        case psHover: return Lighter(face, 0.3f);
        case psPressed: return ScaleColor(face, 0.7f);
        case psDisabled: return 0xFF5A5A5A;
        default: return face;
    }
}

Canvas Arrow(bool vertical, bool first, int state) {
    const int w = vertical ? 15 : 26, h = vertical ? 26 : 15;
    Canvas c(w, h);
    BevelPanel(c, 0, 0, w, h, 4, StateFace(0xFF6A4A2A, state), kInk);
    const float cx = float(w) / 2, cy = float(h) / 2, s = 4.5f;
    const uint32_t ink = state == psDisabled ? 0xFF8A8A8A : StateFace(0xFFF0D070, state == psPressed ? psNormal : state);
    if (vertical)
        FillPolygonAA(c, first ? std::vector<PointF>{{cx, cy - s}, {cx + s, cy + s * 0.6f}, {cx - s, cy + s * 0.6f}}
                               : std::vector<PointF>{{cx, cy + s}, {cx - s, cy - s * 0.6f}, {cx + s, cy - s * 0.6f}},
                      ink);
    else
        FillPolygonAA(c, first ? std::vector<PointF>{{cx - s, cy}, {cx + s * 0.6f, cy - s}, {cx + s * 0.6f, cy + s}}
                               : std::vector<PointF>{{cx + s, cy}, {cx - s * 0.6f, cy + s}, {cx - s * 0.6f, cy - s}},
                      ink);
    return c;
}

Canvas Thumb(bool vertical, int state) {
    const int w = vertical ? 15 : 52, h = vertical ? 52 : 15;
    Canvas c(w, h);
    BevelPanel(c, 0, 0, w, h, 5, StateFace(0xFFB08838, state), kInk);
    // Grip lines across the middle.
    for (int k = -1; k <= 1; ++k) {
        if (vertical)
            StrokeLineAA(c, 4, float(h) / 2 + float(k) * 5, float(w) - 4, float(h) / 2 + float(k) * 5, 1.2f, 0xFF4A3010);
        else
            StrokeLineAA(c, float(w) / 2 + float(k) * 5, 4, float(w) / 2 + float(k) * 5, float(h) - 4, 1.2f, 0xFF4A3010);
    }
    return c;
}

Canvas Track(bool vertical) {
    // Longer than any bar of the menu: the bar draws it from its start, cut to its length.
    const int w = vertical ? 15 : 400, h = vertical ? 400 : 15;
    Canvas c(w, h);
    FillRoundRectAA(c, 1, 1, float(w) - 1, float(h) - 1, 5, kInk);
    FillRoundRectAA(c, 3, 3, float(w) - 3, float(h) - 3, 3, 0xFF1E1812);
    if (vertical)
        StrokeLineAA(c, 7.5f, 4, 7.5f, float(h) - 4, 1, 0xFF3A2E22);
    else
        StrokeLineAA(c, 4, 7.5f, float(w) - 4, 7.5f, 1, 0xFF3A2E22);
    return c;
}

Canvas CheckBox(bool checked, int state) {
    Canvas c(16, 16);
    BevelPanel(c, 0, 0, 16, 16, 3, StateFace(0xFF3A2E26, state), kInk);
    FillRoundRectAA(c, 3, 3, 13, 13, 2, state == psPressed ? 0xFF0A0806 : 0xFF14100C);
    if (checked) {
        const uint32_t tick = state == psHover ? 0xFFFFF0A0 : 0xFFF0D070;
        StrokeLineAA(c, 4, 8.5f, 7, 11.5f, 2.2f, tick);
        StrokeLineAA(c, 7, 11.5f, 12.5f, 4, 2.2f, tick);
    }
    return c;
}

std::unique_ptr<Gfx::TSprite> ScrollBarPart(int32_t id, int part) {
    const bool vertical = part < 13;
    part %= 13;
    Canvas c = part >= spTrack         ? Track(vertical)
               : part >= spSecondArrow ? Arrow(vertical, false, part - spSecondArrow)
               : part >= spFirstArrow  ? Arrow(vertical, true, part - spFirstArrow)
                                       : Thumb(vertical, part - spThumb);
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encWordRun);
}

// --- the credits' backgrounds: landscapes with a dark column on the left for the text

std::unique_ptr<Gfx::TSprite> CreditsBackground(int32_t id) {
    static const Scenery scenes[3] = {Scenery::Dusk, Scenery::Forest, Scenery::Snow};
    const int k = int(id - kCreditsPictureFirst);
    Canvas c = PaintLandscape(800, 600, scenes[k], uint32_t(700 + k));
    CastleSilhouette(c, 590, 482, 110 + 20 * float(k), 0xFF2A2630, k == 0 ? 0xFFFFC860 : 0);
    // The text column centred on x 200, from y 38 to 567, under a veil of dark glass.
    FillRoundRectAA(c, 22, 26, 378, 579, 14, 0xB0100C14);
    for (float inset : {30.0f, 34.0f}) {
        const uint32_t rim = inset == 30 ? kDeepGold : 0x80D8B048;
        StrokeLineAA(c, inset - 4, inset, 378 - inset + 26, inset, 1.5f, rim);
        StrokeLineAA(c, inset - 4, 605 - inset, 378 - inset + 26, 605 - inset, 1.5f, rim);
    }
    // A frame of carved wood around the whole picture.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int edge = std::min({x, y, 799 - x, 599 - y});
            if (edge < 8) c.At(x, y) = ScaleColor(kWood, edge < 2 ? 0.5f : 1.0f + 0.1f * float(edge % 3));
        }
    // Raw frames: the credits draw their picture every frame, and raw pixels draw fastest.
    return MakeSprite(id, {c}, 0, 0, false, Gfx::encRaw);
}

}  // namespace

bool IsFrontEndPicture(int32_t id) {
    const int position = int(id) - 1;
    return (position >= mpBackground && position <= mpSettingsPanel) ||
           (position >= mpScrollParts && position <= mpLast) ||
           (id >= kCreditsPictureFirst && id <= kCreditsPictureLast);
}

std::unique_ptr<Gfx::TSprite> FrontEndPicture(int32_t id) {
    if (id >= kCreditsPictureFirst) return CreditsBackground(id);
    const int position = int(id) - 1;
    switch (position) {
        case mpBackground: return MenuBackground(id);
        case mpBeam: return HoverBeam(id);
        case mpGlow: return HoverGlow(id);
        case mpMarker: return HoverMarker(id);
        case mpButton: return ButtonPlaque(id);
        case mpThumbnailFrame: return ThumbnailFrame(id);
        case mpListPanel: return ListPanel(id);
        case mpSettingsPanel: return SettingsPanel(id);
        default: break;
    }
    if (position >= mpCheckBoxes) {
        const int k = position - mpCheckBoxes;
        return MakeSprite(id, {CheckBox(k < 3, k % 3)}, 0, 0, false, Gfx::encWordRun);
    }
    return ScrollBarPart(id, position - mpScrollParts);
}

}  // namespace MkData
