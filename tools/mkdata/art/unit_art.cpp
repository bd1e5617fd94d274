#include "unit_art.h"

#include <algorithm>
#include <cmath>

#include "landscape_art.h"
#include "noise.h"
#include "parallel.h"
#include "raster.h"
#include "sample_pictures.h"
#include "sprite_frames.h"
#include "unit_models.h"

namespace MkData {

namespace {

constexpr float kPi = 3.14159265f;

// The sets of a unit's sprite IDs, in the order of the definition.
enum UnitSet {
    setMapStand, setMapDie, setMapWalk, setMapSpare, setMapCast,
    setFightStand, setFightDie, setFightWalk, setFightMelee, setFightCast,
};

// The standing animation each kind's definition asks for: 0 still, 1 a loop, 2 now and then.
int IdleMode(int kind) {
    static const int modes[kUnitKinds + 1] = {0, 0, 1, 2, 1, 0, 2, 1, 2};
    return kind >= 1 && kind <= kUnitKinds ? modes[kind] : 0;
}

Pose PoseOf(int kind, int set, int frame, int frames) {
    Pose p;
    const float t = frames > 1 ? float(frame) / float(frames - 1) : 0.0f;
    switch (set % 5) {
        case setMapStand:
            if (IdleMode(kind) == 1) p.breath = float(frame) / float(frames);
            if (IdleMode(kind) == 2) p.gesture = std::sin(kPi * float(frame) / float(frames));
            break;
        case setMapDie: p.fall = t; break;
        case setMapWalk: p.walk = float(frame) / float(frames); break;
        case setMapSpare: break;
        default:
            if (set == setFightMelee)
                p.strike = t;
            else
                p.cast = (float(frame) + 0.5f) / float(frames);
            break;
    }
    return p;
}

bool IsFight(int set) { return set >= setFightStand; }

View SpriteView(int kind, int set, int direction) {
    View v;
    const float scale = IsFight(set) ? 1.6f : 1.0f;
    const float reach = (kind == ukDragon ? 56.0f : 34.0f) * scale;
    v.width = int(reach * 2.4f);
    v.height = int(reach * 2.4f);
    v.hotX = reach * 1.2f;
    v.hotY = reach * 1.7f;
    v.scale = scale * (kind == ukWolf || kind == ukDragon ? 1.0f : 1.12f);
    // Figures are seen from lower than the ground, so that bodies and faces show.
    v.a = 0.72f;
    v.b = 0.94f;
    v.facing = float(direction) * kPi / 4;
    v.samples = 2;
    return v;
}

std::unique_ptr<Gfx::TSprite> SetSprite(int32_t id, int kind, int set, int direction) {
    const int frames = UnitSetFrames(kind, set);
    const View v = SpriteView(kind, set, direction);
    std::vector<Canvas> canvases;
    for (int f = 0; f < frames; ++f) {
        Pose pose = PoseOf(kind, set, f, frames);
        pose.facing = v.facing;
        canvases.push_back(Render(UnitModel(kind, pose), v));
    }
    SpriteFrames cut = CropTogether(std::move(canvases), int(v.hotX), int(v.hotY));
    return MakeSprite(id, cut.frames, cut.hotX, cut.hotY, false, Gfx::encWordRun);
}

// Where a portrait looks: the point at its centre and how many model units its picture spans.
struct Framing {
    Vec3 focus;
    float span;
    float facing;
};

Framing PortraitFraming(int kind) {
    switch (kind) {
        case ukWolf: return {{0, 15, 15}, 19, -0.8f};
        case ukDragon: return {{-2, 31, 33}, 27, -0.65f};
        case ukMage: return {{0, 0.4f, 37.5f}, 20, -0.45f};
        default: return {{0, 0.4f, 35.5f}, 18, -0.45f};
    }
}

// A soft backdrop for portraits: the kind's own colour, lighter behind the head.
uint32_t BackdropColor(int kind) {
    // 0 is the merchants' warm room.
    static const uint32_t colors[kUnitKinds + 1] = {0xFF504438, 0xFF3A4A6A, 0xFF3E5A34, 0xFF3A3A6A, 0xFF4E5660,
                                                    0xFF4A3E5A, 0xFF6A3A2A, 0xFF5A2A22, 0xFF4A2A4A};
    return colors[std::clamp(kind, 0, kUnitKinds)];
}

void PaintBackdrop(Canvas& c, int kind, float lightX, float lightY) {
    const uint32_t base = BackdropColor(kind);
    const float r = float(std::max(c.Width(), c.Height()));
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            float d = std::hypot(float(x) - lightX, float(y) - lightY) / r;
            float n = FractalNoise(float(x), float(y), 24, 3, 300 + uint32_t(kind));
            c.At(x, y) = ScaleColor(base, 1.45f - 1.1f * d + 0.18f * (n - 0.5f));
        }
}

// A model cast into a picture at the framing, over what the canvas holds.
void CastInto(Canvas& c, const Model& m, const Framing& f, float scaleBoost = 1.0f) {
    const float scale = float(c.Height()) / f.span * scaleBoost;
    View v = PortraitView(c.Width(), c.Height(), 0, 0, scale);
    v.facing = f.facing;
    v.samples = 3;
    v.ambient = 0.3f;
    // Close up, the lines between parts would only speckle the picture.
    v.outline = false;
    v.alpha = true;
    // Put the focus (turned with the model) at the picture's centre.
    Vec3 focus = TurnZ(f.focus, f.facing);
    v.hotX = float(c.Width()) / 2 - focus.x * scale;
    v.hotY = float(c.Height()) / 2 - (v.a * focus.y - v.b * focus.z) * scale;
    c.Draw(Render(m, v), 0, 0);
}

Canvas Portrait(int kind, int size, int backdrop) {
    Canvas c(size, size);
    PaintBackdrop(c, backdrop, float(size) * 0.35f, float(size) * 0.3f);
    Pose close;
    close.face = true;
    CastInto(c, UnitModel(kind, close), PortraitFraming(kind));
    // A dark bevelled frame.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int edge = std::min({x, y, size - 1 - x, size - 1 - y});
            if (edge < 3) {
                bool lit = x < y ? x <= 2 : y <= 2;
                c.At(x, y) = edge == 0 ? 0xFF120C08 : lit ? 0xFFB89868 : 0xFF4A3420;
            }
        }
    return c;
}

}  // namespace

int UnitSetFrames(int kind, int set) {
    switch (set) {
        case setMapStand:
        case setFightStand: return IdleMode(kind) == 1 ? 4 : IdleMode(kind) == 2 ? 6 : 1;
        case setMapDie:
        case setFightDie: return 6;
        case setMapWalk:
        case setFightWalk: return 8;
        case setMapSpare: return 1;
        default: return 6;
    }
}

std::vector<std::unique_ptr<Gfx::TSprite>> UnitSprites(const std::set<int32_t>& ids) {
    const std::vector<int32_t> list(ids.begin(), ids.end());
    std::vector<std::unique_ptr<Gfx::TSprite>> out(list.size());
    ParallelFor(list.size(), [&](size_t i) {
        const int32_t id = list[i];
        const int kind = std::clamp(id / 1000, 1, kUnitKinds), part = id % 1000;
        if (part == kUnitIconPart) {
            // The unit panels and the talk dialog show it in an 80-pixel frame.
            out[i] = MakeSprite(id, {Portrait(kind, 80, kind + 3)}, 0, 0, false, Gfx::encByteRun);
        } else if (part == kUnitPortraitPart) {
            out[i] = MakeSprite(id, {Portrait(kind, 96, kind)}, 0, 0, false, Gfx::encByteRun);
        } else {
            const int set = std::clamp((part - kUnitSetPart) / 10, 0, 9), direction = (part - kUnitSetPart) % 10 % 8;
            out[i] = SetSprite(id, kind, set, direction);
        }
    });
    return out;
}

Canvas MerchantPortrait(int slot, int size) {
    static const int kinds[6] = {ukInnkeeper, ukMage, ukWarlord, ukHerbalist, ukKnight, ukSorceress};
    // Behind the counter: the warm backdrop of the first kind.
    return Portrait(kinds[std::clamp(slot, 0, 5)], size, 0);
}

Canvas UnitEncyclopediaPicture(int kind, int w, int h) {
    kind = std::clamp(kind, 1, kUnitKinds);
    Canvas c = PaintLandscape(w, h, kind == ukSkeleton ? Scenery::Dusk : kind == ukWolf ? Scenery::Forest : Scenery::Meadow,
                              700 + uint32_t(kind));
    // The whole figure, turned a little, standing on the foreground.
    const float height = UnitHeight(kind) + (kind == ukDragon ? 20 : 4);
    const float scale = float(h) * 0.78f / height;
    View v;
    v.width = w, v.height = h;
    v.a = 0.5f, v.b = 0.87f;
    v.scale = scale;
    v.facing = kind == ukDragon || kind == ukWolf ? -2.2f : -0.5f;
    v.hotX = float(w) / 2 + (kind == ukDragon ? float(w) * 0.08f : 0.0f);
    v.hotY = float(h) * 0.9f;
    v.samples = 3;
    v.shadow = false;
    Canvas figure = Render(UnitModel(kind, Pose{}), v);
    // A soft shadow on the ground under the figure.
    const float shadowR = (kind == ukDragon ? 30.0f : kind == ukWolf ? 14.0f : 9.0f) * scale;
    FillShape(c, v.hotX - shadowR * 1.3f, v.hotY - shadowR, v.hotX + shadowR * 1.6f, v.hotY + shadowR,
              [&](float x, float y) { return EllipseDistance(x, y, v.hotX + shadowR * 0.2f, v.hotY, shadowR * 1.3f, shadowR * 0.35f); },
              0x70000000);
    c.Draw(figure, 0, 0);
    return c;
}

}  // namespace MkData
