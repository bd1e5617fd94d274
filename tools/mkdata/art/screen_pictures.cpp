/*
 * Paints the pictures that screens show in their windows and as interface parts, each drawn in
 * code on a Canvas and wrapped as a sprite. Two entry points at the end choose the painter, one by
 * picture ID and one by interface position, and return null when nothing here matches. The
 * painters build on shared materials (gilt, wood, stone, rims, inner shadows) and work from back
 * to front, so later calls cover earlier ones and their order matters. The noise seeds passed here
 * are constants or constants plus a small index such as a slot or board number, which gives
 * neighbouring surfaces different grain.
 */
#include "screen_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "front_art.h"
#include "noise.h"
#include "raster.h"
#include "sample_pictures.h"
#include "sprite_frames.h"
#include "unit_art.h"
#include "widget_art.h"

namespace MkData {

namespace {

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kGoldLight = 0xFFF6DC84, kGold = 0xFFD0A040, kGoldDark = 0xFF6E4A14;

// Positions of the window-picture table the screens read (ID = position + 1 in the sample set).
constexpr int32_t kCellFrameID = 12;
constexpr int32_t kButtonID = 47;
constexpr int32_t kBannerID = 49;
constexpr int32_t kFirstIconID = 50;  // gold, beer, mana, morale, healing
constexpr int32_t kTransferRoomID = 57;
constexpr int32_t kFirstEncyclopediaPage = 101, kLastEncyclopediaPage = 199;

// Interface positions (src/screens/screen_art.h).
constexpr int kShadedPanel = 1102, kBuildingPortraitFrame = 1103, kUnitPictureFrame = 1104, kDetailPanel = 1105;

uint32_t Gilt(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? MixColor(kGoldLight, kGold, t * 2) : MixColor(kGold, kGoldDark, (t - 0.5f) * 2);
}

// Planks along x: long grain, knots now and then, a dark seam between boards.
uint32_t Wood(float x, float y, uint32_t base, uint32_t seed, float plank = 34) {
    // The board number seeds the grain and the tone, so no two neighbouring boards continue each
    // other's pattern. With 34 pixel planks, y = 70 falls on board 2.
    const int board = int(std::floor(y / plank));
    // Scaling x by 0.05 and y by 1.6 stretches the noise 32 times along x, which is what makes it
    // read as grain running the length of the board.
    const float grain = FractalNoise(x * 0.05f, y * 1.6f + float(board) * 7, 1, 4, seed + uint32_t(board));
    const float rings = 0.5f + 0.5f * std::sin((y + grain * 18) * 0.9f + FractalNoise(x, y, 60, 2, seed) * 6);
    // The last term depends on the board alone, so it shifts a whole plank lighter or darker,
    // while grain and rings vary within it.
    uint32_t c = ScaleColor(base, 0.78f + 0.28f * grain + 0.08f * rings + 0.06f * (LatticeValue(board, 3, seed) - 0.5f));
    // Distance below the board's top edge: y = 70 gives 2, which lands on the bright lip under the
    // dark seam. y must not be negative, since fmod keeps the sign and the whole board would then
    // take the seam's colour.
    const float seam = std::fmod(y, plank);
    if (seam < 1.5f) c = ScaleColor(c, 0.45f);
    else if (seam < 3) c = ScaleColor(c, 1.12f);
    return c;
}

// Dressed stone blocks in courses.
uint32_t Stone(float x, float y, uint32_t base, uint32_t seed) {
    // h is the depth within the course, as v is the distance into the block. They alone decide the
    // joints, so every course is 46 high and every block 74 wide.
    const float course = 46, h = std::fmod(y, course);
    const int row = int(std::floor(y / course));
    // Odd courses shift by half a block so the upright joints don't line up. For x = 40, y = 50
    // the row is 1, x + offset is 77 and v is 3, which falls on the bright edge beside the joint.
    const float offset = (row % 2) * 37.0f, w = 74, v = std::fmod(x + offset, w);
    uint32_t c = ScaleColor(base, 0.82f + 0.3f * FractalNoise(x, y, 14, 3, seed) +
                                      0.1f * (LatticeValue(int((x + offset) / w), row, seed) - 0.5f));
    // Two pixels of dark joint, then two of light edge, only along the top and left of a block;
    // the next block's joint closes the other two sides.
    if (h < 2 || v < 2) c = ScaleColor(c, 0.5f);
    else if (h < 4 || v < 4) c = ScaleColor(c, 1.15f);
    return c;
}

// A gilt rim of width t around (x, y, w, h), lit from the upper left; the inside is left alone.
void GiltRim(Canvas& c, int x, int y, int w, int h, int t) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            // The rim may hang over the edge of the canvas; pixels outside are skipped rather than
            // written.
            if (!c.Inside(i, j)) continue;
            // Distance to the nearest side, 0 on the outermost ring. Rings from t inwards are
            // skipped, which is how the inside stays untouched.
            const int d = std::min({i - x, j - y, x + w - 1 - i, y + h - 1 - j});
            if (d >= t) continue;
            // Runs from 0 at the outer ring to 1 at the inner one. The max keeps a rim of one
            // pixel from dividing by zero.
            const float across = float(d) / float(std::max(1, t - 1));
            const bool lit = (i - x) + (j - y) < (w + h) / 2;
            // The lit half darkens inwards and the shaded half lightens inwards, so the two sides
            // read as one rounded moulding. With t = 3 the middle ring gets 0.45 on the lit side
            // and 0.75 on the shaded one, between an ink line outside and the darkest gold inside.
            float shade = lit ? 0.2f + 0.5f * across : 0.55f + 0.4f * (1 - across);
            if (d == 0 || d == t - 1) shade = 1.1f;
            c.At(i, j) = d == 0 ? kInk : Gilt(shade);
        }
}

// A soft dark shadow inside a recess, falling from the top and the left.
void InnerShadow(Canvas& c, int x, int y, int w, int h, int depth) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            if (!c.Inside(i, j)) continue;
            // Taking the smaller of the two distances means only the top and left edges cast
            // shadow. With a depth of 10, a pixel 5 in keeps 0.725 of its brightness. It scales
            // what is already there, so the recess must be painted first.
            const float d = float(std::min(i - x, j - y));
            if (d < depth) c.At(i, j) = ScaleColor(c.Get(i, j), 0.45f + 0.55f * d / float(depth));
        }
}

// The rim starts at 6, 8 and is 3 thick, so the dark window begins at 9, 11. ScreenWindowPicture
// passes that same pair to MakeSprite, so moving the window means changing both.
Canvas CellFrame() {
    // Dark walnut round the portrait, a brass-edged window for the face, a paper plate for the name.
    Canvas c(94, 130);
    FillRoundRectAA(c, 0.5f, 0.5f, 93.5f, 129.5f, 6, kInk);
    FillShape(c, 1.5f, 1.5f, 92.5f, 128.5f, [](float x, float y) { return RoundRectDistance(x, y, 1.5f, 1.5f, 92.5f, 128.5f, 5); },
              [](float x, float y) {
                  uint32_t w = Wood(x, y, 0xFF5E3A20, 901, 26);
                  const float edge = std::min({x, y, 94 - x, 130 - y});
                  // 112 is half of 94 + 130, which splits the bevel into a lit upper left and a
                  // dark lower right.
                  if (edge < 4) w = ScaleColor(w, x + y < 112 ? 1.35f : 0.6f);
                  return w;
              });
    GiltRim(c, 6, 8, 82, 82, 3);
    c.FillRect(9, 11, 80, 80, 0xFF16100A);
    // The name plate.
    for (int y = 96; y < 126; ++y)
        for (int x = 4; x < 90; ++x) {
            // The bounds are the last pixels of the plate, 89 and 125, so e is 0 on all four
            // outermost lines and the ink line is one pixel wide on each side.
            float e = float(std::min({x - 4, y - 96, 89 - x, 125 - y}));
            uint32_t p = MixColor(0xFFE8D6A8, 0xFFC8AE78, FractalNoise(float(x), float(y), 12, 3, 77));
            // Ink on the outer line, then a bevel that is dark at the upper left and light at the
            // lower right. That reverses the wooden edge's lighting and makes the plate look sunk
            // into the frame.
            if (e < 1) p = 0xFF3A2614;
            else if (e < 2) p = ScaleColor(p, x + y < 140 ? 0.7f : 1.1f);
            c.At(x, y) = p;
        }
    return c;
}

Canvas ShadedPanel() {
    // A veil of worn leather that lets what lies under it show through: dark enough for bright
    // writing, light enough for ink.
    Canvas c(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            uint32_t p = MixColor(0xFF9A8058, 0xFF7A6040, FractalNoise(float(x), float(y), 20, 3, 4040));
            // Falls from 1.08 at the top row to about 0.92 at the bottom one, a slight shade down
            // the panel.
            p = ScaleColor(p, 1.08f - 0.16f * (float(y) / 64));
            // 210 of 255 leaves the panel about four fifths opaque. The colours are still
            // unmultiplied here; ScreenInterfaceSprite multiplies them by alpha afterwards.
            c.At(x, y) = WithAlpha(p, 210);
        }
    return c;
}

Canvas PortraitWindow(int inner, int border) {
    // Gilt and carved wood round a portrait; the middle is the portrait's own (left clear).
    const int n = inner + 2 * border;
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int d = std::min({x, y, n - 1 - x, n - 1 - y});
            if (d >= border) continue;
            // The border must be at least 2 wide, as a width of 1 would divide by zero here.
            const float across = float(d) / float(border - 1);
            // On the lit side the gold is brightest in the middle of the border and darker towards
            // both edges, like a raised ridge; on the shaded side it only darkens inwards.
            uint32_t k = Gilt(x + y < n ? 0.15f + 0.5f * std::abs(across - 0.5f) : 0.6f + 0.35f * across);
            k = ScaleColor(k, 0.9f + 0.2f * FractalNoise(float(x), float(y), 3, 2, 515));
            // Both edge lines replace the gilt outright, while the middle ring is only dimmed to a
            // carved groove. For a border of 9 that groove is ring 4.
            if (d == 0 || d == border - 1) k = kInk;
            if (d == border / 2) k = ScaleColor(k, 0.7f);
            c.At(x, y) = k;
        }
    return c;
}

Canvas DetailPanel() {
    // A sheet of parchment on a dark board, with the lines that part its sections ruled in ink.
    Canvas c(540, 560);
    FillRoundRectAA(c, 0.5f, 0.5f, 539.5f, 559.5f, 14, kInk);
    FillShape(c, 2, 2, 538, 558, [](float x, float y) { return RoundRectDistance(x, y, 2, 2, 538, 558, 12); },
              [](float x, float y) { return Wood(x, y, 0xFF4A2C18, 321, 40); });
    Canvas sheet = Parchment(500, 520, false, 5150);
    c.Draw(sheet, 20, 20);
    // The rim begins 4 pixels outside the sheet, which lies at 20, 20 and measures 500 by 520, so
    // its inner edge meets the parchment exactly without covering it. Resizing the sheet means
    // resizing this too.
    GiltRim(c, 16, 16, 508, 528, 4);
    c.FillRect(40, 338, 460, 2, 0xFF6A4A28);
    c.FillRect(268, 346, 2, 186, 0xFF6A4A28);
    // The picture's niche.
    c.FillRect(66, 86, 114, 114, 0xFF3A2816);
    return c;
}

Canvas Button() {
    // Narrow enough for six buildings side by side over the 740 pixels they share.
    const float W = 118, H = 34;
    Canvas c{int(W), int(H)};
    FillRoundRectAA(c, 0.5f, 0.5f, W - 0.5f, H - 0.5f, 7, kInk);
    FillShape(c, 1.5f, 1.5f, W - 1.5f, H - 1.5f, [=](float x, float y) { return RoundRectDistance(x, y, 1.5f, 1.5f, W - 1.5f, H - 1.5f, 6); },
              [=](float x, float y) {
                  // The shift by 9 hides the plank seam. With boards of 40 the next seam would
                  // start at y = 31, where the gilt edge covers it, so the face shows one unbroken
                  // board for the lettering.
                  uint32_t w = Wood(x, y + 9, 0xFF6A4222, 615, 40);
                  const float edge = std::min({x, y, W - x, H - y});
                  // The upper half of the edge runs from 0.1 to 0.4 on the gilt ramp and the lower
                  // half from 0.7 to 1, so light seems to fall from above.
                  if (edge < 3.5f) return Gilt(x / W * 0.3f + (y < H / 2 ? 0.1f : 0.7f));
                  return ScaleColor(w, 1.05f - 0.3f * y / H);
              });
    return c;
}

Canvas Banner() {
    // A red cloth banner with gilt bands and swallow-tailed ends.
    const int w = 380, h = 46;
    Canvas c(w, h);
    // The notch points sit 22 pixels in at half height on both ends, which cuts the swallow tails.
    // The inner outline repeats the shape a few pixels smaller, so what remains of this ink fill
    // becomes the outline.
    std::vector<PointF> shape = {{0, 4}, {w * 1.0f, 4}, {w - 22.0f, h / 2.0f}, {w * 1.0f, h - 4.0f},
                                 {0, h - 4.0f}, {22, h / 2.0f}};
    FillPolygonAA(c, shape, kInk);
    std::vector<PointF> inner = {{4, 6}, {w - 4.0f, 6}, {w - 25.0f, h / 2.0f}, {w - 4.0f, h - 6.0f},
                                 {4, h - 6.0f}, {25, h / 2.0f}};
    FillShape(c, 0, 0, float(w), float(h), [&](float x, float y) { return PolygonDistance(x, y, inner); },
              [&](float x, float y) {
                  // The sine repeats about every 140 pixels, so the cloth shows between two and
                  // three broad folds along its length.
                  const float fold = 0.85f + 0.2f * std::sin(x * 0.045f) + 0.08f * FractalNoise(x, y, 6, 2, 88);
                  uint32_t cloth = ScaleColor(0xFF9A1E1A, fold * (1.1f - 0.35f * y / h));
                  // The bands replace the cloth colour and take no folds. They darken outwards,
                  // from about 0.51 on the gilt ramp at y = 11 to 0.64 at y = 6, where the inner
                  // outline begins.
                  if (y < 11 || y > h - 11) cloth = Gilt(0.2f + 0.6f * std::abs(y - h / 2.0f) / (h / 2.0f));
                  return cloth;
              });
    return c;
}

// The numbers follow the order of the icon IDs. ScreenWindowPicture passes only 0 to 4, so the
// default case stands for 4, healing.
Canvas Icon(int which) {
    Canvas c(28, 28);
    switch (which) {
        case 0:  // gold: a stack of coins
            for (int k = 3; k >= 0; --k) {
                const float cy = 20 - k * 4.0f;
                FillEllipseAA(c, 14, cy + 1.5f, 10, 4.5f, kGoldDark);
                FillEllipseAA(c, 14, cy, 10, 4.5f, k == 3 ? kGoldLight : kGold);
                StrokeEllipseAA(c, 14, cy, 10, 4.5f, 1, kInk);
            }
            break;
        case 1:  // beer: a wooden mug with foam
            FillRoundRectAA(c, 5, 8, 19, 26, 2, 0xFF7A4A22);
            for (int x = 7; x < 19; x += 4) StrokeLineAA(c, float(x), 9, float(x), 25, 1, 0xFF4A2A12);
            StrokeEllipseAA(c, 21, 17, 4, 5, 2, 0xFF5A3414);
            FillEllipseAA(c, 12, 8, 8, 4, 0xFFF4EEDC);
            FillEllipseAA(c, 9, 6, 4, 3, 0xFFFFFFF4);
            StrokeLineAA(c, 5, 26, 19, 26, 1.5f, kInk);
            break;
        case 2:  // mana: a blue flask
            FillEllipseAA(c, 14, 18, 9, 9, 0xFF1E3E9A);
            FillEllipseAA(c, 14, 19, 7, 6, 0xFF3A7AE8);
            FillEllipseAA(c, 11, 15, 2.5f, 2.5f, 0xFFC8E0FF);
            c.FillRect(11, 3, 6, 7, 0xFF8A9AB0);
            c.FillRect(10, 2, 8, 2, 0xFF6A4A28);
            StrokeEllipseAA(c, 14, 18, 9, 9, 1, kInk);
            break;
        case 3:  // morale: a pennant on a staff
            StrokeLineAA(c, 7, 3, 7, 26, 2, 0xFF6A4422);
            FillPolygonAA(c, {{8, 4}, {25, 9}, {8, 15}}, 0xFFC02828);
            // A lighter, smaller triangle over the upper part of the pennant gives it a lit fold.
            FillPolygonAA(c, {{8, 4}, {18, 7}, {8, 9}}, 0xFFE85A4A);
            FillEllipseAA(c, 7, 3, 2, 2, kGold);
            break;
        default:  // healing: a green leaf over a cross
            c.FillRect(11, 4, 6, 20, 0xFFE8E0D0);
            c.FillRect(4, 11, 20, 6, 0xFFE8E0D0);
            c.FrameRect(11, 4, 6, 20, 1, kInk);
            c.FrameRect(4, 11, 20, 6, 1, kInk);
            FillEllipseAA(c, 17, 17, 7, 4, 0xFF3A9A3A);
            StrokeLineAA(c, 11, 21, 23, 13, 1, 0xFF1E5A1E);
            break;
    }
    return c;
}

// A room: a back wall, a floor, a beam across the top, and what the trade keeps on its shelves.
Canvas MerchantRoom(int slot) {
    Canvas c(800, 600);
    // One wall colour for each slot, so slot must stay within 0 to 5; a further merchant needs an
    // entry here first.
    const uint32_t walls[6] = {0xFF7A5430, 0xFF4A4660, 0xFF6E6254, 0xFF5E6A3E, 0xFF7A6448, 0xFF6E5840};
    const bool stone = slot == 1 || slot == 2;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const float fx = float(x), fy = float(y);
            uint32_t p;
            // The wall ends at 440. On wooden walls y is scaled by 0.6, so boards of 30 come out
            // 50 pixels high on screen. The floor instead halves x, which draws its grain out
            // twice as long.
            if (y < 440)
                p = stone ? Stone(fx, fy, walls[slot], 700 + uint32_t(slot)) : Wood(fx, fy * 0.6f, walls[slot], 700 + uint32_t(slot), 30);
            else
                p = Wood(fx * 0.5f, fy, 0xFF5A3A20, 760 + uint32_t(slot), 22);
            // Warm light from a lamp in the middle of the room, dark corners.
            const float d = std::hypot((fx - 400) / 520, (fy - 230) / 420);
            // The middle of the light at 400, 230 gets 1.15. The lower left corner works out at
            // about 0.27 and is held at 0.35, so the corners stay readable.
            p = ScaleColor(p, std::clamp(1.15f - d * 0.75f, 0.35f, 1.2f));
            c.At(x, y) = p;
        }
    // The beam and the floor's edge.
    for (int x = 0; x < 800; ++x) {
        // The plank height equals the beam's 64 pixels, so the beam is a single board with its
        // seam only at the very top. It covers the wall painted there before.
        for (int y = 0; y < 64; ++y) c.At(x, y) = ScaleColor(Wood(float(x), float(y), 0xFF3E2412, 790, 64), 0.8f + 0.3f * y / 64);
        // Straddles the join at 440, hiding the hard change from wall to floor.
        for (int y = 436; y < 446; ++y) c.At(x, y) = ScaleColor(0xFF2A1A0C, 1.0f + 0.05f * (y - 436));
    }
    // Shelves on either side, each holding the trade's wares.
    auto shelf = [&](int x, int y, int w) {
        // y is the top of the board, and the wares are drawn upwards from that same y, so they
        // stand on it.
        c.FillRect(x, y, w, 8, 0xFF4A2C14);
        c.FillRect(x, y, w, 2, 0xFF8A6038);
        c.FillRect(x, y + 8, w, 3, 0xFF1E120A);
    };
    // x and y are the lower left of the ware. k varies the tone in three steps, 0.8, 0.9 and 1.0,
    // and for books their heights as well.
    auto ware = [&](int x, int y, int kind, int k) {
        const uint32_t hue[6] = {0xFF9A5A22, 0xFF3A5AD0, 0xFF9AA0A8, 0xFF3A8A3A, 0xFFB08040, 0xFF8A6A4A};
        const uint32_t col = ScaleColor(hue[kind], 0.8f + 0.1f * float(k % 3));
        switch (kind) {
            case 0:  // kegs and mugs
                FillRoundRectAA(c, float(x), float(y - 30), float(x + 26), float(y), 6, col);
                StrokeLineAA(c, float(x), float(y - 22), float(x + 26), float(y - 22), 2, 0xFF3A2410);
                StrokeLineAA(c, float(x), float(y - 8), float(x + 26), float(y - 8), 2, 0xFF3A2410);
                break;
            case 1:  // books and a glowing jar
                // The remainder gives uneven heights without a random source: for k = 0 the five
                // books stand 26, 33, 32, 31 and 30 high. Both the top and the height use it, so
                // their feet stay on the shelf.
                for (int b = 0; b < 5; ++b)
                    c.FillRect(x + b * 6, y - 26 - (b * 7 + k) % 8, 5, 26 + (b * 7 + k) % 8,
                               MixColor(0xFF6A1E1E, col, float(b) / 5));
                SoftGlow(c, float(x + 40), float(y - 12), 12, 0xAA6AA8FF);
                break;
            case 2:  // swords and shields
                StrokeLineAA(c, float(x + 6), float(y - 40), float(x + 6), float(y), 3, 0xFFC8CCD4);
                StrokeLineAA(c, float(x), float(y - 10), float(x + 12), float(y - 10), 3, 0xFF6A4422);
                FillEllipseAA(c, float(x + 28), float(y - 18), 12, 16, col);
                StrokeEllipseAA(c, float(x + 28), float(y - 18), 12, 16, 2, 0xFF4A3A20);
                break;
            case 3:  // jars of herbs
                FillRoundRectAA(c, float(x), float(y - 22), float(x + 18), float(y), 4, 0xFFB8C8B0);
                FillRoundRectAA(c, float(x + 2), float(y - 14), float(x + 16), float(y - 2), 3, col);
                c.FillRect(x + 3, y - 26, 12, 4, 0xFF6A4A28);
                break;
            default:  // pots and a candle
                FillEllipseAA(c, float(x + 12), float(y - 11), 12, 11, col);
                c.FillRect(x + 30, y - 20, 5, 20, 0xFFF0E8D0);
                SoftGlow(c, float(x + 32), float(y - 24), 8, 0xCCFFD070);
                break;
        }
    };
    // Slots above 4 share the pots and candles, and differ from slot 4 in wall colour and noise.
    const int kind = std::min(slot, 4);
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < 3; ++row) {
            // The shelves are 196 wide, so 24 on the left and 580 on the right leave the same 24
            // pixel margin. The middle stays free for the trade's own piece.
            const int x = side == 0 ? 24 : 580, y = 150 + row * 90;
            shelf(x, y, 196);
            // The last argument numbers the wares 0 to 23 through the room, so tones and book
            // heights vary from shelf to shelf.
            for (int k = 0; k < 4; ++k) ware(x + 8 + k * 48, y, kind, k + row * 4 + side * 12);
        }
    // The trade's own piece in the middle of the back wall, above what the screen lists.
    switch (slot) {
        case 0: {  // the tavern's hearth: a stone arch, logs and flames
            // Only the upper half of an ellipse centred on 400, 176 is visited, which makes the
            // arch. Its top touches the beam at 64.
            for (int y = 64; y < 176; ++y)
                for (int x = 320; x < 480; ++x) {
                    const float dx = (float(x) - 400) / 80, dy = (float(y) - 176) / 112;
                    if (dx * dx + dy * dy > 1) continue;
                    // A second, smaller ellipse about the same centre marks the opening. Between
                    // the two lies the stone, scaled by 1.6 so that its blocks are about 46 by 29
                    // pixels and suit a small arch.
                    const float inner = ((float(x) - 400) / 54) * ((float(x) - 400) / 54) + ((float(y) - 176) / 86) * ((float(y) - 176) / 86);
                    c.At(x, y) = inner < 1 ? 0xFF1A120C : Stone(float(x) * 1.6f, float(y) * 1.6f, 0xFF8A8070, 713);
                }
            // The glow goes over the dark opening first, then the logs, then the flames, so the
            // fire stands in front of the wood.
            SoftGlow(c, 400, 160, 90, 0x99FF8A20);
            StrokeLineAA(c, 366, 170, 430, 160, 7, 0xFF4A2A14);
            StrokeLineAA(c, 372, 160, 436, 172, 7, 0xFF5A3418);
            for (int k = 0; k < 5; ++k) {
                // The remainder staggers the flame tips at 118, 125, 119, 126 and 120.
                const float fx = 376 + k * 12.0f, top = 118 + float((k * 7) % 13);
                FillPolygonAA(c, {{fx - 9, 164}, {fx, top}, {fx + 9, 164}}, k % 2 ? 0xFFFF9A28 : 0xFFFFC040);
                FillPolygonAA(c, {{fx - 4, 164}, {fx, top + 18}, {fx + 4, 164}}, 0xFFFFF0A0);
            }
            break;
        }
        case 1:  // the mage's star chart
            FillEllipseAA(c, 400, 118, 56, 56, 0xFF141A3A);
            StrokeEllipseAA(c, 400, 118, 56, 56, 3, kGold);
            for (int s = 0; s < 14; ++s) {
                // A fixed angle step and a remainder scatter the stars the same way each time. The
                // radius runs from 10 to 51, which keeps them inside the chart's gold ring of 56.
                const float a = float(s) * 0.9f, r = 10 + float(s * 37 % 44);
                FillEllipseAA(c, 400 + std::cos(a) * r, 118 + std::sin(a) * r, 1.8f, 1.8f, 0xFFF0F0FF);
            }
            SoftGlow(c, 400, 118, 40, 0x663A6AFF);
            break;
        case 2:  // crossed swords over a shield
            FillEllipseAA(c, 400, 118, 40, 50, 0xFF8A2A22);
            StrokeEllipseAA(c, 400, 118, 40, 50, 4, kGold);
            StrokeLineAA(c, 340, 70, 460, 170, 5, 0xFFD0D4DC);
            StrokeLineAA(c, 460, 70, 340, 170, 5, 0xFFD0D4DC);
            break;
        case 3:  // herbs hung to dry
            for (int k = 0; k < 7; ++k) {
                const float x = 300 + k * 34.0f;
                // The strings start at 64, the lower edge of the beam, so the herbs seem to hang
                // from it.
                StrokeLineAA(c, x, 64, x, 96, 1.5f, 0xFF8A6A40);
                FillEllipseAA(c, x, 108, 9, 16, MixColor(0xFF2E6A2A, 0xFF7AA040, float(k % 3) / 3));
            }
            break;
        default:  // a window onto the street
            c.FillRect(340, 72, 120, 96, 0xFF9AB8D8);
            c.FrameRect(340, 72, 120, 96, 6, 0xFF3A2410);
            c.FillRect(397, 72, 6, 96, 0xFF3A2410);
            c.FillRect(340, 117, 120, 6, 0xFF3A2410);
            break;
    }
    // Grain and dithering work on the finished picture, so anything new in the room belongs above
    // these calls. Dithering comes last because it prepares the smooth lamplight for 16-bit
    // colour, where it would otherwise show bands.
    AddGrain(c, 0, 0, 800, 600, 3, 0.04f, 909 + uint32_t(slot));
    DitherFor565(c);
    return c;
}

Canvas TransferRoom() {
    // A war tent: canvas walls, a map table, and two racks where the units stand ready.
    Canvas c(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const float fx = float(x), fy = float(y);
            // The noise inside the sine bends the folds, which would otherwise be straight upright
            // stripes about 209 pixels apart.
            const float fold = 0.85f + 0.15f * std::sin(fx * 0.03f + FractalNoise(fx, fy, 80, 2, 31) * 2);
            uint32_t p = ScaleColor(0xFFB09468, fold * (0.75f + 0.35f * FractalNoise(fx, fy, 30, 4, 32)));
            const float d = std::hypot((fx - 400) / 560, (fy - 300) / 460);
            c.At(x, y) = ScaleColor(p, std::clamp(1.2f - d * 0.8f, 0.3f, 1.2f));
        }
    // Two racks of 335 leave 45 pixels at either side and 40 between them, so the pair is centred
    // on the 800 pixel screen.
    for (int x0 : {45, 420}) {
        // Each rack is painted on its own canvas, so wood and shadow are reckoned from its corner.
        // The shadow needs the finished wood beneath it, and the rim goes on only after the board
        // is drawn in place.
        Canvas board(335, 420);
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < 335; ++x) board.At(x, y) = Wood(float(x), float(y), 0xFF4E3018, 33 + uint32_t(x0), 44);
        InnerShadow(board, 8, 8, 319, 404, 10);
        c.Draw(board, x0, 110);
        GiltRim(c, x0, 110, 335, 420, 5);
    }
    // The campaign map spread on the table between them: a river, a road and the next mission's mark.
    FillRoundRectAA(c, 200, 540, 600, 600, 8, 0xFF5A3A20);
    Canvas map = Parchment(380, 56, true, 35);
    c.Draw(map, 210, 546);
    for (int i = 0; i < 40; ++i) {
        // Both ends of a piece take their height from the same sine, so each piece starts where
        // the last one ended and the river has no breaks.
        const float x0 = 215 + i * 9.5f, x1 = x0 + 9.5f;
        StrokeLineAA(c, x0, 570 + 8 * std::sin(x0 * 0.03f), x1, 570 + 8 * std::sin(x1 * 0.03f), 3, 0xFF4A78B0);
    }
    StrokeLineAA(c, 250, 590, 330, 556, 2, 0xFF7A5030);
    StrokeLineAA(c, 330, 556, 470, 586, 2, 0xFF7A5030);
    FillEllipseAA(c, 470, 586, 5, 5, 0xFFB02020);
    StrokeLineAA(c, 540, 552, 560, 572, 3, 0xFF8A2020);
    StrokeLineAA(c, 560, 552, 540, 572, 3, 0xFF8A2020);
    AddGrain(c, 0, 0, 800, 600, 3, 0.03f, 34);
    DitherFor565(c);
    return c;
}

Canvas EncyclopediaPage(int kind) {
    // An open book: the creature painted on the left page, the right page left for its text,
    // the three marks of the categories at the foot and page corners to turn.
    Canvas c(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const float fx = float(x), fy = float(y);
            const float n = FractalNoise(fx, fy, 40, 4, 61);
            c.At(x, y) = ScaleColor(0xFF5A2A1A, 0.75f + 0.35f * n);
        }
    // The pages meet at x = 400, from 30 to 400 and from 400 to 770. The gutter's shadow is
    // centred on that line and must follow if the pages move.
    Canvas left = Parchment(370, 500, false, 62), right = Parchment(370, 500, false, 63);
    c.Draw(left, 30, 20);
    c.Draw(right, 400, 20);
    // The gutter's shadow.
    for (int y = 20; y < 520; ++y)
        for (int x = 380; x < 420; ++x) {
            // t is 1 at the fold and falls to 0 at 20 pixels from it. Squaring it keeps the shadow
            // tight: 0.55 of the brightness at the fold, but about 0.89 halfway out.
            const float t = 1 - std::abs(float(x) - 400) / 20;
            c.At(x, y) = ScaleColor(c.Get(x, y), 1 - 0.45f * t * t);
        }
    Canvas picture = UnitEncyclopediaPicture(kind, 300, 300);
    c.Draw(picture, 65, 110);
    // Starts 4 pixels outside the 300 pixel picture and is 4 thick, so it frames the picture
    // without covering any of it.
    GiltRim(c, 61, 106, 308, 308, 4);
    // Page corners to turn.
    FillPolygonAA(c, {{30, 60}, {58, 60}, {30, 88}}, 0xFFC8AE78);
    FillPolygonAA(c, {{770, 60}, {742, 60}, {770, 88}}, 0xFFC8AE78);
    // The categories' marks: a claw, a helmet and a skull.
    const float xs[3] = {533, 613, 683};
    for (int k = 0; k < 3; ++k) {
        FillRoundRectAA(c, xs[k] - 15, 515, xs[k] + 15, 575, 6, 0xFF3A1E12);
        StrokeLineAA(c, xs[k] - 14, 516, xs[k] + 14, 516, 2, kGold);
        const uint32_t ink = 0xFFE8D8B0;
        if (k == 0) {
            // The three strokes stand 6 apart at the top and 8 at the bottom, so the claw spreads
            // downwards.
            for (int f = -1; f <= 1; ++f) StrokeLineAA(c, xs[k] + f * 6.0f, 532, xs[k] + f * 8.0f, 556, 3, ink);
        } else if (k == 1) {
            FillEllipseAA(c, xs[k], 545, 11, 12, ink);
            c.FillRect(int(xs[k]) - 11, 545, 22, 12, ink);
            // The helmet's slit, like the skull's eyes below, uses the colour of the tab itself
            // and so reads as a hole. Change the tab's colour and these must change with it.
            c.FillRect(int(xs[k]) - 2, 540, 4, 16, 0xFF3A1E12);
        } else {
            FillEllipseAA(c, xs[k], 542, 11, 11, ink);
            c.FillRect(int(xs[k]) - 6, 550, 12, 9, ink);
            FillEllipseAA(c, xs[k] - 4, 542, 3, 3, 0xFF3A1E12);
            FillEllipseAA(c, xs[k] + 4, 542, 3, 3, 0xFF3A1E12);
        }
    }
    DitherFor565(c);
    return c;
}

}  // namespace

// The small pieces are stored with word runs and the full 800 by 600 pictures with LZRW1KH. An ID
// that matches none of the ranges gives null, which the caller has to expect.
std::unique_ptr<Gfx::TSprite> ScreenWindowPicture(int32_t id) {
    if (id == kCellFrameID) return MakeSprite(id, {CellFrame()}, 9, 11, false, Gfx::encWordRun);
    if (id == kButtonID) return MakeSprite(id, {Button()}, 0, 0, false, Gfx::encWordRun);
    if (id == kBannerID) return MakeSprite(id, {Banner()}, 0, 0, false, Gfx::encWordRun);
    if (id >= kFirstIconID && id < kFirstIconID + 5)
        return MakeSprite(id, {Icon(id - kFirstIconID)}, 14, 14, false, Gfx::encWordRun);
    if (id == kTransferRoomID) return MakeSprite(id, {TransferRoom()}, 0, 0, false, Gfx::encLZRW1KH);
    // The offset from the first room is the slot MerchantRoom uses to index its wall colours, so
    // kMerchantRooms must not exceed the six it has.
    if (id >= kMerchantRoomPictures && id < kMerchantRoomPictures + kMerchantRooms)
        return MakeSprite(id, {MerchantRoom(id - kMerchantRoomPictures)}, 0, 0, false, Gfx::encLZRW1KH);
    if (id >= kFirstEncyclopediaPage && id <= kLastEncyclopediaPage)
        return MakeSprite(id, {EncyclopediaPage(id - 100)}, 0, 0, false, Gfx::encLZRW1KH);
    return nullptr;
}

// The position alone chooses the painter; id is only passed on to the sprite.
std::unique_ptr<Gfx::TSprite> ScreenInterfaceSprite(int32_t id, int position) {
    if (position == kShadedPanel) {
        // Premultiplied pixels and the blend mode in the format word belong together: the high
        // byte names the blend and the low byte is 32. Changing one without the other would blend
        // the panel with the wrong colours.
        auto sprite = MakeSprite(id, {MultipliedByAlpha(ShadedPanel())}, 0, 0, true, Gfx::encRaw);
        sprite->FormatWord = uint16_t(Gfx::blendPremultiplied << 8 | 32);
        return sprite;
    }
    if (position == kBuildingPortraitFrame) return MakeSprite(id, {PortraitWindow(100, 9)}, 0, 0, false, Gfx::encWordRun);
    // The 8, 8 equals the border, the corner of the clear opening, so it must follow if the
    // border's width changes.
    if (position == kUnitPictureFrame) return MakeSprite(id, {PortraitWindow(96, 8)}, 8, 8, false, Gfx::encWordRun);
    if (position == kDetailPanel) return MakeSprite(id, {DetailPanel()}, 0, 0, false, Gfx::encWordRun);
    return nullptr;
}

}  // namespace MkData
