// Step "videos": the nine short videos the video table names, drawn frame by frame and encoded
// with their sound into the data folder's "Video" folder: three intro scenes, the victory after
// the first mission, the campaign's end (a wide picture, shown between bands) and four defeats.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>

#include "front_art.h"
#include "noise.h"
#include "raster.h"
#include "sample_pictures.h"
#include "audio_synth.h"
#include "definitions_tables.h"
#include "image_file.h"
#include "platform/video_decoder.h"
#include "platform/video_encoder.h"

namespace MkData {

namespace {

constexpr int kRate = 15;  // pictures per second: drawn animation needs no more
// The synthesiser calls and the encoder have to agree on this rate, otherwise the sound would
// drift from the pictures and change pitch.
constexpr int kSoundRate = Platform::kVideoAudioRate;
// Colours are 0xAARRGGBB with alpha in the top byte, so 0xFF is opaque and 0x00 leaves nothing
// visible.
constexpr uint32_t kGoldText = 0xFFF0D070;
constexpr uint32_t kDarkRim = 0xFF1A1008;

// Fills the whole canvas with opaque colour, which also wipes the previous picture: Encode reuses
// one canvas, so each scene calls this before drawing anything else. With the horizon at 230, row
// 115 gets an even mix of both colours. The lower limit of 1 avoids a division by zero.
void SkyGradient(Canvas& c, int horizon, uint32_t top, uint32_t bottom) {
    for (int y = 0; y < c.Height(); ++y) {
        uint32_t colour = MixColor(top, bottom, float(y) / float(std::max(1, horizon))) | 0xFF000000;
        for (int x = 0; x < c.Width(); ++x) c.At(x, y) = colour;
    }
}

// The text is drawn once onto a layer of its own. The scenes then fade or move that layer with
// LayOver instead of setting the text again for every picture.
Canvas TitleLayer(int w, int h, const std::string& text, int size, double baseline, uint32_t colour) {
    Canvas layer(w, h);
    DrawTrueTypeText(layer, text, "DejaVuSerif-Bold.ttf", size, float(w) / 2, float(baseline), colour, true, 3, kDarkRim);
    return layer;
}

// A polygon given in doubles, as the scenes compute their points.
void Shape(Canvas& c, std::initializer_list<std::pair<double, double>> points, uint32_t colour) {
    std::vector<PointF> polygon;
    for (const auto& [x, y] : points) polygon.push_back({float(x), float(y)});
    FillPolygonAA(c, polygon, colour);
}

// A straight ramp, held at 0 before the start and at 1 after the end. Ease(2.0, 1.5, 2.4) is 0.5 /
// 0.9, about 0.56. The two times must differ, since their distance is the divisor.
double Ease(double t, double from, double to) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

// A scene is a recipe: the functions below paint its still layers at once, but moving pictures and
// sound arise when Encode calls the two closures. The draw closure depends on t alone and keeps no
// state between pictures. The sound should last as long as the seconds given here.
struct Video {
    int width, height;
    double seconds;
    std::function<void(Canvas&, double)> draw;  // the picture at time t
    std::function<Signal()> sound;
};

// --- Intro 1: dawn breaks over the castle, the title rises.
Video DawnOverThornvale() {
    const int w = 400, h = 300;
    // The closure outlives this function, so the layers are held by shared pointers. Copying a
    // Video, as the list in WriteVideos does, then copies pointers and not whole pictures.
    auto far = std::make_shared<Canvas>(w, h), near = std::make_shared<Canvas>(w, h);
    Skyline(*far, 150, 205, 90, 0xFF39456A, 0xFF2A3350, 11);
    Skyline(*near, 215, 250, 140, 0xFF24361E, 0xFF101A0C, 12);
    CastleSilhouette(*near, w * 0.5, 236, 95, 0xFF141A10, 0);
    auto lights = std::make_shared<Canvas>(w, h);
    // The same castle at the same place and size, this time with a transparent body, so that just
    // its lights are on this layer. Kept apart from the dark castle, they can go out as the day
    // comes.
    CastleSilhouette(*lights, w * 0.5, 236, 95, 0x00000000, 0xFFFFD070);
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, "Thornvale", 52, 96, kGoldText));
    std::vector<PointF> stars;
    // The places are computed once, outside the closure, so the stars stand still from picture to
    // picture. The factor of 170 scales them to the sky above the horizon row, 230.
    for (int i = 0; i < 70; ++i) stars.push_back({LatticeValue(i, 3, 5) * float(w), LatticeValue(i, 9, 6) * 170});
    return {w, h, 3.2,
            [=](Canvas& c, double t) {
                // This one value drives the sky, stars, sun and castle lights, which keeps them in
                // step. At t = 1.4 it is 0.5, so the stars are half faded and the sun stands at
                // 235 - 37.5 = 197.5.
                double dawn = Ease(t, 0.2, 2.6);
                SkyGradient(c, 230, MixColor(0xFF060A22, 0xFF3C5C98, dawn), MixColor(0xFF1C2450, 0xFFF0A060, dawn));
                for (const PointF& s : stars) c.Blend(int(s.x), int(s.y), 0xFFFFFFF0, float(1 - dawn));
                double sunY = 235 - 75 * dawn;
                SoftGlow(c, w * 0.72, sunY, 90, WithAlpha(0xFFFFC060, int(200 * dawn)));
                FillEllipseAA(c, float(w * 0.72), float(sunY), float(17), float(17), MixColor(0xFFE06030, 0xFFFFF0B0, dawn));
                // The land is laid over the sun, so the sun appears to come up from behind the
                // hills. The lights follow the near layer, as the dark castle would otherwise
                // cover them.
                LayOver(c, *far, 1);
                LayOver(c, *near, 1);
                LayOver(c, *lights, 1 - dawn);
                // The title fades in while it rises its last 12 pixels. At t = 2.0 its opacity is
                // about 0.56 and it still sits 5 pixels low.
                LayOver(c, *title, Ease(t, 1.5, 2.4), 0, int(12 * (1 - Ease(t, 1.5, 2.4))));
            },
            [] {
                Signal s = Silence(kSoundRate, 2, 3.2);
                // The two notes below 200 Hz are panned to one side and the two higher ones to the
                // other, which spreads the chord.
                for (double f : {110.0, 164.8, 220.0, 277.2})
                    MixInto(s, ToStereo(Tone(kSoundRate, f, 3.2, {{1, 0.6}, {2, 0.2}, {3, 0.08}}, 1.4, 1.2), f < 200 ? -0.3 : 0.3), 0, 0.18);
                // Overtones at 2.76 and 5.4 times the base are not whole multiples, which gives
                // the ring of a bell. It starts at 1.5 s, the moment the title begins to appear,
                // and its 1.6 s end inside the 3.2 s of the scene.
                MixInto(s, ToStereo(Tone(kSoundRate, 880, 1.6, {{1, 0.5}, {2.76, 0.3}, {5.4, 0.1}}, 0.002, 1.4), 0), 1.5, 0.35);
                // Sound that starts or stops at full level clicks, so both ends are faded.
                FadeEdges(s, 0.05);
                return s;
            }};
}

// --- Intro 2: the five houses' banners wave on the hill.
Video FiveBanners() {
    const int w = 400, h = 300;
    auto hill = std::make_shared<Canvas>(w, h);
    Skyline(*hill, 150, 190, 200, 0xFF6E7E96, 0xFF55637A, 21);
    Skyline(*hill, 228, 246, 260, 0xFF4A7A34, 0xFF22401A, 22);
    // The grain starts at row 220, so it roughens the near hill and leaves the distant ridge above
    // it smooth.
    AddGrain(*hill, 0, 220, w, h - 220, 12, 0.12, 23);
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, "Päť rodov. Jedna zem.", 26, 70, kGoldText));
    return {w, h, 2.6,
            [=](Canvas& c, double t) {
                SkyGradient(c, 220, 0xFF4A78C0, 0xFFB8D0E8);
                for (int k = 0; k < 3; ++k) {
                    // The clouds move at 12, 16 and 20 pixels per second. The second starts at 60
                    // + 150 - 80 = 130 and is at 162 after two seconds. The remainder runs over
                    // the width plus 80 pixels on either side, so a cloud would change sides
                    // outside the picture or at its very edge.
                    double x = std::fmod(60 + k * 150 + t * (12 + 4 * k), w + 160) - 80;
                    for (int p = 0; p < 4; ++p) FillEllipseAA(c, float(x + p * 22), float(60 + k * 24 + (p % 2) * 6), float(20 - (p % 2) * 4), float(20 - (p % 2) * 4), 0xC0F4F6FA);
                }
                LayOver(c, *hill, 1);
                for (int b = 0; b < 5; ++b) {
                    // The last pole stands at 56 + 4 * 72 = 344, and its cloth reaches 56 pixels
                    // further, exactly to the right edge at 400.
                    const double px = 56 + b * 72, ground = 232, top = 120;
                    StrokeLineAA(c, px, ground, px, top, 4, 0xFF3A2410);
                    FillEllipseAA(c, float(px), float(top - 2), float(4), float(4), 0xFFD8B040);
                    // The cloth: a strip whose free end waves the most.
                    std::vector<PointF> cloth;
                    const int n = 12;
                    for (int i = 0; i <= n; ++i) {
                        double u = double(i) / n;
                        // The swing is multiplied by u: at the pole it is zero, so the cloth stays
                        // attached, and at the free end it is 6 pixels. Adding b to the phase
                        // keeps neighbouring banners from moving alike.
                        cloth.push_back({float(px + 2 + u * 54), float(top + 4 + std::sin(t * 7 + u * 4 + b) * 6 * u)});
                    }
                    // The lower edge runs back from the free end to the pole, so that the points
                    // go once round the outline. In the other direction the polygon would cross
                    // itself. Its phase is 0.6 ahead, which makes the cloth seem to twist.
                    for (int i = n; i >= 0; --i) {
                        double u = double(i) / n;
                        cloth.push_back({float(px + 2 + u * 54), float(top + 36 + std::sin(t * 7 + u * 4 + b + 0.6) * 6 * u)});
                    }
                    uint32_t colour = PlayerColor(b);
                    FillPolygonAA(c, cloth, ScaleColor(colour, 0.55f));
                    // The darker cloth is already on the canvas; the bright one is moved 1.5
                    // pixels left and drawn over it, so a dark rim remains at the free end.
                    for (PointF& p : cloth) p.x -= 1.5f;
                    FillPolygonAA(c, cloth, colour);
                    // The emblem uses the cloth's own wave at u = 0.5: phase 0.5 * 4 = 2 and a
                    // swing of 6 * 0.5 = 3. It therefore rides with the cloth instead of sliding
                    // over it.
                    FillEllipseAA(c, float(px + 28), float(top + 20 + std::sin(t * 7 + 2 + b) * 3), float(6), float(6), 0xFFF0E0B0);
                }
                LayOver(c, *title, Ease(t, 0.6, 1.4));
            },
            [] {
                Signal s = Silence(kSoundRate, 2, 2.6);
                // The beats fall every 0.48 s from 0 to 1.92, and the last one ends at 2.37,
                // before the scene's 2.6 s are over.
                for (int beat = 0; beat < 5; ++beat)
                    MixInto(s, ToStereo(Tone(kSoundRate, 65, 0.45, {{1, 1}, {1.5, 0.3}}, 0.003, 0.35), 0), beat * 0.48, 0.5);
                MixInto(s, ToStereo(Sweep(kSoundRate, 196, 262, 1.2, 1, 0.15, 0.5), 0), 0.9, 0.25);
                FadeEdges(s, 0.05);
                return s;
            }};
}

// --- Intro 3: a dragon crosses the evening sky.
Video DragonAtDusk() {
    const int w = 400, h = 300;
    auto land = std::make_shared<Canvas>(w, h);
    Skyline(*land, 120, 200, 70, 0xFF402838, 0xFF2A1A28, 31);
    Skyline(*land, 220, 250, 120, 0xFF1E1418, 0xFF0C0808, 32);
    CastleSilhouette(*land, w * 0.3, 240, 70, 0xFF0C0808, 0xFFFF9040);
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, "Obrana sa začína", 30, 276, 0xFFFFC080));
    return {w, h, 2.6,
            [=](Canvas& c, double t) {
                // The picture is built from back to front: sky, glow, sun, land, then the dragon,
                // which passes in front of them, and the title on top.
                SkyGradient(c, 220, 0xFF281838, 0xFFE05830);
                SoftGlow(c, w * 0.66, 150, 140, 0xC0FF9040);
                FillEllipseAA(c, float(w * 0.66), float(150), float(22), float(22), 0xFFFFC070);
                LayOver(c, *land, 1);
                // The dragon: tail, body, neck and horned head, and two bat wings that beat.
                const double x = -70 + t / 2.6 * (w + 140), y = 92 - 18 * std::sin(t * 1.3);
                // All parts of the dragon are placed relative to x and y, so moving that point
                // moves the whole figure. It enters at -70, is at 200 halfway through the 2.6 s
                // and leaves at 470, outside the picture at both ends.
                const double beat = std::sin(t * 8);
                const uint32_t dark = 0xFF140A10;
                // The lift says how far the wing is raised, from 1 (up) to -1 (down). Rows count
                // downwards, so at 1 the tip is 54 pixels above y, and at -1 it is 38 below.
                auto wing = [&](double lift, uint32_t colour) {
                    const double tipX = x - 14, tipY = y - 8 - 46 * lift;
                    Shape(c, {{x + 6, y - 6}, {tipX + 10, tipY + 6}, {tipX, tipY}, {tipX - 8, y - 8 - 22 * lift},
                                {x - 18, y - 4 - 10 * lift}, {x - 12, y - 2 - 4 * lift}, {x - 20, y + 2}, {x - 4, y + 2}},
                         colour);
                    StrokeLineAA(c, x + 6, y - 6, tipX, tipY, 2.5, colour);
                };
                // The far wing is drawn before the body, which covers its root; the near wing
                // comes after the body for the same reason. It beats against the near one and with
                // a smaller stroke.
                wing(-beat * 0.7, MixColor(dark, 0xFF7A3848, 0.45));  // the far wing, lit by the sunset
                // The tail is eight joined strokes that thin from 7 pixels to 1.75. Its sway grows
                // with the distance from the body, so the root stays in place.
                for (int k = 0; k < 8; ++k) {
                    double u = k / 8.0, v = (k + 1) / 8.0;
                    auto tx = [&](double a) { return x - 10 - a * 48; };
                    auto ty = [&](double a) { return y + 3 + std::sin(t * 5 - a * 4) * 6 * a; };
                    StrokeLineAA(c, tx(u), ty(u), tx(v), ty(v), 7 - 6 * u, dark);
                }
                // The point of the tail repeats the tail formula at its end, a = 1, which gives x
                // - 58 and a phase of -4. The two must be changed together or the point comes off
                // the tail.
                Shape(c, {{x - 58, y + 3 + std::sin(t * 5 - 4) * 6}, {x - 66, y - 3 + std::sin(t * 5 - 4) * 6},
                            {x - 64, y + 9 + std::sin(t * 5 - 4) * 6}},
                        dark);
                Shape(c, {{x - 16, y + 1}, {x - 4, y - 8}, {x + 12, y - 7}, {x + 18, y - 2}, {x + 6, y + 7}, {x - 10, y + 7}}, dark);
                StrokeLineAA(c, x + 12, y - 4, x + 26, y - 14, 6, dark);
                Shape(c, {{x + 22, y - 18}, {x + 40, y - 14}, {x + 40, y - 11}, {x + 25, y - 9}}, dark);
                Shape(c, {{x + 25, y - 17}, {x + 18, y - 25}, {x + 29, y - 18}}, dark);
                FillEllipseAA(c, float(x + 32), float(y - 14.5), float(1.2), float(1.2), 0xFFFFC040);
                StrokeLineAA(c, x - 6, y + 6, x - 8, y + 14, 3, dark);  // legs tucked in flight
                StrokeLineAA(c, x + 6, y + 6, x + 8, y + 13, 3, dark);
                wing(beat, dark);
                LayOver(c, *title, Ease(t, 1.2, 2.0));
            },
            [] {
                Signal s = Silence(kSoundRate, 2, 2.6);
                MixInto(s, ToStereo(NoiseBurst(kSoundRate, 2.6, 400, 900, 0.6, 0.8, 33), -0.2), 0, 0.35);
                MixInto(s, ToStereo(Sweep(kSoundRate, 180, 70, 1.1, 1, 0.08, 0.7), 0.3), 0.8, 0.4);
                FadeEdges(s, 0.05);
                return s;
            }};
}

// --- After the first victory: fireworks over the castle.
Video Victory() {
    const int w = 400, h = 300;
    auto land = std::make_shared<Canvas>(w, h);
    Skyline(*land, 210, 240, 150, 0xFF2E5A2A, 0xFF16301A, 41);
    CastleSilhouette(*land, w * 0.5, 236, 110, 0xFF3A3036, 0xFFFFE090);
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, "Víťazstvo!", 44, 280, kGoldText));
    return {w, h, 2.8,
            [=](Canvas& c, double t) {
                SkyGradient(c, 230, 0xFF0A1030, 0xFF30285A);
                for (int burst = 0; burst < 5; ++burst) {
                    // A burst starts every 0.45 s and lives 1.2 s, so up to three are visible at
                    // once. The sound below uses the same spacing to put a bang on each start.
                    double start = burst * 0.45, age = t - start;
                    if (age < 0 || age > 1.2) continue;
                    // The remainders scatter the bursts in a repeatable way within x from 70 to
                    // 330 and y from 50 to 120. For burst 2, 274 leaves 14 and 106 leaves 36, so
                    // it opens at (84, 86).
                    double cx = 70 + std::fmod(burst * 137.0, 260), cy = 50 + std::fmod(burst * 53.0, 70);
                    uint32_t colour = PlayerColor(1 + burst % 4);
                    // Falls from 255 to 0 over the life of the burst; at age 0.6 it is 127. The
                    // age test above keeps it from going negative.
                    const int fade = int(255 * (1.2 - age) / 1.2);
                    SoftGlow(c, cx, cy, 70 * std::sqrt(age) + 10, WithAlpha(colour, fade / 3));
                    for (int k = 0; k < 24; ++k) {
                        double a = k * 2 * M_PI / 24;
                        // Where a spark is s seconds after the bang. The square root makes it
                        // shoot out fast and then slow down, and the squared term lets it fall:
                        // after one second it is 64 pixels out and 22 down.
                        auto at = [&](double s) {
                            double r = 64 * std::sqrt(s);
                            return PointF{float(cx + std::cos(a) * r), float(cy + std::sin(a) * r + 22 * s * s)};
                        };
                        // The streak joins the spark to its place 0.18 s earlier. A younger spark
                        // has no such place, and the limit at 0 keeps a negative age out of the
                        // square root.
                        PointF head = at(age), tail = at(std::max(0.0, age - 0.18));
                        StrokeLineAA(c, tail.x, tail.y, head.x, head.y, 2.2, WithAlpha(colour, fade * 2 / 3));
                        FillEllipseAA(c, float(head.x), float(head.y), float(2.2), float(2.2), WithAlpha(Lighter(colour, 0.6f), fade));
                    }
                }
                // The land goes over the fireworks, so low sparks vanish behind the hills and the
                // castle.
                LayOver(c, *land, 1);
                LayOver(c, *title, Ease(t, 0.4, 1.1));
            },
            [] {
                Signal s = Music(kSoundRate, 1, 90, false, 3);
                // The music is brought to the length of the pictures, cut or filled up with
                // silence. The samples of both channels alternate, so whole sample pairs are
                // counted first and then doubled. The bangs are mixed in afterwards.
                s.samples.resize(size_t(2.8 * kSoundRate) * 2);
                for (int burst = 0; burst < 5; ++burst)
                    MixInto(s, ToStereo(NoiseBurst(kSoundRate, 0.5, 3000, 800, 0.002, 0.4, 40 + uint32_t(burst)), burst % 2 ? 0.5 : -0.5), burst * 0.45, 0.5);
                FadeEdges(s, 0.1);
                return s;
            }};
}

// --- The end of the campaign: a wide picture of the freed land at sunrise.
Video Finale() {
    const int w = 480, h = 270;
    auto land = std::make_shared<Canvas>(w, h);
    Skyline(*land, 120, 170, 110, 0xFF7A6A8A, 0xFF5A5070, 51);
    Skyline(*land, 190, 215, 160, 0xFF4C8A3A, 0xFF2A5020, 52);
    AddGrain(*land, 0, 185, w, h - 185, 10, 0.1, 53);
    CastleSilhouette(*land, w * 0.5, 205, 90, 0xFF524A50, 0xFFFFE8A0);
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, "Thornvale je slobodný", 32, 64, kGoldText));
    auto rays = std::make_shared<Canvas>(w, h);
    for (int ray = 0; ray < 12; ++ray) {
        // Twelve rays stand 30 degrees apart, each 0.16 radians wide. Their length of 400 passes
        // the farthest corner, about 283 pixels from the centre, so no ray ends inside the
        // picture.
        const double a = ray * M_PI / 6 + 0.1, sx = w * 0.5, sy = 150;
        Shape(*rays, {{sx, sy}, {sx + std::cos(a - 0.08) * 400, sy + std::sin(a - 0.08) * 400},
                        {sx + std::cos(a + 0.08) * 400, sy + std::sin(a + 0.08) * 400}},
                0x40FFF4D0);
    }
    return {w, h, 3.0,
            [=](Canvas& c, double t) {
                SkyGradient(c, 200, 0xFF5C88C8, 0xFFFFD8A0);
                // The strength of the rays swings between 0.2 and 1. One swing takes about 3 s,
                // the length of the scene.
                LayOver(c, *rays, 0.6 + 0.4 * std::sin(t * 2.1));
                SoftGlow(c, w * 0.5, 150, 110, 0xC0FFE8A0);
                LayOver(c, *land, 1);
                LayOver(c, *title, Ease(t, 0.6, 1.6));
            },
            [] {
                Signal s = Music(kSoundRate, 2, 120, false, 8);
                s.samples.resize(size_t(3.0 * kSoundRate) * 2);
                // The piece is cut at 3 s wherever it happens to be, so it gets a longer fade than
                // the other scenes to let it die away.
                FadeEdges(s, 0.3);
                return s;
            }};
}

// --- A lost mission: the castle burns under a dark sky; four variants by text and tone.
Video Defeat(int variant) {
    // The variant must be 0 to 3, because it indexes both tables below without a check. It also
    // changes the seed of the hills and the pitch of the sound.
    const int w = 400, h = 300;
    static const char* texts[4] = {"Porážka", "Hrad padol", "Vojsko je rozprášené", "Temnota víťazí"};
    // Being static, the table is still there when the draw closure reads it, long after this
    // function has returned.
    static const uint32_t skies[4] = {0xFF3A1410, 0xFF2A2024, 0xFF1C2430, 0xFF100818};
    auto land = std::make_shared<Canvas>(w, h);
    Skyline(*land, 200, 236, 120, 0xFF201818, 0xFF0A0808, 60 + uint32_t(variant));
    CastleSilhouette(*land, w * 0.5, 236, 90, 0xFF0A0606, 0xFFFF6020);
    // Variant 2 has the longest text and is set at size 28 instead of 38.
    auto title = std::make_shared<Canvas>(TitleLayer(w, h, texts[variant], variant == 2 ? 28 : 38, 92, 0xFFE0D0C0));
    return {w, h, 2.2,
            [=](Canvas& c, double t) {
                SkyGradient(c, 230, skies[variant], 0xFF804030);
                for (int k = 0; k < 3; ++k) {
                    // Each glow varies between half and full strength, and the offset by k keeps
                    // the three from pulsing together. They are drawn before the land, so the fire
                    // shines from behind the castle.
                    double flicker = 0.75 + 0.25 * std::sin(t * 13 + k * 2.1);
                    SoftGlow(c, w * 0.5 + (k - 1) * 60, 160 - (k == 1) * 20, 46, WithAlpha(0xFFFF6A20, int(200 * flicker)));
                }
                LayOver(c, *land, 1);
                // Smoke rising from the towers, embers drifting up.
                for (int k = 0; k < 10; ++k) {
                    // Each puff lives through ages 0 to 1 in about 1.7 s and then starts again.
                    // Steps of 0.1 spread the ten puffs evenly over that cycle, so the smoke never
                    // breaks off. A puff has faded to nothing at age 1, which hides its jump back
                    // to the bottom.
                    double age = std::fmod(t * 0.6 + k * 0.1, 1.0);
                    double x = w * 0.5 + (k % 3 - 1) * 40 + std::sin(k + t) * 12 * age;
                    SoftGlow(c, x, 150 - age * 130, 20 + 30 * age, WithAlpha(0xFF6A6262, int(210 * (1 - age))));
                }
                for (int k = 0; k < 24; ++k) {
                    // The embers loop like the smoke but faster, in 1.25 s; 24 steps of 0.043 fill
                    // about one cycle.
                    double age = std::fmod(t * 0.8 + k * 0.043, 1.0);
                    FillEllipseAA(c, float(w * 0.5 + std::sin(k * 2.3) * 70 + age * 20), float(200 - age * 160), float(1.3), float(1.3), WithAlpha(0xFFFF8030, int(255 * (1 - age))));
                }
                LayOver(c, *title, Ease(t, 0.5, 1.2));
            },
            [variant] {
                Signal s = Silence(kSoundRate, 2, 2.2);
                // Each variant is one semitone higher: 55 Hz for variant 0, about 65.4 Hz for
                // variant 3. The ratios below add a minor third and a fifth, a minor chord.
                const double root = 55 * std::pow(2.0, variant / 12.0);
                for (double ratio : {1.0, 1.189, 1.498})
                    MixInto(s, ToStereo(Tone(kSoundRate, root * ratio, 2.2, {{1, 0.7}, {2, 0.25}}, 0.4, 1.0), ratio > 1.2 ? 0.4 : -0.4), 0, 0.3);
                MixInto(s, ToStereo(NoiseBurst(kSoundRate, 1.4, 200, 120, 0.05, 1.0, 70 + uint32_t(variant)), 0), 0.3, 0.4);
                FadeEdges(s, 0.05);
                return s;
            }};
}

// The encoder writes to a path, so the video passes through a scratch file and is read back as
// bytes. The sound follows after the last picture, and a failure is reported once the scratch
// files are gone.
Bytes Encode(const Video& video, const std::string& name) {
    char scratch[] = "/tmp/mkdata-video-XXXXXX";
    int fd = mkstemp(scratch);
    if (fd < 0) throw std::runtime_error("no scratch file for the video " + name);
    close(fd);
    // mkstemp has created an empty file that holds the unique name; the video goes beside it under
    // that name with an ending. Two files therefore have to be removed.
    const std::string path = std::string(scratch) + ".avi";
    std::string error;
    bool ok = false;
    {
        // The encoder lives in this inner block, so it is finished and destroyed before the file
        // is opened for reading. If it cannot be created, ok stays false and error holds the
        // reason.
        auto encoder = Platform::VideoEncoder::Create(path, video.width, video.height, kRate, true, error);
        if (encoder) {
            Canvas frame(video.width, video.height, 0xFF000000);
            // Rounding keeps a product that lands just under a whole number from losing a picture.
            // 3.2 s at 15 per second make 48 pictures, the last drawn for t = 47 / 15, about 3.13.
            const int frames = int(std::lround(video.seconds * kRate));
            for (int k = 0; k < frames; ++k) {
                video.draw(frame, double(k) / kRate);
                encoder->WriteFrame(&frame.At(0, 0));
            }
            Signal sound = video.sound();
            // The finished mix is scaled as a whole, so the weights in the scenes set the balance
            // between the sounds and not the final loudness.
            Normalize(sound, 0.7);
            std::vector<int16_t> pcm = ToPcm16(sound);
            // The encoder is given the number of sample pairs, hence half the number of values.
            encoder->WriteAudio(pcm.data(), pcm.size() / 2);
            ok = encoder->Finish();
        }
    }
    // The file is read even after a failure; if it is missing, the result is empty. Removing both
    // files before the test below means that the error path leaves none behind.
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(scratch);
    if (!ok || bytes.empty()) throw std::runtime_error("the video " + name + " could not be written: " + error);
    return bytes;
}

void WriteVideos(DataSet& set) {
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    // The order is the contract with the video table: the video at each position is stored under
    // the name at the same position. Moving an entry would play the wrong scene without any error.
    const std::vector<Video> videos = {DawnOverThornvale(), FiveBanners(), DragonAtDusk(), Victory(), Finale(),
                                       Defeat(0), Defeat(1), Defeat(2), Defeat(3)};
    // The loop stops at the shorter of the two lists. A position with an empty name is skipped
    // before anything is encoded for it.
    for (size_t i = 0; i < videos.size() && i < needs.videos.size(); ++i)
        if (!needs.videos[i].empty()) set.AddLoose("Video/" + needs.videos[i], Encode(videos[i], needs.videos[i]));
}

}  // namespace

// This step reads the names from the globals archive, so the definition tables must be in the set
// before it runs.
MKDATA_STEP(600, "videos", WriteVideos);

// Decodes a video with the game's own decoder and writes every n-th picture as a PNG.
MKDATA_COMMAND("video-frames", "VIDEO FOLDER [EVERY]", "write a video's pictures as PNG files, as the game decodes them",
               [](const std::vector<std::string>& args) {
                   if (args.size() < 2) return 2;
                   // The limit of 1 keeps the remainder below from dividing by zero; 0 or a
                   // negative number therefore writes every picture.
                   const int every = args.size() > 2 ? std::max(1, std::stoi(args[2])) : 1;
                   std::string error;
                   auto decoder = Platform::VideoDecoder::OpenFile(args[0], error);
                   if (!decoder) {
                       std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
                       return 1;
                   }
                   Platform::VideoFrame frame;
                   int count = 0;
                   while (decoder->ReadFrame(frame)) {
                       if (count % every == 0) {
                           Image image(frame.Width, frame.Height);
                           for (size_t i = 0; i < frame.Pixels.size(); ++i) {
                               uint16_t p = frame.Pixels[i];
                               // A decoded pixel has 5 bits of red, 6 of green and 5 of blue. Each
                               // is moved to the top of its byte and the low bits stay zero, so
                               // full white 0xFFFF becomes 0xFFF8FCF8.
                               image.pixels[i] = 0xFF000000u | uint32_t(p >> 11) << 19 | uint32_t((p >> 5) & 63) << 10 |
                                                 uint32_t(p & 31) << 3;
                           }
                           char name[32];
                           // The number is the picture's position in the video, not a count of
                           // files written: with EVERY 5 the names are frame0000, frame0005,
                           // frame0010.
                           std::snprintf(name, sizeof name, "/frame%04d.png", count);
                           SaveImage(image, args[1] + name);
                       }
                       // Skipped pictures count too, so the total printed at the end is that of
                       // the whole video.
                       ++count;
                   }
                   std::printf("%d pictures of %dx%d, %.2f s, %s\n", count, decoder->Width(), decoder->Height(),
                               decoder->Duration(), decoder->HasAudio() ? "with sound" : "silent");
                   return 0;
               });

}  // namespace MkData
