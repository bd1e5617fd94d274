// Map spells that change the map: the caster's group carried to the target, the target group
// thrown to a random free cell or pushed one cell away (or crushed against what blocks it), a
// group won over to the caster's side, and a circle of the map explored.
#include "world/map_spell_kinds.h"
#include "platform/exceptions.h"
#include "world/area.h"
#include "world/fog.h"
#include "world/map_object.h"
#include "world/rule_helpers.h"
#include "world/world_constants.h"

namespace GameData {

// ApplyMapChangingSpell sends a cast to one of five effects, which change the scenario directly
// and report back through TookEffect and DamageTotal in the cast. Those that move a group do so
// through MoveGroupTo. Random choices come from the game generator, so the order of loops,
// contests and draws is part of the rules: reordering them would make machines disagree. PushCell
// is also used by SimulateSpell, which keeps the predicted push in line with the real one.
void PushCell(int32_t casterColumn, int32_t casterRow, int32_t column, int32_t row, int32_t& toColumn,
              int32_t& toRow) {
    int d = GetDirection(casterColumn, casterRow, column, row);
    // With the caster at (3, 3) and the target at (5, 3) the result is (6, 3). It may lie off the
    // map, so callers test IsOnMap before using it.
    toColumn = column + kDirColumnStep[d];
    toRow = row + kDirRowStep[d];
}

namespace {

// Objects are moved by list index and to the centre of a cell, so the group has to be in
// s.Objects; Teleport checks that beforehand.
void MoveGroupTo(TScenario& s, TGroup& group, int32_t column, int32_t row) {
    int32_t x, y;
    GetCellCentre(column, row, x, y);
    s.MoveObject(s.Objects.IndexOf(&group), x, y);
}

void Teleport(TMapCast& cast) {
    TGroup* group = cast.CasterGroup;
    // The cell is tested again: data or another machine may aim it at a taken cell.
    if (!group || !cast.Scenario.IsCellFree(cast.Column, cast.Row) || cast.Scenario.Objects.IndexOf(group) < 0)
        return;
    MoveGroupTo(cast.Scenario, *group, cast.Column, cast.Row);
    // Has to follow the move, so that the player's fog is worked out from the new position.
    group->UpdatePlayerFog();
    cast.TookEffect = true;
}

void Jump(TMapCast& cast) {
    TGroup* group = cast.Target;
    if (!group) return;
    TScenario& s = cast.Scenario;
    const int32_t L = cast.L;
    std::vector<TField> free;
    // The scan order fixes each free cell's place in the list, and the draw picks by place, so
    // changing the order would pick another cell for the same number.
    for (int32_t dy = -L; dy <= L; ++dy)
        for (int32_t dx = -L; dx <= L; ++dx) {
            const int32_t c = cast.Column + dx, r = cast.Row + dy;
            // sqrt(dx² + dy²) <= L + 0.5, in whole numbers.
            if (dx * dx + dy * dy > L * L + L || !s.IsOnMap(c, r) || !s.IsCellFree(c, r)) continue;
            // At L = 2 the limit is 6: an offset of (2, 1) gives 5 and is in, (2, 2) gives 8 and
            // is out.
            free.push_back(TField{int16_t(c), int16_t(r)});
        }
    // With no free cell the group stays on the target cell and nothing is drawn, but it still
    // takes the damage and the spell counts as effective.
    int32_t column = cast.Column, row = cast.Row;
    if (!free.empty()) {
        const TField& to = free[size_t(Rnd(int32_t(free.size())))];
        column = to.Column;
        row = to.Row;
    }
    for (TUnit* u : TGroupUnits(group)) cast.DamageTotal += u->TakeDamage(u->Stats.Defence.Value * cast.P[0] / 100);
    MoveGroupTo(s, *group, column, row);
    if (s.ViewingPlayer && s.ViewingPlayer->Fog->GetCell(column, row, kFogUnexplored) != kFogVisible) {
        group->SeenMark = 0;
        group->ForceRedraw = 1;
    }
    cast.TookEffect = true;
}

void PushBack(TMapCast& cast) {
    TGroup* group = cast.Target;
    if (!group) return;
    TScenario& s = cast.Scenario;
    TUnit& c = cast.Caster;
    const int16_t* P = cast.P;
    const int32_t L = cast.L;
    TGroupUnits units(group);
    // Each call draws from the game generator, so call it exactly once per decision.
    auto contest = [&](TUnit& u) {
        return CasterContest(c, P[0] * c.Stats.Attack.Value / 100, u, P[1] * u.Stats.Defence.Value / 100);
    };
    bool struck = false;
    for (TUnit* u : units) {
        // A resisting unit is skipped before the contest and uses up no draw.
        if (u->ResistsSpell(cast.ID()) || !contest(*u)) continue;
        cast.DamageTotal += u->TakeDamage(Rnd(L * P[4] / 100) + P[3] * L / 100 + P[2]);
        auto effect = NewSpellEffect(cast.ID(), L / 4 + 1);
        AddDelta(effect->Delta.Attack.Value, -(L * P[5] / 100));
        AddDelta(effect->Delta.CounterAttack.Value, -(P[6] * L / 100));
        u->AddEffect(effect.release());
        struck = true;
    }
    if (!struck) return;
    cast.TookEffect = true;
    // A caster without a group has no cell of its own, so the target cell stands for both ends of
    // the direction.
    const TGroup* from = cast.CasterGroup;
    int32_t column, row;
    PushCell(from ? from->Column() : cast.Column, from ? from->Row() : cast.Row, group->Column(), group->Row(),
             column, row);
    if (s.IsOnMap(column, row) && s.IsCellFree(column, row)) {
        MoveGroupTo(s, *group, column, row);
        return;
    }
    for (TUnit* u : units) {
        // A fresh contest: a unit that withstood the first blow can still be crushed, and one that
        // was hit can escape.
        if (u->ResistsSpell(cast.ID()) || !contest(*u)) continue;
        cast.DamageTotal += u->TakeDamage(Rnd(L * P[9] / 100) + P[8] * L / 100 + P[7]);
    }
}

void Convert(TMapCast& cast) {
    TGroup* group = cast.Target;
    if (!group) return;
    TUnit& c = cast.Caster;
    int32_t resistance = 0;
    for (TUnit* u : TGroupUnits(group)) {
        // A hero or an immune unit holds the group; later units still add their morale.
        if (u->ResistsSpell(cast.ID()) || u->Hero)
            resistance = 10000;
        else
            resistance += u->Stats.Morale;
    }
    int32_t power = c.Stats.Morale * cast.P[0] / 100;
    if (!RandomContest(ScaleByDifficulty(c.GetPlayer(), power),
                       ScaleByDifficulty(group->GetPlayer(), resistance * cast.P[1] / 100)))
        return;
    const TGroup* own = cast.CasterGroup;
    // The group's player comes first; a caster in a city has no group and supplies its own.
    TPlayer* player = own ? own->GetPlayer() : c.GetPlayer();
    if (!player) return;
    group->SetOwner(player->Index());
    // Runs after the change of owner, so the fog updated is that of the new player.
    group->UpdatePlayerFog();
    cast.TookEffect = true;
}

void Reveal(TMapCast& cast) {
    // Set before any test, so the spell counts as effective even when there is no player or the
    // radius is negative.
    cast.TookEffect = true;
    TScenario& s = cast.Scenario;
    TPlayer* player = cast.CasterGroup ? cast.CasterGroup->GetPlayer() : cast.Caster.GetPlayer();
    const int32_t r = RevealRadius(cast.P, cast.L);
    if (!player || r < 0) return;
    TArea area;
    // The same rounded circle as in Jump: at r = 3 the limit is 12, so (3, 1) with 10 is in and
    // (3, 2) with 13 is out.
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r + r && s.IsOnMap(cast.Column + dx, cast.Row + dy))
                area.AddCell(cast.Column + dx, cast.Row + dy);
    player->Fog->RevealArea(area, kFogExplored);
    player->UpdateFog();
}

}  // namespace

// True means only that the ID belongs to this family; whether anything happened is in
// cast.TookEffect.
bool ApplyMapChangingSpell(TMapCast& cast) {
    switch (cast.ID()) {
        case msTeleport: Teleport(cast); return true;
        case msClairvoyance: Reveal(cast); return true;
        case msDomination: Convert(cast); return true;
        case msWhirlwind: Jump(cast); return true;
        case msWindStrike: PushBack(cast); return true;
        default: return false;
    }
}

}  // namespace GameData
