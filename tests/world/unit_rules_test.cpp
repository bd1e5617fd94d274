/*
 * Checks the unit rules for damage, morale, experience, levels, turns, spells and skills against
 * figures worked out by hand. Tests set up a base statistics block, let With build a unit from it,
 * act on the unit and compare BaseStats, which holds the lasting values, with Stats, the effective
 * ones after effects and limits. A value written straight to BaseStats needs a recalculation
 * before Stats follows. Random blows are checked by drawing from a copy of Base::GameRandom first
 * and comparing the generator states afterwards. Owners are fake objects that the fixture's world
 * answers for.
 */
#include <gtest/gtest.h>

#include "support/unit_fixture.h"
#include "world/after_effect.h"
#include "world/rule_helpers.h"
#include "world/unit.h"

using namespace GameData;
using UnitTest::Block;
using UnitTest::FakeObject;
using UnitTest::FakePlayer;

class UnitRules : public UnitTest::UnitFixture {
protected:
    // A unit with the given base block, recalculated.
    TUnit* With(const TUnitStats& stats) {
        TUnit* u = NewUnit(1);
        u->BaseStats = stats;
        u->RecalcStats(true);
        return u;
    }
    // Controller 1, relation 1 and not stand-alone: the one combination that the table of the next
    // test shows as scaled.
    FakePlayer hostileComputer{1, 1, false, 0};
};

TEST_F(UnitRules, DifficultyScaling) {
    struct Case {
        bool standAlone;
        int32_t controller, relation, percent, value, expected;
    } cases[] = {
        {false, 1, 1, 150, 11, 17}, {true, 1, 1, 150, 11, 11},  {false, 0, 1, 150, 11, 11},
        {false, 1, 2, 150, 11, 11}, {false, 1, 0, 150, 11, 11},  {false, 1, 1, 75, 11, 8},
        {false, 1, 1, 150, -11, -16}, {false, 1, 1, 200, 0, 0}, {false, 1, 1, 150, 1, 2},
    };
    // Halves round upward: 150 percent of 11 is 16.5 and gives 17, while -11 gives -16.5 and so
    // -16. A stand-alone player, controller 0 or a relation of 0 or 2 leaves the value as it is.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleByDifficultyValue(c.standAlone, c.controller, c.relation, c.percent, c.value), c.expected)
            << c.controller << "/" << c.relation << " " << c.percent << "% of " << c.value;

    // Through the player and the Difficulty setting: rule constants 35 + setting.
    auto* p = reinterpret_cast<TPlayer*>(&hostileComputer);
    int32_t byDifficulty[3] = {8, 17, 22};
    for (int d = 0; d < 3; ++d) {
        world.difficulty = d;
        EXPECT_EQ(ScaleByDifficulty(p, 11), byDifficulty[d]) << d;
    }
    EXPECT_EQ(ScaleByDifficulty(nullptr, 11), 11);
}

TEST_F(UnitRules, MoraleMovesAttackAndCounterAttackValues) {
    // The figures follow a shift of (morale + 5) / 10 - 5 in whole numbers, so 50 is neutral: 44
    // gives 49 / 10 - 5 = -1 and 45 gives 0. The shift is added and is not a percentage, which is
    // why the counter-attack, 6 against 10, stays exactly 4 lower throughout.
    struct Case {
        int16_t morale;
        int16_t attack;
    } cases[] = {{0, 5}, {4, 5}, {5, 6}, {44, 9}, {45, 10}, {54, 10}, {55, 11}, {94, 14}, {95, 15}, {100, 15}};
    TUnitStats target = Block(1, 20, 0, 10);
    target.Defence = {};
    TUnit* t = With(target);
    for (const Case& c : cases) {
        TUnitStats s = Block(1, 20, 0, 10);
        s.Morale = c.morale;
        TUnit* a = With(s);
        EXPECT_EQ(a->ExpectedAttackDamage(*t), c.attack) << c.morale;
        EXPECT_EQ(a->ExpectedCounterAttackDamage(*t), c.attack - 4) << c.morale;
    }
}

TEST_F(UnitRules, DamageAgainstDefenceAndBonus) {
    TUnitStats as = Block(1, 20, 0, 10);
    as.Attack = {12, 12, 0, 0};
    as.CounterAttack = {12, 12, 0, 0};
    TUnit* a = With(as);
    TUnitStats ts = Block(1, 20, 0, 10);
    ts.Defence = {10, 10, 0, 0};
    TUnit* t = With(ts);
    t->DefenceBonus = 20;
    EXPECT_EQ(a->ExpectedAttackDamage(*t), 0);         // 12 against 10 * 120 / 100
    EXPECT_EQ(a->ExpectedCounterAttackDamage(*t), 2);  // the bonus holds against attacks only

    for (int i = 0; i < 50; ++i) {
        Base::TRandomState copy = Base::GameRandom;
        int32_t expected = std::max(0, RandomGauss(copy, 12) - 12);
        EXPECT_EQ(a->AttackDamage(*t), expected);
        EXPECT_EQ(Base::GameRandom, copy);  // exactly the draws of one Gaussian
    }

    // Scaling applies to each side by its own player.
    UnitTest::FakeObject hostile(kMapObjectGroup, &hostileComputer);
    // The difficulty is 1, so 150 percent applies: the attacker's 12 becomes 18 here, and further
    // down the defender's 10 becomes 15.
    a->Owner = hostile.AsOwner();
    EXPECT_EQ(a->ExpectedCounterAttackDamage(*t), 18 - 10);
    a->Owner = nullptr;
    t->Owner = hostile.AsOwner();
    EXPECT_EQ(a->ExpectedCounterAttackDamage(*t), 0);  // 12 against 15

    // The difference is a 16-bit number: a wrap to negative is no damage.
    as.Attack = {32767, 32767, 0, 0};
    // Morale 100 adds 5, and 32767 + 5 = 32772 reads as -32764 in 16 bits.
    as.Morale = 100;
    TUnit* big = With(as);
    t->Owner = nullptr;
    t->BaseStats.Defence = {};
    t->RecalcStats(true);
    EXPECT_EQ(big->ExpectedAttackDamage(*t), 0);
}

TEST_F(UnitRules, TakeDamageLowersTheBaseByTheFullBlow) {
    TUnit* u = With(Block(1, 20, 0, 10));
    u->BaseStats.HitPoints.Value = 5;
    u->RecalcStats(true);
    // The return value and the wound are limited to the 5 points the unit had, while the base
    // takes all 8: 5 - 8 = -3. Stats shows the clamped 0.
    EXPECT_EQ(u->TakeDamage(8), 5);
    ASSERT_EQ(u->Wounds.Count(), 1);
    EXPECT_EQ(u->Wounds[0].Damage, 5);
    EXPECT_EQ(u->Wounds[0].Age, 0);
    EXPECT_EQ(u->BaseStats.HitPoints.Value, -3);
    EXPECT_EQ(u->Stats.HitPoints.Value, 0);
    EXPECT_TRUE(u->IsDead());

    TUnit* copy = With(Block(1, 20, 0, 10));
    copy->RecordWounds = 0;  // the fight planner's copies leave no wounds
    copy->TakeDamage(4);
    EXPECT_EQ(copy->Wounds.Count(), 0);
}

// After the blow the statistics are what a full recalculation of the damaged base gives, whether
// the recalculations before it left the sums as they are (a blow takes them further), clamped a
// sum below 0, or took an excess off the base.
TEST_F(UnitRules, TakeDamageLeavesTheStatisticsOfAFullRecalculation) {
    // A bonus of 8 on base 30 with a blow of -6 sums to 44, over the maximum of 40, so the excess
    // of 4 comes off the base (36 to 32) while Stats keeps 44. On a base of -5, a blow of -10 must
    // count from -5 and not from the clamped 0, which gives 5. A base of 45 is first cut to 40 and
    // then hit for 5.
    struct Case {
        const char* what;
        int16_t effectHP;  // an after-effect's hit points; 0: none, and no recalculation before the blow
        int16_t baseHP, baseMana;
        int32_t damage;
        int16_t wantBaseHP, wantHP, wantMana;
    } cases[] = {
        {"plain blow", 0, 40, 10, 15, 25, 25, 10},
        {"blow on a bonus", 8, 30, 10, 10, 20, 28, 10},
        {"killing blow", 8, 30, 10, 50, -20, 0, 10},
        {"negative blow over the maximum", 8, 30, 10, -6, 32, 44, 10},
        {"negative blow on a clamped sum", 0, -5, 10, -10, 5, 5, 10},
        {"base above the maximum", 0, 45, 10, 5, 35, 35, 10},
        {"mana above the maximum", 0, 40, 15, 5, 35, 35, 10},
    };
    for (const Case& c : cases) {
        TUnit* u = NewUnit(1);
        // The base is replaced without RecalcStats, so in the rows without an effect TakeDamage
        // itself meets values that are not yet limited.
        u->BaseStats = Block(5, 40, 10, 10);
        u->BaseStats.HitPoints.Value = c.baseHP;
        u->BaseStats.Mana.Value = c.baseMana;
        if (c.effectHP != 0) {
            auto* e = new TAfterEffect;
            e->EffectID = kEffectSkillBase + 1;
            e->Delta.HitPoints.Value = c.effectHP;
            u->AddEffect(e);
        }
        u->TakeDamage(c.damage);
        EXPECT_EQ(u->BaseStats.HitPoints.Value, c.wantBaseHP) << c.what;
        EXPECT_EQ(u->Stats.HitPoints.Value, c.wantHP) << c.what;
        EXPECT_EQ(u->Stats.Mana.Value, c.wantMana) << c.what;
    }
}

TEST_F(UnitRules, WoundMoraleSparesHighLevels) {
    struct Case {
        int32_t damage;
        int16_t morale;
    } cases[] = {{10, 49}, {5, 50}, {20, 44}, {0, 50}};
    // The loss is damage * 20 / 40, less the levels above the first, and not below 0: 10 gives 5 -
    // 4 = 1, 20 gives 10 - 4 = 6, and 5 gives 2 - 4, so none.
    for (const Case& c : cases) {
        TUnit* u = With(Block(5, 40, 0, 10));  // level 5, 40 hit points, factor 20
        u->TakeDamage(c.damage);
        EXPECT_EQ(u->Stats.Morale, c.morale) << c.damage;
    }
}

TEST_F(UnitRules, ZeroLevelOrZeroMaximumNeverDividesByZero) {
    TUnitStats s = Block(1, 20, 0, 10);
    s.HitPoints = {5, 0, 0, 0};  // maximum 0, as an after-effect or a script can leave it
    TUnit* u = With(s);
    EXPECT_NO_FATAL_FAILURE(u->TakeDamage(3));
    EXPECT_EQ(u->Stats.Morale, 0);  // 3 * 20 / 1 far outweighs level 1

    TUnitStats z = Block(1, 20, 0, 10);
    z.Level = 0;
    TUnit* v = With(z);
    v->GainExperience(10, 4);  // counts as level 1
    EXPECT_EQ(v->BaseStats.Experiences, 40);
    v->TakeDamage(2);
    EXPECT_EQ(v->Stats.HitPoints.Value, 18);
}

TEST_F(UnitRules, ExperienceFromTheBlowComesBeforeTheHitPointLoss) {
    SetRule(Data2::rcWoundExperience, 10);
    TUnitStats s = Block(1, 20, 0, 10);
    s.HitPoints = {1, 20, 5, 1};
    s.Experiences = 140;
    TUnit* u = With(s);
    // With the loss taken first, 1 - 5 would leave the unit dead, and the dead do not level up. In
    // this order it is 1 + 5 - 5 = 1.
    u->TakeDamage(5);
    // 10 experience reach level 2, whose 5 extra hit points carry the unit through the blow.
    EXPECT_EQ(u->Stats.Level, 2);
    EXPECT_EQ(u->BaseStats.HitPoints.Value, 1);
    EXPECT_FALSE(u->IsDead());
    EXPECT_EQ(u->LevelledUp, 1);
}

TEST_F(UnitRules, ExperienceIsWeightedByLevelAndCapped) {
    TUnitStats s = Block(2, 20, 0, 10);
    s.Experiences = 150;
    TUnit* u = With(s);
    // The gain is the amount times the opponent's level over the unit's own: 10 * 4 / 2 = 20, then
    // 30 * 4 / 2 = 60.
    u->GainExperience(10, 4);
    EXPECT_EQ(u->BaseStats.Experiences, 170);
    u->GainExperience(30, 4);
    EXPECT_EQ(u->BaseStats.Experiences, 230);

    // Beyond the int16 range experience stops at the top instead of wrapping.
    u->GainExperience(30000, 4);
    EXPECT_EQ(u->BaseStats.Experiences, 32767);
    EXPECT_EQ(u->Stats.Level, 20);

    FakePlayer capped{0, 0, false, 2};
    FakeObject group(kMapObjectGroup, &capped);
    TUnit* c = With(Block(1, 20, 0, 10));
    c->Owner = group.AsOwner();
    c->GainExperience(1000, 1);
    EXPECT_EQ(c->BaseStats.Experiences, 150);  // the requirement of level 2
    EXPECT_EQ(c->Stats.Level, 2);
    c->BaseStats.Experiences = 200;
    c->RecalcStats(true);
    c->GainExperience(1000, 1);
    EXPECT_EQ(c->BaseStats.Experiences, 200);  // what it already had
}

TEST_F(UnitRules, LevelUpOverSeveralLevels) {
    TUnitStats s = Block(3, 20, 0, 10);
    // A statistic holds its current value, its maximum at level 1, the gain, and the number of
    // levels per gain. The hit point maximum at level n is thus 20 + 4 * (n - 1), 28 at level 3
    // and 36 at level 5. For action points it is 10 + (n - 1) / 2 in whole numbers, 11 and then
    // 12.
    s.HitPoints = {15, 20, 4, 1};
    s.ActionPoints = {10, 10, 1, 2};
    s.Mana = {0, 5, 2, 1};
    s.Attack = {0, 10, 3, 2};
    s.HPRegenerate = {0, 2, 1, 1};
    s.MoraleRegenerate = {7, 1, 1, 1};
    s.Experiences = 900;  // exactly level 5
    TUnit* u = With(s);
    EXPECT_TRUE(u->CanLevelUp());
    EXPECT_TRUE(u->LevelUp());
    const TUnitStats& b = u->BaseStats;
    EXPECT_EQ(b.Level, 5);
    // Hit points, action points and mana grow only by the rise of their maximum, so a wounded unit
    // stays wounded: 15 of 28 becomes 23 of 36. Attack and hit point regeneration are set to the
    // new maximum instead: 10 + 3 * 2 = 16 and 2 + 1 * 4 = 6.
    EXPECT_EQ(b.HitPoints.Value, 15 + (36 - 28));
    EXPECT_EQ(b.ActionPoints.Value, 10 + (12 - 11));
    EXPECT_EQ(b.Mana.Value, 0 + (13 - 9));
    EXPECT_EQ(b.Attack.Value, 16);
    EXPECT_EQ(b.HPRegenerate.Value, 6);
    EXPECT_EQ(b.MoraleRegenerate.Value, 7);  // not refreshed by a level-up
    EXPECT_EQ(u->LevelledUp, 1);
    EXPECT_FALSE(u->LevelUp());

    u->BaseStats.HitPoints.Value = -1;
    u->BaseStats.Experiences = 2000;
    u->RecalcStats(true);
    EXPECT_FALSE(u->CanLevelUp());  // the dead do not level up
}

TEST_F(UnitRules, AttackWithAllItsConsequences) {
    TUnitStats as = Block(2, 20, 0, 10);
    as.Attack = {20, 20, 0, 0};
    as.Experiences = 150;
    TUnit* a = With(as);
    TUnitStats ts = Block(4, 100, 0, 10);
    TUnit* t = With(ts);

    Base::TRandomState copy = Base::GameRandom;
    // Drawing the same Gaussian from the copy gives the blow's damage in advance; the 5 is the
    // target's defence from Block.
    int32_t d = std::max(0, RandomGauss(copy, 20) - 5);
    a->Attack(*t);
    EXPECT_EQ(Base::GameRandom, copy);
    EXPECT_EQ(t->BaseStats.HitPoints.Value, 100 - d);
    EXPECT_EQ(a->BaseStats.ActionPoints.Value, 6);
    EXPECT_EQ(a->BaseStats.Experiences, 150 + d * 4 / 2);
    EXPECT_EQ(a->Stats.Morale, 50);

    // A kill: experience for the blow and the kill, kill morale, and grief for the mates.
    TUnitStats vs = Block(4, 1, 0, 10);
    TUnit* victim = With(vs);
    TUnit* mate = With(Block(1, 20, 0, 10));
    TUnit* deadMate = With(Block(1, 20, 0, 10));
    deadMate->BaseStats.HitPoints.Value = 0;
    deadMate->BaseStats.Morale = 50;
    deadMate->RecalcStats(true);
    FakeObject group(kMapObjectGroup);
    group.units = {victim, mate, deadMate};
    victim->Owner = mate->Owner = deadMate->Owner = group.AsOwner();
    // Back to 150, so that the sums below do not depend on the first blow's draw.
    a->BaseStats.Experiences = 150;
    a->RecalcStats(true);
    a->Attack(*victim);
    EXPECT_TRUE(victim->IsDead());
    // The blow counts the 1 hit point it took, not the damage drawn: 2 for the blow and 60 for the
    // kill make 212.
    EXPECT_EQ(a->BaseStats.Experiences, 150 + 1 * 4 / 2 + 30 * 4 / 2);
    EXPECT_EQ(a->Stats.Morale, 50 + 2 * (4 - 2) + 10);
    // Mates lose twice what a killer of their own level would gain: 2 * (6 + 10) = 32 leaves 18. A
    // dead mate is left alone.
    EXPECT_EQ(mate->Stats.Morale, 50 - 2 * (2 * (4 - 1) + 10));
    EXPECT_EQ(deadMate->Stats.Morale, 50);
}

TEST_F(UnitRules, KillMoraleIsAtLeastOne) {
    TUnit* a = With(Block(9, 20, 0, 10));
    TUnit* v = With(Block(1, 20, 0, 10));
    a->GainKillMorale(*v);  // 2 * (1 - 9) + 10 < 1
    EXPECT_EQ(a->Stats.Morale, 51);
    FakeObject group(kMapObjectGroup);
    TUnit* mate = With(Block(9, 20, 0, 10));
    group.units = {v, mate};
    v->Owner = mate->Owner = group.AsOwner();
    // The minimum of 1 applies before the doubling, so the level 9 mate loses 2.
    v->DemoralizeGroupMates();
    EXPECT_EQ(mate->Stats.Morale, 48);
}

TEST_F(UnitRules, SelfHitEffectTurnsTheBlowOnTheAttacker) {
    TUnitStats as = Block(1, 50, 0, 10);
    as.Attack = {20, 20, 0, 0};
    TUnit* a = With(as);
    auto* curse = new TAfterEffect;
    curse->EffectID = kEffectSelfHit;
    curse->TurnsLeft = 2;
    a->AddEffect(curse);
    TUnit* t = With(Block(1, 50, 0, 10));
    Base::TRandomState copy = Base::GameRandom;
    int32_t d = std::max(0, RandomGauss(copy, 20) - 5);  // against the target's defence
    a->Attack(*t);
    EXPECT_EQ(t->Stats.HitPoints.Value, 50);
    EXPECT_EQ(a->BaseStats.HitPoints.Value, 50 - d);
    EXPECT_EQ(a->BaseStats.Experiences, 0);
}

TEST_F(UnitRules, SimulatedBlowIsDeterministic) {
    TUnitStats as = Block(2, 20, 0, 10);
    as.Attack = {20, 20, 0, 0};
    as.CounterAttack = {9, 9, 0, 0};
    TUnit* a = With(as);
    TUnit* t = With(Block(4, 100, 0, 10));
    Base::TRandomState before = Base::GameRandom;
    // The simulated blows use the plain values without a draw: 20 - 5 = 15 and 9 - 5 = 4. Each
    // also costs 4 action points, but only in Stats, so a recalculation would bring back the 10.
    a->SimulateAttack(*t);
    a->SimulateCounterAttack(*t);
    EXPECT_EQ(Base::GameRandom, before);
    EXPECT_EQ(t->BaseStats.HitPoints.Value, 100 - 15 - 4);
    EXPECT_EQ(a->Stats.ActionPoints.Value, 2);       // effective, without recalculation
    EXPECT_EQ(a->BaseStats.ActionPoints.Value, 10);  // base untouched
    EXPECT_EQ(a->BaseStats.Experiences, 0);
}

TEST_F(UnitRules, NewTurnMoraleDrift) {
    // Above the default of 50, morale falls by 1 a turn whatever the regeneration. Below it,
    // morale rises by the regeneration and stops at 50, so 48 + 4 gives 50.
    struct Case {
        int16_t morale, regen, expected;
    } cases[] = {{60, 4, 59}, {40, 4, 44}, {48, 4, 50}, {50, 4, 50}, {51, 0, 50}, {10, 0, 10}};
    for (const Case& c : cases) {
        TUnitStats s = Block(1, 20, 0, 10);
        s.Morale = c.morale;
        s.MoraleRegenerate = {c.regen, c.regen, 0, 0};
        TUnit* u = With(s);
        u->NewTurn();
        EXPECT_EQ(u->Stats.Morale, c.expected) << c.morale << "+" << c.regen;
        EXPECT_EQ(u->BaseStats.Morale, c.expected);
    }
}

TEST_F(UnitRules, NewTurnRegeneration) {
    FakeObject camp(kMapObjectGroup), marching(kMapObjectGroup), city(kMapObjectCity);
    camp.deployment = kDeploymentCamp;
    // A unit that rested in a camp or a city gets the full 9 and 8. Otherwise it gets a third of
    // the hit points and half of the mana, 3 and 4. Action points are refilled in each row.
    struct Case {
        const char* what;
        FakeObject* owner;
        bool moved;
        int16_t hp, mana;
    } cases[] = {
        {"rested in camp", &camp, false, 19, 8},   {"rested in a city", &city, false, 19, 8},
        {"moved in camp", &camp, true, 13, 4},     {"rested but marching", &marching, false, 13, 4},
        {"off the map", nullptr, false, 13, 4},
    };
    for (const Case& c : cases) {
        TUnitStats s = Block(1, 30, 20, 12);
        s.HitPoints.Value = 10;
        s.Mana.Value = 0;
        s.HPRegenerate = {9, 9, 0, 0};
        s.ManaRegenerate = {8, 8, 0, 0};
        // Having fewer action points than the maximum is what marks the unit as moved.
        if (c.moved) s.ActionPoints.Value = 5;
        TUnit* u = With(s);
        u->Owner = c.owner ? c.owner->AsOwner() : nullptr;
        u->NewTurn();
        EXPECT_EQ(u->Stats.HitPoints.Value, c.hp) << c.what;
        EXPECT_EQ(u->Stats.Mana.Value, c.mana) << c.what;
        EXPECT_EQ(u->Stats.ActionPoints.Value, 12) << c.what;
        EXPECT_EQ(u->BaseStats.HitPoints.Value, c.hp) << c.what;
    }
}

TEST_F(UnitRules, NewTurnAgesEffects) {
    TUnit* u = With(Block(1, 20, 0, 10));
    // One effect is in its last turn, one is already at 0 and one has a turn to spare. Only the
    // last survives, with 2 - 1 = 1 turn and its single point of attack, 10 + 1.
    for (int turns : {1, 0, 2}) {
        auto* e = new TAfterEffect;
        e->EffectID = 0;
        e->TurnsLeft = turns;
        e->Delta.Attack.Value = 1;
        u->AddEffect(e);
    }
    u->NewTurn();
    ASSERT_EQ(u->Effects.Count(), 1);
    EXPECT_EQ(u->Effects[0]->TurnsLeft, 1);
    EXPECT_EQ(u->Stats.Attack.Value, 11);
}

TEST_F(UnitRules, NewTurnTakesAnExpiredBonusOffOnce) {
    // A bonus to a maximum expires while the unit holds more than the plain maximum: the unit
    // starts its turn at the maximum (action points refreshed, hit points regenerated up to it),
    // not below it by the excess once more.
    struct Case {
        const char* what;
        TUnitStat TUnitStats::*stat;
        void (TUnit::*change)(int32_t);
        int16_t bonus, expected;
    } cases[] = {
        {"action points 14 of 10", &TUnitStats::ActionPoints, &TUnit::ChangeActionPoints, 4, 10},
        {"hit points 30 of 20", &TUnitStats::HitPoints, &TUnit::ChangeHitPoints, 10, 20},
        {"hit points 45 of 20", &TUnitStats::HitPoints, &TUnit::ChangeHitPoints, 25, 20},
    };
    for (const Case& c : cases) {
        TUnit* u = With(Block(1, 20, 0, 10));
        auto* e = new TAfterEffect;
        e->TurnsLeft = 1;
        (e->Delta.*c.stat).Base = c.bonus;
        // The effect must come first: it raises the maximum, and without that the change would be
        // cut at the plain maximum.
        u->AddEffect(e);
        (u->*c.change)(c.bonus);
        ASSERT_EQ((u->Stats.*c.stat).Value, (u->BaseStats.*c.stat).Base + c.bonus) << c.what;
        u->NewTurn();
        EXPECT_EQ(u->Effects.Count(), 0) << c.what;
        EXPECT_EQ((u->Stats.*c.stat).Value, c.expected) << c.what;
        EXPECT_EQ((u->BaseStats.*c.stat).Value, c.expected) << c.what;
        // Taking the excess of 25 off twice would turn 45 into -5, a dead unit; the row with 30
        // would merely end at 10.
        EXPECT_FALSE(u->IsDead()) << c.what;
    }
}

TEST_F(UnitRules, Changers) {
    // Each row sets one of the two member pointers: plain for a bare number such as morale, stat
    // for a value with a maximum. Results stop at 0 and at the maximum, so mana 8 + 7 gives 10.
    struct Case {
        const char* what;
        void (TUnit::*change)(int32_t);
        int32_t delta;
        int16_t TUnitStats::*plain;
        TUnitStat TUnitStats::*stat;
        int16_t start, expected;
    } cases[] = {
        {"morale +30 at 90", &TUnit::ChangeMorale, 30, &TUnitStats::Morale, nullptr, 90, 100},
        {"morale -30 at 20", &TUnit::ChangeMorale, -30, &TUnitStats::Morale, nullptr, 20, 0},
        {"morale +5 at 50", &TUnit::ChangeMorale, 5, &TUnitStats::Morale, nullptr, 50, 55},
        {"hit points over the maximum", &TUnit::ChangeHitPoints, 100, nullptr, &TUnitStats::HitPoints, 10, 20},
        {"hit points down", &TUnit::ChangeHitPoints, -5, nullptr, &TUnitStats::HitPoints, 10, 5},
        {"hit points below zero", &TUnit::ChangeHitPoints, -50, nullptr, &TUnitStats::HitPoints, 10, 0},
        {"mana up to the maximum", &TUnit::ChangeMana, 7, nullptr, &TUnitStats::Mana, 8, 10},
        {"action points", &TUnit::ChangeActionPoints, -4, nullptr, &TUnitStats::ActionPoints, 10, 6},
    };
    for (const Case& c : cases) {
        TUnitStats s = Block(1, 20, 10, 10);
        if (c.plain) s.*c.plain = c.start;
        if (c.stat) (s.*c.stat).Value = c.start;
        TUnit* u = With(s);
        (u->*c.change)(c.delta);
        int16_t got = c.plain ? u->Stats.*c.plain : (u->Stats.*c.stat).Value;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(UnitRules, AttackingAndEntering) {
    TUnit* u = With(Block(1, 20, 0, 10));
    u->BaseStats.ActionPoints.Value = 4;
    u->RecalcStats(true);
    EXPECT_TRUE(u->CanAttack());
    u->ChangeActionPoints(-1);
    EXPECT_FALSE(u->CanAttack());

    FakeObject building(kMapObjectBuilding), city(kMapObjectCity), quiet(kMapObjectCity), group(kMapObjectGroup);
    quiet.noScreen = true;
    EXPECT_EQ(GetEnterCost(*building.AsOwner()), 3);
    EXPECT_EQ(GetEnterCost(*city.AsOwner()), 6);
    EXPECT_EQ(GetEnterCost(*quiet.AsOwner()), 3);
    EXPECT_EQ(GetEnterCost(*group.AsOwner()), 0);
    u->ChangeActionPoints(2);  // 5
    EXPECT_TRUE(u->CanEnter(*building.AsOwner()));
    EXPECT_FALSE(u->CanEnter(*city.AsOwner()));
    u->ChangeHitPoints(-100);
    // Entering a group costs 0, so it is death alone that forbids it.
    EXPECT_FALSE(u->CanEnter(*group.AsOwner()));
    EXPECT_FALSE(u->CanAttack());
}

TEST_F(UnitRules, SpellKnowledgeAndCasting) {
    AddSpell(2, 3);
    AddSpell(5, 9);
    TSpellPrototype spell = AddSpell(70, 3);  // a copy: the table moves on later additions
    TUnitStats s = Block(3, 20, 5, 10);
    s.LearnableSpells = SetBit(6) | SetBit(2);
    s.KnownSpells = SetBit(6);
    TUnit* u = With(s);
    EXPECT_TRUE(u->KnowsSpell(70));  // combat spell 70 is bit 6
    EXPECT_TRUE(u->KnowsSpell(6));
    EXPECT_TRUE(u->IsSpellLearnable(70));
    EXPECT_TRUE(u->CanCastSpell(spell));

    // The first row meets the conditions exactly, with 5 mana and 3 action points as AddSpell sets
    // the costs; each later row breaks a single one.
    struct Case {
        const char* what;
        uint64_t learnable, known;
        int16_t level, mana, ap;
        bool expected;
    } cases[] = {
        {"all met", SetBit(6), SetBit(6), 3, 5, 3, true},
        {"not learnable", 0, SetBit(6), 3, 5, 3, false},
        {"not known", SetBit(6), 0, 3, 5, 3, false},
        {"too little mana", SetBit(6), SetBit(6), 3, 4, 3, false},
        {"too few action points", SetBit(6), SetBit(6), 3, 5, 2, false},
        {"level too low", SetBit(6), SetBit(6), 2, 5, 3, false},
    };
    for (const Case& c : cases) {
        TUnitStats b = Block(c.level, 20, c.mana, c.ap);
        b.LearnableSpells = c.learnable;
        b.KnownSpells = c.known;
        EXPECT_EQ(With(b)->CanCastSpell(spell), c.expected) << c.what;
    }

    EXPECT_TRUE(u->HasSpellLevel(2));
    EXPECT_FALSE(u->HasSpellLevel(5));
    EXPECT_FALSE(u->HasSpellLevel(9));  // no definition
    u->LearnSpell(2);
    EXPECT_TRUE(InSet(u->BaseStats.KnownSpells, 2));
    EXPECT_EQ(u->GetKnownSpellCount(), 2);

    TUnitStats f = Block(4, 20, 0, 10);
    f.KnownSpells = SetBit(5) | SetBit(7);  // 5 needs level 9; 7 has no definition
    TUnit* v = With(f);
    EXPECT_FALSE(v->HasUsableSpell());
    v->ForgetSpellsAboveLevel();
    // Forgetting needs a definition to compare with, so spell 5 goes and the undefined 7 stays.
    EXPECT_EQ(v->BaseStats.KnownSpells, SetBit(7));
    v->LearnSpell(2);
    // Usable means known and within the unit's level: v has no mana, yet spell 2 counts.
    EXPECT_TRUE(v->HasUsableSpell());
}

TEST_F(UnitRules, SpellResistance) {
    // Spells 1 to 8 have type 3 and a level equal to their ID. Spells 11 to 18 have type 2, the
    // offensive one in the rows below, at levels 1 to 8.
    for (int16_t level = 1; level <= 8; ++level) {
        AddSpell(int16_t(level), level, 3);
        AddSpell(int16_t(10 + level), level, 2);
    }
    // Abilities 45 to 48 resist up to spell level 2, 4, 6 and 8. Effects 11, 44 and 75 resist the
    // level 8 spell of type 3, while 49 and 114 are shown against type 2, and 49 fails against
    // type 3. A spell without a definition is not resisted, even with ability 48.
    struct Case {
        const char* what;
        int ability;
        int effect;
        int32_t spell;
        bool expected;
    } cases[] = {
        {"ability 45, level 2", 45, 0, 2, true},   {"ability 45, level 3", 45, 0, 3, false},
        {"ability 46, level 4", 46, 0, 4, true},   {"ability 46, level 5", 46, 0, 5, false},
        {"ability 47, level 6", 47, 0, 6, true},   {"ability 47, level 7", 47, 0, 7, false},
        {"ability 48, level 8", 48, 0, 8, true},   {"effect 11", 0, 11, 8, true},
        {"effect 44", 0, 44, 8, true},             {"effect 75", 0, 75, 8, true},
        {"effect 49, offensive", 0, 49, 18, true}, {"effect 49, defensive", 0, 49, 8, false},
        {"effect 114, offensive", 0, 114, 11, true}, {"nothing", 0, 0, 1, false},
        {"no definition", 48, 0, 40, false},
    };
    for (const Case& c : cases) {
        TUnitStats s = Block(1, 20, 0, 10);
        if (c.ability) s.Skills = SetBit(c.ability);
        TUnit* u = With(s);
        if (c.effect) {
            auto* e = new TAfterEffect;
            e->EffectID = c.effect;
            e->TurnsLeft = 1;
            u->AddEffect(e);
        }
        EXPECT_EQ(u->ResistsSpell(c.spell), c.expected) << c.what;
    }
}

TEST_F(UnitRules, LearningSkills) {
    TSkillPrototype& skill = AddSkill(10, 2);
    skill.PermanentChange.Attack.Value = 2;
    skill.PermanentChange.Skills = SetBit(10);
    skill.Duration = 3;
    skill.TemporaryChange.Defence.Value = 4;
    // The reference named skill must not be used after this call, since AddSkill resizes the table
    // and may move its entries.
    TSkillPrototype& brief = AddSkill(11, 1);
    brief.Duration = 0;
    brief.TemporaryChange.Defence.Value = 50;
    brief.PermanentChange.Experiences = 1000;

    TUnitStats s = Block(2, 20, 0, 10);
    s.LearnableSkills = SetBit(10);
    TUnit* u = With(s);
    EXPECT_TRUE(u->IsSkillLearnable(10));
    EXPECT_FALSE(u->HasSkill(10));
    EXPECT_TRUE(u->HasSkillLevel(10));
    EXPECT_FALSE(u->HasSkillLevel(12));
    // The result tells of a level-up, not of success: here it is false although the skill was
    // learned.
    EXPECT_FALSE(u->LearnSkill(10));
    EXPECT_TRUE(u->HasSkill(10));
    // The permanent change goes into the base (10 + 2). The temporary one becomes an effect,
    // numbered 5000 plus the skill ID, that lasts 3 turns and lifts defence to 5 + 4.
    EXPECT_EQ(u->BaseStats.Attack.Value, 12);
    ASSERT_EQ(u->Effects.Count(), 1);
    EXPECT_EQ(u->Effects[0]->EffectID, 5010);
    EXPECT_EQ(u->Effects[0]->TurnsLeft, 3);
    EXPECT_EQ(u->Stats.Defence.Value, 9);

    // No duration, no effect; the level-up it ends with is the result.
    EXPECT_TRUE(u->LearnSkill(11));
    EXPECT_EQ(u->Effects.Count(), 1);
    // The permanent 1000 experience lifts the unit. Skill 11 is not in its learnable set, which
    // LearnSkill does not check.
    EXPECT_GT(u->Stats.Level, 2);

    TUnit* low = With(Block(1, 20, 0, 10));
    EXPECT_FALSE(low->HasSkillLevel(10));
}

TEST_F(UnitRules, PlannerComparators) {
    TUnit a, b, c;
    a.PlannerSortKey = 5;
    b.PlannerSortKey = -2;
    c.PlannerSortKey = 5;
    EXPECT_EQ(CompareUnitsByKey(&a, &b), 1);
    EXPECT_EQ(CompareUnitsByKey(&b, &a), -1);
    EXPECT_EQ(CompareUnitsByKey(&a, &c), 0);
    EXPECT_EQ(CompareUnitsByKeyDesc(&a, &b), -1);
    EXPECT_EQ(CompareUnitsByKeyDesc(&a, &c), 0);
    // The units a and c share the key 5, so only the place of b is checked: last in descending
    // order, first in ascending.
    TUnit* units[3] = {&a, &b, &c};
    Data::SortPointers(units, 3, CompareUnitsByKeyDesc);
    EXPECT_EQ(units[2], &b);
    Data::SortPointers(units, 3, CompareUnitsByKey);
    EXPECT_EQ(units[0], &b);
}
