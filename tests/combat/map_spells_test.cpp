// Map spells: the frame around every effect (rewards, failure sound, who is told, the dead and the
// range), and the effects by family on small fixtures, with the examples the rules fix.
#include <gtest/gtest.h>

#include "world/map_spell_kinds.h"
#include "support/map_spell_world.h"
#include <array>

namespace FightTest {
namespace {

using namespace GameData;

class MapSpells : public MapSpellWorld {
protected:
    // Units that no spell reaches (ability 48).
    static void MakeImmune(TUnit* unit) { GiveAbility(unit, 48); }
    int Notifications(int player) { return Player(player)->GetNotificationCount(); }
};

TEST_F(MapSpells, DamageShrinksWithTheGroupAndTheCasterAlwaysPaysItsCourage) {
    // 5: damage P3 x L x (4 - n) / 100 + P2; the caster loses P4 morale whatever happened.
    MapSpell(5, {100, 1, 2, 100, 7});
    TGroup* caster = CasterAt(2, 2, {.level = 4, .morale = 90});
    TGroup* one = GroupAt(4, 2, kEnemy, {{.hp = 60}});
    TGroup* three = GroupAt(2, 4, kEnemy, {{.hp = 60}, {.hp = 60}, {.hp = 60}});
    Cast(5, 4, 2);
    EXPECT_EQ(one->Units[0]->Stats.HitPoints.Value, 60 - 14);
    EXPECT_EQ(caster->Units[0]->Stats.Morale, 83);
    Cast(5, 2, 4);
    for (TUnit* u : three->Units) EXPECT_EQ(u->Stats.HitPoints.Value, 60 - 6);
    EXPECT_EQ(caster->Units[0]->Stats.Morale, 76);
}

TEST_F(MapSpells, ACastWithoutEffectPlaysTheFailureSoundGivesNothingAndStillTellsTheWatchers) {
    MapSpell(5, {100, 1, 2, 100, 7});
    TGroup* caster = CasterAt(2, 2, {.morale = 90});
    TGroup* target = GroupAt(4, 2, kEnemy, {{}, {}});
    for (TUnit* u : target->Units)
        if (u) MakeImmune(u);
    const int16_t experience = caster->Units[0]->Stats.Experiences;
    Cast(5, 4, 2);
    EXPECT_EQ(sounds.effects.size(), 1u);
    EXPECT_EQ(caster->Units[0]->Stats.Experiences, experience);
    EXPECT_EQ(caster->Units[0]->Stats.Morale, 83);
    EXPECT_EQ(Notifications(kEnemy), 1);
    // A viewer that does not see the caster hears nothing.
    scenario->ViewingPlayer = Player(kEnemy);
    FogAll(kEnemy, kFogExplored);
    caster->SeenMark = 0;
    Cast(5, 4, 2);
    EXPECT_EQ(sounds.effects.size(), 1u);
}

TEST_F(MapSpells, PlayersAreToldWhenTheySeeTheSquareOfTheSpellsReach) {
    struct Row {
        int16_t id;
        int dx, dy;  // the one cell the enemy sees, from the target
        int told;
    } rows[] = {{8, 2, -2, 1}, {8, 3, 0, 0}, {26, 1, 1, 1}, {26, 2, 0, 0}, {60, 0, 0, 1}, {60, 1, 0, 0},
                {13, 0, 0, 0}, {36, 0, 0, 0}, {33, 0, 0, 0}};
    for (const Row& r : rows) {
        if (!FindSpellPrototype(r.id)) MapSpell(r.id, {10, 10, 10, 10, 10, 10});
    }
    CasterAt(2, 2);
    GroupAt(5, 5, kEnemy, {{.hp = 500}});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Player(kEnemy)->ClearNotifications();
        FogAll(kEnemy, kFogExplored);
        SetFog(kEnemy, 5 + r.dx, 5 + r.dy, kFogVisible);
        Cast(r.id, 5, 5);
        ASSERT_EQ(Notifications(kEnemy), r.told);
        if (r.told) {
            TNotification* n = Player(kEnemy)->GetNotification(0);
            EXPECT_EQ(n->Kind, nkSpellSeen);
            EXPECT_EQ(n->Column, 2);
            EXPECT_EQ(n->Row, 2);
            EXPECT_EQ(n->UnitID, Caster()->ID);
            EXPECT_EQ(n->Parameter, r.id);
        }
    }
}

TEST_F(MapSpells, TheCasterIsRewardedForEveryDeadEnemyOnTheMapAndTheRangeIsRecomputed) {
    MapSpell(60, {100});  // 100 damage, no chance
    TGroup* caster = CasterAt(2, 2, {.morale = 50});
    TGroup* target = GroupAt(4, 2, kEnemy, {{}});
    TGroup* elsewhere = GroupAt(9, 8, kEnemy, {{}, {}});
    TGroup* friendDead = GroupAt(0, 0, kHuman, {{}});
    for (TUnit* victim : {target->Units[0], elsewhere->Units[0]}) {
        victim->BaseStats.Reserved1 = 50;
        victim->RecalcStats(true);
    }
    Wound(elsewhere->Units[0], 40);
    Wound(friendDead->Units[0], 40);
    TUnit& c = *caster->Units[0];
    Cast(60, 4, 2);
    EXPECT_TRUE(target->Units[0]->IsDead());
    // 40 damage experience, then 50 for each of the two dead enemies.
    EXPECT_EQ(c.Stats.Experiences, 140);
    EXPECT_EQ(c.Stats.Morale, 54);
    EXPECT_TRUE(scenario->DeadUnitsPending);
    EXPECT_EQ(scenario->RangeLayer[size_t(2 * kMapWidth + 2)], 0);
}

TEST_F(MapSpells, ImmuneUnitsDrawNothingAndTheRestDrawInSlotOrder) {
    // 60: rnd(L x P2 / 100) + P1 x L / 100 + P0 per unit.
    MapSpell(60, {1, 0, 1000});
    CasterAt(2, 2, {.level = 2});
    TGroup* target = GroupAt(4, 2, kEnemy, {{.hp = 100}, {.hp = 100}, {.hp = 100}});
    MakeImmune(target->Units[1]);
    Base::TRandomState expected = Base::GameRandom;
    const int32_t first = Base::NextRandom(expected) % 20 + 1;
    const int32_t third = Base::NextRandom(expected) % 20 + 1;
    Cast(60, 4, 2);
    EXPECT_EQ(target->Units[0]->Stats.HitPoints.Value, 100 - first);
    EXPECT_EQ(target->Units[1]->Stats.HitPoints.Value, 100);
    EXPECT_EQ(target->Units[2]->Stats.HitPoints.Value, 100 - third);
    EXPECT_EQ(Base::GameRandom, expected);
}

TEST_F(MapSpells, SingleGroupKindsFollowTheirRules) {
    struct Row {
        int16_t id;
        std::vector<int16_t> P;
        Numbers caster;
        std::vector<Numbers> targets;
        std::vector<int32_t> kinds;
        // Per target unit: hit points, action points, morale after the cast (-1: not checked).
        std::vector<std::array<int, 3>> after;
        bool tookEffect;
    } rows[] = {
        // 1: a pool of 5 over units missing 1, 10 and 0 points.
        {1, {5, 0}, {}, {{.hp = 40}, {.hp = 40}, {.hp = 40}}, {}, {{40, -1, -1}, {34, -1, -1}, {40, -1, -1}}, true},
        {1, {5, 0}, {}, {{.hp = 40}}, {}, {{40, -1, -1}}, false},
        // 10: only the undead are set to P2 hit points.
        {10, {100, 1, 25, 0}, {.level = 3}, {{.hp = 40}}, {}, {{40, -1, -1}}, false},
        {10, {100, 1, 25, 0}, {.level = 3}, {{.hp = 40}}, {kUndead}, {{25, -1, -1}}, true},
        // 14: P0 damage and P1 % of the action points, not on the undead.
        {14, {7, 50}, {}, {{.ap = 20}, {.ap = 20}}, {kSoldier, kUndead}, {{33, 10, -1}, {40, 20, -1}}, true},
        // 30: action points to P2 % of 8.
        {30, {100, 1, 50, 0, 0, 0}, {}, {{.ap = 8}}, {}, {{-1, 4, -1}}, true},
        // 32: morale pulled towards 50.
        {32, {0, 0, 0, 50}, {}, {{.morale = 20}, {.morale = 90}}, {}, {{-1, -1, 35}, {-1, -1, 70}}, true},
        // 43: a lone unit has no mates to strike it.
        {43, {100, 100, 0}, {}, {{}}, {}, {{40, -1, -1}}, false},
        // 53: action points times P2.
        {53, {100, 1, 0, 0}, {}, {{.ap = 12}}, {}, {{40 - 3, 0, -1}}, true},
        {53, {100, 1, 1, 0}, {}, {{.ap = 12}}, {}, {{40 - 3, 12, -1}}, true},
        // 54: the undead bit.
        {54, {100}, {.level = 2}, {{.hp = 40}, {.hp = 40}}, {kUndead, kSoldier}, {{14, -1, -1}, {10, -1, -1}}, true},
        // 60 with L x P2 / 100 below 1: exactly P1 x L / 100 + P0.
        {60, {3, 100, 10}, {.level = 4}, {{}}, {}, {{40 - 7, -1, -1}}, true},
    };
    int column = 1;
    for (Row& r : rows) {
        SCOPED_TRACE(r.id);
        spells.Clear();
        MapSpell(r.id, r.P);
        TGroup* caster = CasterAt(column, 0, r.caster);
        TGroup* target = GroupAt(column, 2, kEnemy, r.targets, r.kinds);
        if (r.id == 1) {
            target->PlayerIndex = kHuman;
            if (r.targets.size() == 3) {
                Wound(target->Units[0], 1);
                Wound(target->Units[1], 10);
            }
        }
        if (r.id == 54) Wound(target->Units[0], 30);
        if (r.id == 54) Wound(target->Units[1], 30);
        sounds.effects.clear();
        const Base::TRandomState before = Base::GameRandom;
        Cast(r.id, column, 2);
        for (size_t i = 0; i < r.after.size(); ++i) {
            const TUnitStats& s = target->Units[i]->Stats;
            if (r.after[i][0] >= 0) {
                EXPECT_EQ(s.HitPoints.Value, r.after[i][0]) << "unit " << i;
            }
            if (r.after[i][1] >= 0) {
                EXPECT_EQ(s.ActionPoints.Value, r.after[i][1]) << "unit " << i;
            }
            if (r.after[i][2] >= 0) {
                EXPECT_EQ(s.Morale, r.after[i][2]) << "unit " << i;
            }
        }
        EXPECT_EQ(sounds.effects.empty(), r.tookEffect);
        if (r.id == 60) {
                EXPECT_EQ(Base::GameRandom, before);
            }
        (void)caster;
        column += 1;
        if (column >= kMapWidth) column = 1;
        scenario->Objects.Clear();
    }
}

}  // namespace
}  // namespace FightTest
