// What a spell being cast shows in each frame. The same composition serves both: a map spell keeps
// the records that its viewing player can see and draws them with the view's offsets; a combat
// spell draws all of them at once in the fight screen's pixels, larger and at the height where
// units are hit.
#include <cmath>
#include <vector>

#include "world/spell.h"
#include "definitions/spell_prototype.h"
#include "engine/sprite.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"

namespace GameData {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLaunchDistance = 80;  // pixels over which a missile shows its launch frames

// Must treat low repeats as PhaseLength does, or the frames drawn would not fit the phase lengths.
int32_t Repeat(int32_t r) { return r < 1 ? 1 : r; }

// Composes the records of a single frame f from the spell's phase lengths and appends them to out.
// It holds references, so it is built for one call and not kept. f is signed, so that a later
// missile's start can be subtracted from it and give a negative number.
struct Composer {
    const TSpell& spell;
    const TSpellPrototype& p;
    std::vector<TSpellDrawInfo>& out;
    const int32_t f;

    void Add(int32_t kind, int32_t frame, Gfx::TSprite* sprite, float sx, float sy, float angle, int32_t x, int32_t y,
             int32_t x2 = 0, int32_t y2 = 0) {
        // Only frames the sprite has.
        if (!sprite || frame < 0 || frame >= AnimationFrames(sprite)) return;
        // The check above lets callers pass frame numbers past the end: a 12-frame impact with a
        // repeat of 2 asks for frame 12 at f = 24, and nothing is added.
        out.push_back(TSpellDrawInfo{kind, frame, x, y, x2, y2, sx, sy, angle, sprite});
    }
    void Plain(int32_t frame, Gfx::TSprite* sprite, int32_t x, int32_t y) { Add(sdPlain, frame, sprite, 1, 1, 0, x, y); }
    void Turned(int32_t frame, Gfx::TSprite* sprite, float scale, float angle, int32_t x, int32_t y) {
        Add(sdRotated, frame, sprite, scale, scale, angle, x, y);
    }
    // The angle is a constant, not the beam's direction; DrawRecord cuts it to the whole number 3.
    void Beam(int32_t frame, Gfx::TSprite* sprite, int32_t x, int32_t y, int32_t x2, int32_t y2) {
        Add(sdBeam, frame, sprite, 1, 1, 3.01f, x, y, x2, y2);
    }

    int32_t ImpactFrame(int32_t frames) const { return frames / Repeat(p.ImpactFrameRepeat); }
    // An empty sprite yields 0 instead of a division by zero, and Add then drops the record.
    int32_t Loop(int32_t frame, const Gfx::TSprite* sprite) const {
        int32_t n = AnimationFrames(sprite);
        return n > 0 ? frame % n : 0;
    }

    // Direction of flight from (x0, y0) by (dx, dy): the sprite points along it.
    static float Heading(float dx, float dy) {
        float d = std::sqrt(dx * dx + dy * dy);
        // No distance means no direction, so the heading of a flight to the right is used, which
        // avoids dividing by zero.
        if (d == 0) return kPi / 2;
        float a = std::acos(dx / d);
        // acos covers only half a circle, so the sign of dy picks the half, and a quarter turn is
        // added for the way the sprite is drawn. Right gives pi / 2, down (dy above 0) gives pi,
        // and up gives 2 pi.
        return (dy >= 0 ? a : 2 * kPi - a) + kPi / 2;
    }

    // A missile from the caster to the target: launch frames over the first 80 pixels (grown for
    // 29 and 93), then the travel loop, lifted by `lift`; then the impact.
    void Missile(float scale, int32_t lift, bool growLaunch, int32_t impactLift, bool turnImpact, bool impactPlain) {
        const float dx = float(spell.TargetX - spell.SourceX), dy = float(spell.TargetY - spell.SourceY);
        const float d = std::sqrt(dx * dx + dy * dy), angle = Heading(dx, dy);
        const uint32_t travel = spell.TravelLength;
        // With no travel this branch is skipped, so the divisions by travel inside it are by at
        // least 1.
        if (uint32_t(f) < travel) {
            // A straight line from source to target: over 200 pixels in 40 frames, frame 10 lies
            // 50 pixels along.
            const int32_t x = int32_t(std::trunc(dx * float(f) / float(travel) + float(spell.SourceX)));
            const int32_t y = int32_t(std::trunc(dy * float(f) / float(travel) + float(spell.SourceY - lift)));
            const float covered = d * float(f) / float(travel);
            // Launch frames depend on the distance covered, not on time, so a faster missile runs
            // through them sooner. Without a cast sprite the travel loop shows from the start.
            if (covered < kLaunchDistance && AnimationFrames(spell.CastSprite) > 0) {
                const int32_t n = AnimationFrames(spell.CastSprite);
                // Eight launch frames share the 80 pixels at 10 each, so 50 pixels covered show
                // frame 5. The cap below guards against rounding up to n.
                int32_t frame = int32_t(std::trunc(covered / (kLaunchDistance / float(n))));
                if (frame > n - 1) frame = n - 1;
                // A growing launch goes from half size at 0 pixels to full size at 80, where the
                // travel loop takes over without a jump.
                Turned(frame, spell.CastSprite, growLaunch ? (covered / 160 + 0.5f) * scale : scale, angle, x, y);
            } else {
                Turned(Loop(f / Repeat(p.TravelFrameRepeat), spell.TravelSprite), spell.TravelSprite, scale, angle, x, y);
            }
            return;
        }
        // Impact frames count from the arrival. A plain impact ignores both scale and angle, which
        // suits map spells drawn at size 1.
        const int32_t frame = ImpactFrame(f - int32_t(travel));
        if (impactPlain)
            Plain(frame, spell.ImpactSprite, spell.TargetX, spell.TargetY - impactLift);
        else
            Turned(frame, spell.ImpactSprite, scale, turnImpact ? angle : 0, spell.TargetX, spell.TargetY - impactLift);
    }

    // A missile from the target back to the caster, shrinking away at the end (34 and 98).
    void Returning(float scale, int32_t lift, bool castPlain) {
        // Source and target are swapped here, so the heading points back to the caster.
        const float dx = float(spell.SourceX - spell.TargetX), dy = float(spell.SourceY - spell.TargetY);
        const uint32_t cast = spell.CastLength, travel = spell.TravelLength, impact = spell.ImpactLength;
        const float angle = Heading(dx, dy);
        if (uint32_t(f) < cast) {
            const int32_t frame = f / Repeat(p.CastFrameRepeat);
            if (castPlain)
                Plain(frame, spell.CastSprite, spell.TargetX, spell.TargetY - lift);
            else
                Turned(frame, spell.CastSprite, scale, 0, spell.TargetX, spell.TargetY - lift);
            return;
        }
        // Counts from the end of the cast phase. The loop frame below serves the flight and the
        // shrinking alike, so the animation runs on unbroken on arrival.
        const int32_t g = f - int32_t(cast);
        const int32_t frame = Loop(g / Repeat(p.TravelFrameRepeat), spell.TravelSprite);
        if (uint32_t(g) < travel) {
            const int32_t x = int32_t(std::trunc(dx * float(g) / float(travel) + float(spell.TargetX)));
            const int32_t y = int32_t(std::trunc(dy * float(g) / float(travel) + float(spell.TargetY - lift)));
            Turned(frame, spell.TravelSprite, scale, angle, x, y);
            return;
        }
        if (impact == 0) return;
        // Falls from 1 to 0 over the impact phase: 25 frames into an impact of 100 leave three
        // quarters of the size. At 0 or below nothing is added.
        const float shrink = 1 - float(g - int32_t(travel)) / float(impact);
        if (shrink > 0) Turned(frame, spell.TravelSprite, shrink * scale, angle, spell.SourceX, spell.SourceY - lift);
    }

    // Twenty missiles, one every 8 frames, growing as they fly (31 and 95).
    void Volley(float scale, int32_t lift) {
        const float dx = float(spell.TargetX - spell.SourceX), dy = float(spell.TargetY - spell.SourceY);
        const float angle = Heading(dx, dy);
        const int32_t travel = int32_t(spell.TravelLength), impact = int32_t(spell.ImpactLength);
        // Start gives these spells no cast phase, so the launch length is worked out here and
        // overlaps the flight.
        const int32_t launch = AnimationFrames(spell.CastSprite) * Repeat(p.CastFrameRepeat);
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t g = f - 8 * i;
            // Skips missiles not yet launched and those whose impact is over. With 60 frames of
            // travel and 20 of impact, missile 3 appears at frame 24 and is gone from frame 104.
            if (g < 0 || f >= travel + 8 * i + impact) continue;
            if (g < travel || g < launch) {
                // With no travel time the missile is placed at the target, which also avoids a
                // division by zero.
                const float t = travel > 0 ? float(g) / float(travel) : 1;
                const int32_t x = int32_t(std::trunc(dx * t + float(spell.SourceX)));
                const int32_t y = int32_t(std::trunc(dy * t + float(spell.SourceY - lift)));
                // Grows from a fifth of the scale at the caster to the full scale at the target;
                // halfway it is 0.6.
                const float s = (0.8f * t + 0.2f) * scale;
                if (g < launch)
                    Turned(Loop(g / Repeat(p.CastFrameRepeat), spell.CastSprite), spell.CastSprite, s, angle, x, y);
                else
                    Turned(Loop(g / Repeat(p.TravelFrameRepeat), spell.TravelSprite), spell.TravelSprite, s, angle, x, y);
                continue;
            }
            // The impact loops through its frames until the missile's time is up, as the test at
            // the top of the loop decides.
            Turned(Loop(ImpactFrame(g - travel), spell.ImpactSprite), spell.ImpactSprite, scale, 0, spell.TargetX,
                   spell.TargetY - lift);
        }
    }

    // Impact frames scaled to a square of `side` pixels at the target.
    void Spread(float side) {
        // The size is a divisor below, so an empty sprite is turned away first.
        const Gfx::TSprite* s = spell.ImpactSprite;
        if (!s || s->Width <= 0 || s->Height <= 0) return;
        // Width and height are scaled separately: a 120 by 60 sprite spread to 240 is drawn at 2
        // and 4 times its size.
        Add(sdRotated, ImpactFrame(f), spell.ImpactSprite, side / float(s->Width), side / float(s->Height), 0,
            spell.TargetX, spell.TargetY);
    }

    // The shimmer of 33: each cell of the circle starts the impact at its own moment.
    void Circle() {
        const int32_t n = AnimationFrames(spell.ImpactSprite);
        const int32_t frame = ImpactFrame(f);
        // Two runs of the animation cover the latest start and its full run, matching the doubled
        // impact that Start gives this spell.
        if (n <= 0 || frame >= 2 * n) return;
        const int32_t r = spell.AreaRadius();
        for (int32_t i = -r; i <= r; ++i)
            for (int32_t j = -r; j <= r; ++j) {
                // The same circle test as in IsImpactVisible. For radius 2 the limit is 6, so an
                // offset of (1, 2) is inside at 5 and (2, 2) is outside at 8.
                if (i * i + j * j > r * r + r) continue;
                // The start offset comes from the cell's position alone, so it is the same in each
                // frame and the shimmer does not jump. Adding 1000 keeps the sum positive, since
                // the remainders are negative for negative i or j.
                const int32_t v = ((i * 1467) % 137 + (j * 3456) % 17 + 1000) % n;
                // With n = 10, the cell i = 1, j = 0 has v = (97 + 1000) % 10 = 7, so it starts at
                // frame 3 and shows its last picture at frame 12.
                const int32_t l = frame + v - n;
                // i counts rows and j columns, 40 pixels apart.
                if (l >= 0 && l < n) Plain(l, spell.ImpactSprite, spell.TargetX + 40 * j, spell.TargetY + 40 * i);
            }
    }

    // Chooses the composition by spell. The phases used here must agree with those Start sets for
    // the same ID, since a phase left at 0 is not drawn.
    void MapSpell() {
        switch (p.ID) {
            // The cast frames also appear at the target, where the impact follows them.
            case msSummonWolf:
                if (uint32_t(f) < spell.CastLength)
                    Plain(f / Repeat(p.CastFrameRepeat), spell.CastSprite, spell.TargetX, spell.TargetY);
                else
                    Plain(ImpactFrame(f - int32_t(spell.CastLength)), spell.ImpactSprite, spell.TargetX, spell.TargetY);
                break;
            case msClairvoyance: Circle(); break;
            case msWaveOfCourage: Spread(240); break;
            case msEarthquake: case msStorm: case msHail: case msTremors: Spread(280); break;
            case msHolyGround: Turned(ImpactFrame(f), spell.ImpactSprite, 2, 0, spell.TargetX, spell.TargetY); break;
            case msWindStrike:
                Beam(ImpactFrame(f), spell.ImpactSprite, spell.SourceX, spell.SourceY - 20, spell.TargetX,
                     spell.TargetY - 20);
                break;
            case msIceBolt:
            case msMagicBlade:
            case msArmourBreak:
            case msCripplingStrike:
            case msTreason:
            case msSlowness:
            case msFireWall:
            case msFireball:
                // The flight is lifted by 10 pixels, but the impact is drawn plain at the target
                // point itself.
                Missile(1, 10, false, 0, false, true);
                break;
            case msShackles: Missile(1, 10, true, 10, false, true); break;
            case msManaDrain: Returning(1, 10, true); break;
            case msMeteorShower: Volley(1, 15); break;
            case msTeleport:
                // The two records are tested for visibility one by one, so a viewer who sees one
                // end gets that end only.
                Plain(ImpactFrame(f), spell.ImpactSprite, spell.TargetX, spell.TargetY);
                Plain(ImpactFrame(f), spell.ImpactSprite, spell.SourceX, spell.SourceY);
                break;
            default: Plain(ImpactFrame(f), spell.ImpactSprite, spell.TargetX, spell.TargetY); break;
        }
    }

    void CombatSpell() {
        constexpr float k = 1.4f;
        const int32_t tx = spell.TargetX, ty = spell.TargetY, sx = spell.SourceX, sy = spell.SourceY;
        switch (p.ID) {
            case csIceSpike:
                // The beam runs a third of the distance past the target: from x 100 to a target at
                // 400 it ends at 500. It starts 25 pixels above the source and ends 10 above the
                // extended point.
                Beam(ImpactFrame(f), spell.ImpactSprite, sx, sy - 25, tx + (tx - sx) / 3, ty + (ty - sy) / 3 - 10);
                break;
            case csCrush: {
                // The fall has fixed offsets, so its angle is constant; 92500 is 50 * 50 + 300 *
                // 300, the squared length that Start uses for the travel time.
                const float angle = (2 * kPi - std::acos(50 / std::sqrt(92500.0f))) + kPi / 2;
                const int32_t travel = int32_t(spell.TravelLength);
                if (f < travel) {
                    // The offset shrinks with the frames left: halfway through the fall the bolt
                    // is 25 pixels to the right and 150 above the point of impact, which lies 25
                    // above the target. Being inside this branch means travel is above 0.
                    Turned(Loop(f / Repeat(p.TravelFrameRepeat), spell.TravelSprite), spell.TravelSprite, k, angle,
                           tx + (travel - f) * 50 / travel, ty - 25 - (travel - f) * 300 / travel);
                } else {
                    Turned(ImpactFrame(f - travel), spell.ImpactSprite, k, angle, tx, ty - 25);
                }
                break;
            }
            // The one missile here whose impact is turned along the flight.
            case csSmite: Missile(k, 25, false, 25, true, false); break;
            case csLightningArrow:
            case csAcidBolt:
            case csMagicBlade:
            case csArmourBreak:
            case csCripplingStrike:
            case csSlowness:
            case csFireWall:
            case csFireball:
                Missile(k, 25, false, 25, false, false);
                break;
            case csManaTheft: Returning(k, 25, false); break;
            case csChainLightning: Missile(k, 25, true, 25, false, false); break;
            case csClashOfWills: Volley(k, 30); break;
            case csWindStrike: Beam(ImpactFrame(f), spell.ImpactSprite, sx, sy - 30, tx, ty - 30); break;
            default: Turned(ImpactFrame(f), spell.ImpactSprite, k, 0, tx, ty); break;
        }
    }
};

// A plain sprite is placed by its top left corner, so its hot spot is subtracted here; the other
// two kinds pass the point on as it is.
void DrawRecord(const TSpellDrawInfo& d, Platform::Surface* surface, int32_t ox, int32_t oy) {
    Gfx::TSprite* s = d.Sprite;
    if (!s) return;
    switch (d.Kind) {
        case sdPlain: s->Draw(surface, d.Frame, ox + d.X - s->HotX, oy + d.Y - s->HotY, nullptr); break;
        case sdRotated: s->DrawRotated(surface, d.Frame, ox + d.X, oy + d.Y, d.Angle, d.ScaleX, d.ScaleY); break;
        case sdBeam: s->DrawBeam(d.Frame, ox + d.X, oy + d.Y, ox + d.X2, oy + d.Y2, int(d.Angle)); break;
        default: break;
    }
}

}  // namespace

// Keeps a record if the viewing player may see it. The area spells are judged by cells around the
// target and not by the record's own position, so their records are kept or dropped together.
void TSpell::AddDrawInfo(int32_t kind, int32_t frame, Gfx::TSprite* sprite, float scaleX, float scaleY, float angle,
                         int32_t x, int32_t y, int32_t x2, int32_t y2) {
    if (!Scenario || !Scenario->ViewingPlayer) return;
    bool seen;
    switch (ID()) {
        case msWaveOfCourage:
        case msEarthquake:
        case msStorm:
        case msHail:
        case msTremors: seen = IsSquareSeen(2); break;
        case msHolyGround: seen = IsSquareSeen(1); break;
        case msClairvoyance:
            seen = Scenario->ViewingPlayer == Scenario->GetCurrentPlayer() || IsCellSeen(TargetColumn, TargetRow);
            break;
        default:
            // A beam is kept when either end is in a seen cell; cells between the ends are not
            // tested.
            seen = IsCellSeen(x / kCellSize, y / kCellSize) || (kind == sdBeam && IsCellSeen(x2 / kCellSize, y2 / kCellSize));
            break;
    }
    if (seen) DrawInfos.Add(new TSpellDrawInfo{kind, frame, x, y, x2, y2, scaleX, scaleY, angle, sprite});
}

// The old records go first, so a combat spell or one without a definition ends up with none.
void TSpell::BuildDrawInfos() {
    DrawInfos.Clear();
    if (!Prototype || !IsMapSpell()) return;
    std::vector<TSpellDrawInfo> records;
    Composer{*this, *Prototype, records, int32_t(Frame)}.MapSpell();
    for (const TSpellDrawInfo& d : records)
        AddDrawInfo(d.Kind, d.Frame, d.Sprite, d.ScaleX, d.ScaleY, d.Angle, d.X, d.Y, d.X2, d.Y2);
}

void TSpell::Draw(Platform::Surface* surface, int32_t offsetX, int32_t offsetY) {
    if (IsMapSpell())
        DrawMapSpell(surface, offsetX, offsetY);
    else
        DrawCombatSpell(surface, offsetX, offsetY);
}

void TSpell::DrawMapSpell(Platform::Surface* surface, int32_t offsetX, int32_t offsetY) {
    // Draws what the last Step left, so drawing again between steps repeats the same picture, and
    // before the first Step there is nothing to draw.
    for (const TSpellDrawInfo* d : DrawInfos) DrawRecord(*d, surface, offsetX, offsetY);
}

// Composes afresh from the current Frame at each call and bypasses AddDrawInfo, so it needs
// neither a scenario nor a viewing player.
void TSpell::DrawCombatSpell(Platform::Surface* surface, int32_t offsetX, int32_t offsetY) {
    if (!Prototype) return;
    std::vector<TSpellDrawInfo> records;
    Composer{*this, *Prototype, records, int32_t(Frame)}.CombatSpell();
    for (const TSpellDrawInfo& d : records) DrawRecord(d, surface, offsetX, offsetY);
}

}  // namespace GameData
