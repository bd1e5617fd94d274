// The fight screen's walk and blows: facings and tiles of the arena, the way to a free tile next to
// the target, walking there both sides at once, and each side's melee animation with its sounds.
#include "screens/fight_dialog.h"

#include <cmath>
#include <cstdlib>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/unit_prototype.h"
#include "screens/fight_arena.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

// Facings run anticlockwise on the screen from 0 for down: 2 is right, 4 up and 6 left. The angle
// is cut into sixteenths, and two neighbouring ones make a facing centred on its direction. For a
// target straight above, the angle is a quarter turn, k is 4, which lies in 3 to 4, and the result
// is 4. Screen y grows downwards, hence y1 - y2.
int32_t TFightDialog::FacingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const float dx = float(x2 - x1), dy = float(y1 - y2);
    // Two equal points have no direction, and the division below would be by zero.
    if (dx == 0 && dy == 0) return 0;
    const float pi = 3.14159265358979f;
    float a = std::acos(dx / std::sqrt(dx * dx + dy * dy));
    // The arc cosine covers only the upper half circle, so directions pointing down are mirrored
    // into the second half.
    if (dy < 0) a = 2 * pi - a;
    int k = int(a / (pi / 8));
    // The right-hand facing straddles angle zero. Moving its first sixteenth to 16 puts it beside
    // 15, so one range test covers both.
    if (k == 0) k = 16;
    static const int32_t kSector[8] = {3, 4, 5, 6, 7, 0, 1, 2};
    for (int i = 0; i < 8; ++i)
        if (2 * i + 1 <= k && k < 2 * i + 3) return kSector[i];
    return 2;  // k = 16 lies in the last sector's upper half: right
}

// Diagonal neighbours count, and so does the same tile.
bool TFightDialog::IsAdjacent(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::abs(ax - bx) <= 1 && std::abs(ay - by) <= 1;
}

// The tile a unit will next stand on: its own when standing, otherwise the next one it reaches.
// Planning with it lets walkers aim at where the others are going instead of where they are in
// passing.
void TFightDialog::DestTile(int slot, int32_t& tileX, int32_t& tileY) const {
    const TUnitData& u = Units[slot];
    int32_t x = u.X, y = u.Y;
    if (u.Animation != faStanding) {
        // The first tile centre ahead along the facing.
        const int32_t sx = kStepX[u.Facing & 7], sy = kStepY[u.Facing & 7];
        // An axis without movement is not tested. The bound ends the search after two tiles'
        // length even if no centre is met.
        for (int k = 0; k < 2 * kFightTile; ++k) {
            x += sx, y += sy;
            if ((sx == 0 || AtTileCentre(x)) && (sy == 0 || AtTileCentre(y))) break;
        }
    }
    tileX = TileOf(x);
    tileY = TileOf(y);
}

int32_t TFightDialog::DestTileX(int slot) const {
    int32_t x, y;
    DestTile(slot, x, y);
    return x;
}

int32_t TFightDialog::DestTileY(int slot) const {
    int32_t x, y;
    DestTile(slot, x, y);
    return y;
}

// A greedy choice of one step, not a search for a path: of the eight neighbours, the free one with
// the smallest squared distance to the target wins, and a tie goes to the lower direction. From
// (2,2) to (5,2), tile (3,2) scores 4 and (3,3) scores 5, so the first is taken.
int32_t TFightDialog::FreeNeighbour(int slot, int32_t tx, int32_t ty) const {
    const TUnitData& u = Units[slot];
    const int32_t x = TileOf(u.X), y = TileOf(u.Y);
    // Compares with the tiles the other living units are heading for, so two walkers do not choose
    // the same one.
    auto occupied = [&](int32_t nx, int32_t ny) {
        for (int s = 0; s < kFightSlots; ++s)
            if (s != slot && Fight.IsUnitAlive(s) && DestTileX(s) == nx && DestTileY(s) == ny) return true;
        return false;
    };
    auto best = [&](auto&& allowed) {
        int32_t bestDirection = -1, bestDistance = 1000000;
        for (int i = 0; i < 8; ++i) {
            const int32_t nx = x + kStepX[i], ny = y + kStepY[i];
            if (!allowed(nx, ny) || occupied(nx, ny)) continue;
            const int32_t d = (nx - tx) * (nx - tx) + (ny - ty) * (ny - ty);
            if (d < bestDistance) bestDistance = d, bestDirection = i;
        }
        return bestDirection;
    };
    // The last two tiles are refused at first, or a blocked unit would step back and forth between
    // them. The looser passes run only when this one finds nothing.
    int32_t d = best([&](int32_t nx, int32_t ny) {
        return !(nx == u.PreviousTileX && ny == u.PreviousTileY) && !(nx == u.EarlierTileX && ny == u.EarlierTileY);
    });
    if (d < 0) d = best([&](int32_t nx, int32_t ny) { return nx == u.EarlierTileX || ny == u.EarlierTileY; });
    if (d < 0) d = best([&](int32_t nx, int32_t ny) { return nx == u.PreviousTileX || ny == u.PreviousTileY; });
    // A unit shut in on all sides gets 0, so the result can index the step tables without a test.
    return d < 0 ? 0 : d;
}

// Turns by one eighth the shorter way. From 7 to 1, right is 2 and left 6, so the facing goes to
// 0. The flag matters only for an exact half turn, where both are 4: with it the facing goes up,
// without it down. A unit already facing the right way would still be turned, so callers compare
// first.
void TFightDialog::Turn(TUnitData& u, int32_t to, bool towardsLeftWhenCloser) {
    const int32_t left = ((u.Facing - to) % 8 + 8) % 8, right = ((to - u.Facing) % 8 + 8) % 8;
    if (towardsLeftWhenCloser)
        u.Facing = left < right ? (u.Facing + 7) % 8 : (u.Facing + 1) % 8;
    else
        u.Facing = right > 3 ? (u.Facing + 7) % 8 : (u.Facing + 1) % 8;
}

void TFightDialog::SetUpWalking() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnitData& u = Units[s];
        // Without an attack order the target is -1, and StepWalking leaves such a standing unit
        // where it is.
        u.Target = Fight.Orders[s].Kind == foAttack ? Fight.Orders[s].Target : -1;
        u.PreviousTileX = u.PreviousTileY = u.EarlierTileX = u.EarlierTileY = -1;
        // These sets are held until SetUpMelee is called for the first side, which gives them back
        // for all slots.
        AcquireSet(s, kHeldWalking, 0);
    }
    ResetClock();
}

// Moves everybody by one tick and returns true once no living unit walked or still had to turn.
// Slots are handled in order, so a later unit already sees the new positions of earlier ones.
bool TFightDialog::StepWalking() {
    bool done = true;
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnitData& u = Units[s];
        if (u.Animation == faWalking) {
            // A walker without a valid target aims at itself.
            const int t = IsFightSlot(u.Target) ? u.Target : s;
            const int32_t dx = DestTileX(t), dy = DestTileY(t);
            // The table that gives tile offsets in FreeNeighbour serves here as pixels per tick.
            u.X += kStepX[u.Facing], u.Y += kStepY[u.Facing];
            done = false;
            if (TickCounter % 6 == 0) ++u.Frame;
            // Direction changes only on a tile centre; in between the unit keeps its facing, which
            // DestTile depends on.
            if (AtTileCentre(u.X) && AtTileCentre(u.Y)) {
                // Past tick 499 a walker stops at the next centre even if its target is out of
                // reach, so the walk comes to an end.
                if (IsAdjacent(TileOf(u.X), TileOf(u.Y), dx, dy) || TickCounter > 499) {
                    u.Facing = FacingTo(TileOf(u.X), TileOf(u.Y), dx, dy);
                    u.Animation = faStanding, u.Frame = 0;
                } else {
                    u.Facing = FreeNeighbour(s, dx, dy);
                    // The older tile must be saved before the newer one is overwritten.
                    u.EarlierTileX = u.PreviousTileX, u.EarlierTileY = u.PreviousTileY;
                    u.PreviousTileX = TileOf(u.X), u.PreviousTileY = TileOf(u.Y);
                }
            }
        } else if (u.Animation == faStanding && IsFightSlot(u.Target)) {
            const int32_t dx = DestTileX(u.Target), dy = DestTileY(u.Target);
            // Standing beside its target, the unit turns one eighth every 12 ticks until it faces
            // it. If the target has moved off, the unit sets out again below.
            if (IsAdjacent(TileOf(u.X), TileOf(u.Y), dx, dy) || TickCounter > 499) {
                const int32_t d = FacingTo(TileOf(u.X), TileOf(u.Y), dx, dy);
                if (u.Facing != d) {
                    done = false;
                    if (TickCounter % 12 == 0) Turn(u, d, false);
                }
            } else {
                u.Facing = FreeNeighbour(s, dx, dy);
                u.Animation = faWalking, u.Frame = 0;
                done = false;
            }
        }
    }
    return done;
}

// The argument is the first slot of the striking side. Zero also marks the moment after the walk,
// when the walking sets of both sides are given back.
void TFightDialog::SetUpMelee(int first) {
    if (first == 0)
        for (int s = 0; s < kFightSlots; ++s) ReleaseSet(s, kHeldWalking);
    for (int s = first; s < first + kFightSideSlots; ++s)
        if (Fight.IsUnitAlive(s) && Fight.Orders[s].Kind == foAttack) AcquireSet(s, kHeldMelee, Units[s].Facing);
    ResetClock();
    for (int s = first; s < first + kFightSideSlots; ++s) {
        if (!Fight.HasUnit(s)) continue;
        if (Fight.IsUnitAlive(s) && Fight.Orders[s].Kind == foAttack) {
            Units[s].Animation = faMelee, Units[s].Frame = 0;
            if (const TUnitPrototype* p = Fight.GetUnit(s)->Prototype) QueueSound(p->FightCry, Sfx());
        } else if (!Fight.IsUnitAlive(s)) {
            // A unit that fell before its side's turn loses its order, so nothing later acts on
            // it.
            Fight.Orders[s].Kind = foNone;
        }
    }
}

// Returns whether a blow was under way when the call began. The call that finishes the last one
// therefore still returns true, and the next returns false.
bool TFightDialog::StepMelee(int first) {
    bool any = false;
    for (int s = first; s < first + kFightSideSlots; ++s) {
        TUnitData& u = Units[s];
        if (u.Animation != faMelee) continue;
        any = true;
        if (TickCounter % 6 == 0) ++u.Frame;
        TUnit* unit = Fight.GetUnit(s);
        // The hit sound comes as the swing ends, chosen by the attacker's weapon class and the
        // target's armour class. No damage is dealt here.
        if (u.Frame >= FramesOf(SetSprite(unit, ussFightMelee, u.Facing))) {
            TUnit* target = Fight.GetUnit(Fight.Orders[s].Target);
            if (unit && target && unit->Prototype && target->Prototype && Data2::GlobalData)
                QueueSound(Data2::GlobalData->HitSound(unit->Prototype->WeaponClass, target->Prototype->ArmourClass),
                           Sfx());
            u.Animation = faStanding, u.Frame = 0;
        }
    }
    return any;
}

}  // namespace Main
