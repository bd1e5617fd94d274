// The computer players' view of map spells: whether a cast would change anything, decided without
// chance, and the damage simulated on copies without touching the game generator.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/random.h"
#include "support/map_spell_world.h"

namespace FightTest {
namespace {

using namespace GameData;

class MapSpellEstimates : public MapSpellWorld {
protected:
    std::vector<std::unique_ptr<TUnit>> copies;
    std::vector<std::unique_ptr<TGroup>> groups;

    // A copy of the group as the computer players make it: same cell and owner, copied units, not
    // on the map.
    TGroup* Copy(const TGroup* group) {
        auto copy = std::make_unique<TGroup>(scenario.get());
        copy->X = group->X;
        copy->Y = group->Y;
        copy->PlayerIndex = group->PlayerIndex;
        for (TUnit* u : group->Units) {
            if (!u) continue;
            auto unit = std::make_unique<TUnit>();
            unit->Assign(*u);
            copy->AddUnit(unit.get(), false, false, false);
            copies.push_back(std::move(unit));
        }
        groups.push_back(std::move(copy));
        return groups.back().get();
    }
    void TearDown() override {
        groups.clear();
        copies.clear();
        MapSpellWorld::TearDown();
    }
    static void Mark(TUnit* unit, int32_t spellID) {
        auto* e = new TAfterEffect;
        e->EffectID = spellID;
        e->TurnsLeft = 3;
        unit->AddEffect(e);
    }
};

TEST_F(MapSpellEstimates, AGroupThatAlreadyCarriesTheSpellIsNotWorthItExceptForSeventeen) {
    CasterAt(2, 2, {.level = 4, .attack = 50, .morale = 90});
    TGroup* target = GroupAt(3, 2, kEnemy, {{}, {}});
    for (int16_t id : {2, 5, 12, 17, 23, 43, 60}) {
        MapSpell(id, {100, 1, 0, 0, 0, 0});
        for (TUnit* u : target->Units)
            if (u) Mark(u, id);
    }
    for (int16_t id : {2, 5, 12, 23, 43, 60}) EXPECT_FALSE(scenario->SpellWouldAffect(0, id, 3, 2)) << id;
    EXPECT_TRUE(scenario->SpellWouldAffect(0, 17, 3, 2));
    // One unit still free of it is enough.
    target->Units[1]->RemoveEffect(60);
    EXPECT_TRUE(scenario->SpellWouldAffect(0, 60, 3, 2));
}

TEST_F(MapSpellEstimates, RulesByNumber) {
    CasterAt(2, 2, {.level = 4, .morale = 90});
    TGroup* lone = GroupAt(3, 2, kEnemy, {{}});
    TGroup* pair = GroupAt(3, 3, kEnemy, {{}, {}});
    GiveAbility(pair->Units[0], 48);
    for (int16_t id : {0, 43, 59, 61, 62, 9}) MapSpell(id, {100, 0});
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 59, 3, 2));
    EXPECT_TRUE(scenario->SpellWouldAffect(0, 61, 3, 2));
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 0, 3, 2));
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 62, 3, 2));
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 43, 3, 2));
    EXPECT_TRUE(scenario->SpellWouldAffect(0, 43, 3, 3));
    // 9 against a resistance of 0: any positive power wins, a power of 0 does not.
    EXPECT_TRUE(scenario->SpellWouldAffect(0, 9, 3, 2));
    spells[spells.Count() - 1].Params[0] = 0;
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 9, 3, 2));
    // Nothing on the cell: a rule that needs a group says no.
    EXPECT_FALSE(scenario->SpellWouldAffect(0, 43, 8, 8));
    (void)lone;
}

TEST_F(MapSpellEstimates, TheSimulationChangesOnlyTheCopiesAndDrawsOnlyFromTheComputersGenerator) {
    TGroup* caster = CasterAt(2, 2, {.level = 4, .attack = 40, .morale = 90});
    TGroup* target = GroupAt(3, 2, kEnemy, {{.hp = 100}, {.hp = 100}});
    MapSpell(2, {5, 5, 5, 5});
    MapSpell(60, {1, 100, 500});
    MapSpell(40, {100, 100, 0});
    TGroup* copy = Copy(target);
    TUnit* casterCopy = Copy(caster)->Units[0];
    const Base::TRandomState game = Base::GameRandom, ai = Base::AIRandom;

    scenario->SimulateSpell(casterCopy, 2, copy);
    EXPECT_EQ(copy->Units[0]->Stats, target->Units[0]->Stats);
    EXPECT_EQ(copy->Units[0]->Effects.Count(), 0);

    scenario->SimulateSpell(casterCopy, 60, copy);
    scenario->SimulateSpell(casterCopy, 40, copy);
    EXPECT_LT(copy->GetTotalHitPoints(), target->GetTotalHitPoints());
    EXPECT_EQ(target->GetTotalHitPoints(), 200);
    EXPECT_EQ(Base::GameRandom, game);
    EXPECT_NE(Base::AIRandom, ai);
    // No wounds, no experience.
    EXPECT_EQ(copy->Units[0]->Wounds.Count(), 0);
    EXPECT_EQ(casterCopy->Stats.Experiences, caster->Units[0]->Stats.Experiences);
}

TEST_F(MapSpellEstimates, PushBackIsCrushOnlyWhenTheCellBehindIsTaken) {
    // First pass 5 hit points, crush 3; no random terms.
    MapSpell(57, {100, 0, 5, 0, 0, 0, 0, 3, 0, 0});
    TGroup* caster = CasterAt(2, 2, {.attack = 40});
    TGroup* target = GroupAt(3, 2, kEnemy, {{.hp = 50}});
    TUnit* c = Copy(caster)->Units[0];
    TGroup* free = Copy(target);
    scenario->SimulateSpell(c, 57, free);
    EXPECT_EQ(free->Units[0]->Stats.HitPoints.Value, 45);
    SetCost(4, 2, kImpassableCost);
    TGroup* blocked = Copy(target);
    scenario->SimulateSpell(c, 57, blocked);
    EXPECT_EQ(blocked->Units[0]->Stats.HitPoints.Value, 42);
}

TEST_F(MapSpellEstimates, TheModelOfTwentyNineCountsTheGroupSize) {
    // AP - (4 - n) x L x P2 / 100, HP - (4 - n) x L x P3 / 100 for a group of one: three times.
    MapSpell(29, {100, 0, 100, 100, 0});
    TGroup* caster = CasterAt(2, 2, {.level = 2, .attack = 40});
    TGroup* target = GroupAt(3, 2, kEnemy, {{.hp = 50, .ap = 20}});
    TGroup* copy = Copy(target);
    scenario->SimulateSpell(Copy(caster)->Units[0], 29, copy);
    EXPECT_EQ(copy->Units[0]->Stats.HitPoints.Value, 44);
    EXPECT_EQ(copy->Units[0]->Stats.ActionPoints.Value, 14);
}

}  // namespace
}  // namespace FightTest
