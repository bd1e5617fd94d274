// Map spells that act on every group in the 5 x 5 or 3 x 3 square around the target cell, with
// a weight per cell: rows from the top, cells from the left, the topmost group of each cell, its
// units in slot order. Own and friendly units are struck too, unless the spell asks relations.
#include <cstdlib>

#include "world/map_spell_kinds.h"
#include "world/world_constants.h"

namespace GameData {

// The ring is the larger of the two distances, so (1, -2) lies in ring 2. Anything beyond ring 1
// takes ring2; callers keep offsets within 2.
int32_t RingWeight(int dx, int dy, int32_t centre, int32_t ring1, int32_t ring2) {
    int ring = std::max(std::abs(dx), std::abs(dy));
    return ring == 0 ? centre : ring == 1 ? ring1 : ring2;
}

// The inner 3 x 3 square is left to SmallCrossWeight. Of the 16 outer cells the four corners take
// corner2, the other twelve other2: (2, 2) is a corner, (2, 1) and (2, 0) are not.
int32_t CrossWeight(int dx, int dy, int32_t centre, int32_t orthogonal, int32_t diagonal, int32_t corner2,
                    int32_t other2) {
    int ax = std::abs(dx), ay = std::abs(dy);
    if (ax <= 1 && ay <= 1) return SmallCrossWeight(dx, dy, centre, orthogonal, diagonal);
    return ax == 2 && ay == 2 ? corner2 : other2;
}

int32_t SmallCrossWeight(int dx, int dy, int32_t centre, int32_t orthogonal, int32_t diagonal) {
    if (dx == 0 && dy == 0) return centre;
    return dx == 0 || dy == 0 ? orthogonal : diagonal;
}

namespace {

// Spell 55's tables, rows dy -2 .. 2, columns dx -2 .. 2. They are not mirror-symmetric.
constexpr int32_t kCrushPower[5][5] = {
    {1, 2, 2, 1, 2}, {2, 3, 5, 2, 3}, {2, 5, 10, 2, 5}, {2, 3, 5, 2, 3}, {1, 2, 2, 1, 2}};
// Runs against the power table: the centre has power 10 and resistance 1, the cells of power 1
// have resistance 5. Change the two together to keep that balance.
constexpr int32_t kCrushResistance[5][5] = {
    {5, 4, 4, 5, 4}, {4, 3, 2, 4, 3}, {4, 2, 1, 4, 2}, {4, 3, 2, 4, 3}, {5, 4, 4, 5, 4}};

// One unit of an area spell at offset (dx, dy); n is its group's unit count.
void Strike(TMapCast& cast, TUnit& u, TGroup& group, int dx, int dy, int32_t n, int32_t power37) {
    const int32_t id = cast.ID();
    TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    const TUnitStats& s = u.Stats;
    // The storm alone skips the resistance test.
    if (id != msStorm && u.ResistsSpell(id)) return;
    switch (id) {
        case msWaveOfCourage: {
            TPlayer* own = c.GetPlayer();
            // A caster without a player has no relation to anyone, and the spell then passes the
            // unit by.
            int32_t relation = own ? own->GetRelation(u.GetPlayer()) : kRelationNone;
            bool friendly = relation == kRelationSelf || relation == kRelationFriend;
            if (!friendly && relation != kRelationEnemy) return;
            // Friendly units must lose this contest too before their morale rises.
            if (!CasterContest(c, c.Stats.Morale + 1, u, s.Morale)) return;
            int32_t w = RingWeight(dx, dy, P[0], P[1], P[2]);
            // Larger groups are moved more: n 3, L 4 and w 50 give 6, added for friends and taken
            // from enemies.
            u.ChangeMorale(friendly ? n * L * w / 100 : -(w * L * n / 100));
            break;
        }
        case msEarthquake: case msTremors: {
            int32_t a = RingWeight(dx, dy, P[0], P[1], P[2]);
            int32_t b = RingWeight(dx, dy, P[3], P[4], P[5]);
            // ChangeActionPoints takes a difference, while a is the percentage kept: 20 points at
            // 75 become 15, passed as -5.
            u.ChangeActionPoints(s.ActionPoints.Value * a / 100 - s.ActionPoints.Value);
            // Each further unit in the group lowers the damage: with L 5 and b 200, two units take
            // 12 each, three take 10.
            cast.DamageTotal += u.TakeDamage(b * (L + 3 - n) / 100);
            break;
        }
        case msStorm: {
            int32_t a = RingWeight(dx, dy, P[0], P[1], P[2]);
            int32_t b = RingWeight(dx, dy, P[3], P[4], P[5]);
            int32_t d = RingWeight(dx, dy, P[6], P[7], P[8]);
            u.ChangeActionPoints(s.ActionPoints.Value * d / 100 - s.ActionPoints.Value);
            // Here too a is the share kept: of 30 hit points at 80, 24 stay and 6 are the damage.
            cast.DamageTotal += u.TakeDamage(s.HitPoints.Value - a * s.HitPoints.Value / 100);
            auto effect = NewSpellEffect(id, 1);
            AddDelta(effect->Delta.Defence.Value, -b);
            AddDelta(effect->Delta.CounterAttack.Value, PercentDelta(s.CounterAttack.Value, d));
            // release() gives up the pointer, so the effect must be filled in before this line and
            // not used after it.
            u.AddEffect(effect.release());
            break;
        }
        case msHail: {
            if (!CasterContest(c, StormPowerWeight(dx, dy) * L, u, s.Defence.Value)) return;
            // The parameters are not in the order of the arguments: the orthogonal cells read P3,
            // the diagonals P1, the corners P2.
            int32_t addend = CrossWeight(dx, dy, P[0], P[3], P[1], P[2], P[4]);
            int32_t percent = CrossWeight(dx, dy, P[5], P[8], P[6], P[7], P[9]);
            cast.DamageTotal += u.TakeDamage(Rnd(2 * L) + addend + L);
            auto effect = NewSpellEffect(id, 1);
            AddDelta(effect->Delta.CounterAttack.Value, PercentDelta(s.CounterAttack.Value, percent));
            u.AddEffect(effect.release());
            break;
        }
        case msHolyGround: {
            // The weights are stored from the outside in: diagonal first, centre last.
            int32_t addend = SmallCrossWeight(dx, dy, P[3], P[2], P[1]);
            int32_t loss = SmallCrossWeight(dx, dy, P[6], P[5], P[4]);
            auto effect = NewSpellEffect(id, 1);
            AddDelta(effect->Delta.Defence.Value, L * P[0] / 100 + addend);
            AddDelta(effect->Delta.Attack.Value, -loss);
            AddDelta(effect->Delta.CounterAttack.Value, -loss);
            u.AddEffect(effect.release());
            break;
        }
        case msBanner: {
            // The relation is that of the player whose turn it is, not of the caster's own player
            // as in the Wave of Courage.
            TPlayer* current = cast.Scenario.GetCurrentPlayer();
            int32_t relation = current ? current->GetRelationToGroup(&group) : kRelationNone;
            if (relation == kRelationNeutral) return;
            // power37 is worked out per group by ApplyAreaSpell; at 30 a cell weight of 50 gives
            // 15. Enemies lose what the others gain.
            int32_t delta = SmallCrossWeight(dx, dy, P[1], P[2], P[3]) * power37 / 100;
            auto effect = NewSpellEffect(id, P[4]);
            AddDelta(effect->Delta.Morale, relation == kRelationEnemy ? -delta : delta);
            u.AddEffect(effect.release());
            break;
        }
        case msBattleSong:
            // No cell weight: each unit in the 3 x 3 square gets the same change.
            u.ChangeMorale(P[0]);
            break;
        case msFireWall: {
            if (IsUndeadUnit(u)) return;
            if (!CasterContest(c, CrushPowerWeight(dx, dy) * c.Stats.Attack.Value, u,
                               CrushResistanceWeight(dx, dy) * s.Defence.Value))
                return;
            auto effect = NewSpellEffect(id, 1);
            // Attack falls by tenths, at least one: P0 100 and L 3 leave 9 - 3 = 6 tenths, so 50
            // becomes 30 and the delta is -20.
            AddDelta(effect->Delta.Attack.Value, s.Attack.Value * (9 - P[0] * L / 100) / 10 - s.Attack.Value);
            AddDelta(effect->Delta.CounterAttack.Value,
                     s.CounterAttack.Value * (9 - P[1] * L / 100) / 10 - s.CounterAttack.Value);
            u.AddEffect(effect.release());
            // The damage follows the same rule: with 6 tenths left, a unit of 40 hit points takes
            // 16.
            cast.DamageTotal += u.TakeDamage(s.HitPoints.Value - s.HitPoints.Value * (9 - L * P[2] / 100) / 10);
            break;
        }
    }
    // The early returns above skip this, so resisted, lost or unsuitable strikes do not count as
    // an effect.
    cast.TookEffect = true;
}

}  // namespace

// Both lookups need dx and dy within -2 to 2; nothing checks them.
int32_t CrushPowerWeight(int dx, int dy) { return kCrushPower[dy + 2][dx + 2]; }
int32_t CrushResistanceWeight(int dx, int dy) { return kCrushResistance[dy + 2][dx + 2]; }

// Returns false for a spell that is not an area spell, and true for the others even if no unit was
// struck; TookEffect tells that.
bool ApplyAreaSpell(TMapCast& cast) {
    int reach;
    switch (cast.ID()) {
        case msWaveOfCourage: case msEarthquake: case msStorm: case msHail: case msTremors: case msFireWall:
            reach = 2;
            break;
        case msHolyGround: case msBanner: case msBattleSong:
            reach = 1;
            break;
        default:
            return false;
    }
    // The order matters beyond looks: the hail draws a random number per struck unit, so another
    // order would give units other damage.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int32_t column = cast.Column + dx, row = cast.Row + dy;
            // Near the map's edge part of the square lies outside and is skipped before the group
            // lookup.
            if (!cast.Scenario.IsOnMap(column, row)) continue;
            TGroup* group = cast.Scenario.GroupAtCell(column, row, nullptr);
            if (!group) continue;
            TGroupUnits units(group);
            // Used by the banner alone. Four units, P0 500 and morale 60 give 20 + 60 - 50 = 30.
            int32_t power37 = units.Count * cast.P[0] / 100 + cast.Caster.Stats.Morale - 50;
            for (TUnit* u : units) Strike(cast, *u, *group, dx, dy, units.Count, power37);
        }
    return true;
}

}  // namespace GameData
