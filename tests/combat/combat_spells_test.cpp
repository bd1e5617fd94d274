// The combat spells: cost, contest and the effect of every spell number, one row per number.
#include <gtest/gtest.h>

#include <optional>

#include "combat/fight_state.h"
#include "foundation/random.h"
#include "support/fight_world.h"
#include "world/after_effect.h"
#include "world/rule_helpers.h"

namespace FightTest {
namespace {

using namespace GameData;

// Builds the one-against-one fight that most tests here start from. Attackers take slots 0 to 2
// and defenders 3 to 5, so the lone caster is U(0) and the lone target U(3).
class CombatSpells : public FightWorld {
protected:
    // Caster: level 2, morale 60, 10 hit points short; target: level 1, 10 hit points short.
    void Duel(int32_t targetKind = kSoldier) {
        TUnit* caster = NewUnit({.level = 2, .morale = 60});
        TUnit* target = NewUnit({}, targetKind);
        for (TUnit* u : {caster, target}) {
            // The loss is written to the base numbers and then recalculated, because the effective
            // numbers are derived from them. Starting 10 short of 40 leaves room for a healing
            // spell to show: 65 lifts the target from 30 to 35.
            u->BaseStats.HitPoints.Value = 30;
            u->RecalcStats(true);
        }
        // Duel runs again for each table row, so the fight is reset before it receives the new
        // groups.
        fight.Reset();
        fight.SetGroups(NewGroup(kHuman, {caster}), NewGroup(kEnemy, {target}));
    }
};

// What a spell leaves: the target's and the caster's effective numbers (unset: not checked).
struct Effect {
    int16_t id;
    // Copied to the front of the prototype's Params; a shorter list leaves the remaining entries
    // as AddSpell made them.
    std::vector<int16_t> params;
    int32_t kind = kSoldier;
    // Optional rather than plain numbers because zero is a real expectation: 85 must leave the
    // target 0 mana and 86 must leave it 0 action points.
    std::optional<int> hp, mana, ap, attack, counter, defence, morale;
    std::optional<int> casterHP, casterMana, casterAP;
    bool marker = false;  // an after-effect with the spell's id remains on the target
};

// Casts each row's spell from slot 0 on slot 3 in a fresh duel. Many rows fit a flat part plus a
// percentage of the caster's level 2: 65 with {3, 100} heals 3 + 2 = 5, from 30 to 35; 66 with {1,
// 100, 2, 50} adds 1 + 2 = 3 to COUNTERATTACK 8 and 2 + 1 = 3 to DEFENCE 4. 84 takes 250 per cent
// of level 2, so 5 hit points pass from the target (25) to the caster (35).
TEST_F(CombatSpells, EveryEffectByItsNumber) {
    // Caster L 2, ATTACK 12, MORALE 60, HP 30/40, MANA 30/30, AP 20/20.
    // Target L 1, HP 30/40, MANA 30/30, AP 20/20, ATTACK 12, COUNTERATTACK 8, DEFENCE 4, MORALE 50.
    const std::vector<Effect> table = {
        {.id = 65, .params = {3, 100}, .hp = 35},
        {.id = 66, .params = {1, 100, 2, 50}, .counter = 11, .defence = 7, .marker = true},
        {.id = 67, .params = {1, 100, 500}, .attack = 15, .morale = 60},
        {.id = 68, .params = {1, 100}, .ap = 23},
        {.id = 69, .params = {100, 100, 5, 100, 10}, .hp = 23},
        {.id = 70, .params = {1, 100, 50}, .attack = 15, .defence = 2},
        {.id = 71, .params = {500}, .morale = 60},
        {.id = 72, .params = {3, 50}, .ap = 10},
        {.id = 73, .params = {0, 0, 5, 6}, .attack = 5, .counter = 6},
        {.id = 74, .params = {1000, 0, 0, 7}, .kind = kUndead, .hp = 0, .casterMana = 7},
        {.id = 74, .params = {1000, 0, 0, 7}, .hp = 30, .casterMana = 30},  // living: nothing
        {.id = 75, .params = {}, .hp = 30, .marker = true},
        {.id = 76, .params = {0, 0, 3}, .hp = 3},
        {.id = 77, .params = {0, 0, 9, 0, 6, 0}, .hp = 24},
        {.id = 77, .params = {0, 0, 9, 0, 6, 0}, .kind = kUndead, .hp = 21},
        {.id = 78, .params = {4, 0}, .hp = 26},
        {.id = 79, .params = {1, 100}, .defence = 7},
        {.id = 80, .params = {0, 0, 100, 50}, .attack = 6, .counter = 4},
        {.id = 81, .params = {0, 0, 5, 0, 0, 100}, .hp = 25, .defence = 2},
        {.id = 82, .params = {500, 100, 50, 25}, .hp = 24, .ap = 5, .defence = 2},
        {.id = 83, .params = {3, 0, 0, 100}, .hp = 27, .counter = 6},
        {.id = 84, .params = {250, 100, 50, 100}, .hp = 25, .attack = 10, .counter = 7, .morale = 48, .casterHP = 35},
        {.id = 85, .params = {}, .mana = 0},
        {.id = 86, .params = {}, .mana = 30, .ap = 0},
        {.id = 87, .params = {0, 0, kDragonForm}, .hp = 80, .attack = 25},
        {.id = 89, .params = {0, 0, 1, 100, 2, 0}, .attack = 9, .counter = 6},
        {.id = 90, .params = {1, 100, 1, 0}, .attack = 11, .counter = 7, .defence = 7},
        {.id = 91, .params = {500, 1, 0, 2, 0, 0}, .attack = 11, .counter = 6, .morale = 40},
        {.id = 92, .params = {0, 0, 2, 50, 50, 50}, .hp = 15, .attack = 6, .counter = 4},
        {.id = 93, .params = {0, 0, 100, 150, 100}, .hp = 27, .ap = 18, .counter = 6},
        {.id = 95, .params = {100, 50}, .hp = 25},
        {.id = 96, .params = {25, 0, 7}, .hp = 30, .casterHP = 35, .casterAP = 7},
        {.id = 97, .params = {0, 0, 3}, .ap = 3},
        {.id = 98, .params = {0, 0, 10}, .mana = 24},
        {.id = 99, .params = {2, 100, 50}, .ap = 10, .defence = 7},
        {.id = 100, .params = {}, .marker = true},
        {.id = 101, .params = {55}, .morale = 55},
        {.id = 102, .params = {1, 100}, .ap = 23},
        {.id = 103, .params = {2, 1, 50, 50, 0}, .hp = 15, .attack = 14, .counter = 9, .morale = 25},
        {.id = 107, .params = {100, 50, 50, 9}, .hp = 26, .attack = 6, .counter = 4, .defence = 9},
        {.id = 108, .params = {}, .ap = 0, .casterMana = 0, .casterAP = 20},
        {.id = 109, .params = {50, 50, 3}, .attack = 6, .counter = 4, .defence = 7},
        {.id = 110, .params = {10, 2, 1}, .attack = 14, .counter = 9, .morale = 60},
        {.id = 111, .params = {10, 1, 1, 2, 5}, .hp = 25, .attack = 13, .counter = 9, .defence = 6, .morale = 40},
        {.id = 112, .params = {200, 50, 50}, .hp = 22, .attack = 6, .counter = 4},
        {.id = 113, .params = {}, .marker = true},
        {.id = 114, .params = {}, .hp = 40, .casterMana = 0},
        {.id = 115, .params = {0, 0, 2, 1, 1}, .attack = 10, .counter = 7, .defence = 3},
        {.id = 116, .params = {0, 0, 100, 1}, .ap = 10, .defence = 3},
        {.id = 116, .params = {0, 0, 10, 1}, .ap = 20, .defence = 4},  // nothing to divide by
        {.id = 117, .params = {0, 0, 50, 1, 100}, .hp = 27, .ap = 10},
        {.id = 118, .params = {200}, .hp = 34},
        {.id = 119, .params = {0, 0, 100, 0, 200}, .hp = 15, .attack = 8, .counter = 7},
        {.id = 121, .params = {0, 0, 1, 100, 0, 100, 50}, .hp = 27, .attack = 10, .counter = 7},
        {.id = 123, .params = {}, .hp = 0, .casterMana = 0},
        {.id = 124, .params = {5, 0}, .hp = 25},
        {.id = 125, .params = {}, .hp = 40, .casterMana = 1},
    };
    for (const Effect& row : table) {
        SCOPED_TRACE(testing::Message() << "spell " << row.id << " on kind " << row.kind);
        // Some numbers have two rows (74, 77 and 116), so the previous row's prototype is removed
        // before the same id is added again.
        spells.Clear();
        Duel(row.kind);
        // Each row is added as an offensive spell on enemies, even one that helps its target, so a
        // single loop with the target in slot 3 serves the whole table.
        TSpellPrototype& spell = AddSpell(row.id, 1, stOffensive, stgEnemies);
        std::copy(row.params.begin(), row.params.end(), spell.Params);
        Teach(U(0), row.id);
        fight.SetSpellOrder(0, 3, row.id);
        fight.ApplyCombatSpell(0);
        const TUnitStats& t = U(3)->Stats;
        const TUnitStats& c = U(0)->Stats;
        if (row.hp) {
            EXPECT_EQ(t.HitPoints.Value, *row.hp);
        }
        if (row.mana) {
            EXPECT_EQ(t.Mana.Value, *row.mana);
        }
        if (row.ap) {
            EXPECT_EQ(t.ActionPoints.Value, *row.ap);
        }
        if (row.attack) {
            EXPECT_EQ(t.Attack.Value, *row.attack);
        }
        if (row.counter) {
            EXPECT_EQ(t.CounterAttack.Value, *row.counter);
        }
        if (row.defence) {
            EXPECT_EQ(t.Defence.Value, *row.defence);
        }
        if (row.morale) {
            EXPECT_EQ(t.Morale, *row.morale);
        }
        if (row.casterHP) {
            EXPECT_EQ(c.HitPoints.Value, *row.casterHP);
        }
        if (row.casterMana) {
            EXPECT_EQ(c.Mana.Value, *row.casterMana);
        }
        if (row.casterAP) {
            EXPECT_EQ(c.ActionPoints.Value, *row.casterAP);
        }
        // A row without the marker makes no claim about after-effects; it does not assert that
        // none remains.
        if (row.marker) {
            EXPECT_TRUE(U(3)->HasEffect(row.id));
        }
    }
}

// Predicts a random strike exactly by drawing from a copy of the generator. With both percentages
// at 100 the centre of the roll is 12 + 6 - 5 = 13 (65 / 10 is cut to 6), and the target's DEFENCE
// of 4 comes off the rolled number.
TEST_F(CombatSpells, SpellStrikesRollLikeABlowOfTheCastersShare) {
    // 104 to 106: gauss((P0 / 100) x ATTACK + (MORALE + 5) / 10 - 5) - (P1 / 100) x DEFENCE.
    for (int16_t id : {104, 105, 106}) {
        SCOPED_TRACE(id);
        spells.Clear();
        Duel();
        AddSpell(id, 1, stOffensive, stgEnemies);
        std::copy_n(std::begin({int16_t(100), int16_t(100), int16_t(100), int16_t(0)}), 4, Spell(id).Params);
        Teach(U(0), id);
        fight.SetSpellOrder(0, 3, id);
        // Must be copied before the cast: the prediction and the spell then start from the same
        // state, and the comparison after the cast shows that the spell used up exactly as much of
        // the sequence as one gauss roll.
        Base::TRandomState copy = Base::GameRandom;
        int32_t expected = RandomGauss(copy, 12 + 65 / 10 - 5) - 4;
        // An expected blow of zero could not tell a hit from no effect, so the roll has to come
        // out above DEFENCE.
        ASSERT_GT(expected, 0);
        fight.ApplyCombatSpell(0);
        EXPECT_EQ(U(3)->Stats.HitPoints.Value, 30 - expected);
        EXPECT_EQ(Base::GameRandom, copy);
        if (id == 105) {
            // DEFENCE is halved from 4 to 2, yet the damage above was reckoned with the full 4, so
            // the strike has to be worked out before the defence drops.
            EXPECT_EQ(U(3)->Stats.Defence.Value, 2);
        }
        if (id == 106) {
            // Whole-number division: 84 / 10 leaves 8.
            EXPECT_EQ(U(3)->Stats.Attack.Value, 12 * 7 / 10);
        }
    }
}

// One contest: the spell's leading parameters, the kind of the target and whether the spell gets
// through.
struct Contest {
    int16_t id;
    std::vector<int16_t> params;
    int32_t kind;
    bool takesEffect;
};

// The caster's side must be strictly greater, so a tie such as 2 against 2 for spell 85 fails. The
// first parameter scales the caster's number and the second the target's: 73 with {500, 100} sets
// 500 per cent of level 2, which is 10, against DEFENCE 4, while 116 with {100, 400} sets ATTACK
// 12 against 4 x 4 = 16 and fails. Some spells also depend on the target's kind, whatever the
// numbers say.
TEST_F(CombatSpells, TheDeterministicContestByNumber) {
    // Caster L 2, ATTACK 12, MORALE 60; target L 1, DEFENCE 4, MORALE 50.
    const Contest table[] = {
        {69, {100, 100}, kSoldier, true},      // 60 against 4
        {71, {}, kSoldier, true},              // 60 against 49
        {73, {500, 100}, kSoldier, true},      // 10 against 4
        {73, {500, 100}, kUndead, false},      // not on the dead
        {74, {100, 100}, kUndead, true},       // 2 against 1
        {74, {100, 300}, kUndead, false},      // 2 against 3
        {74, {100, 100}, kBeast, false},       // only on the dead
        {76, {0, 0}, kSoldier, false},         // 0 against 0
        {76, {250, 0}, kSoldier, true},        // 5 against 0
        {85, {100, 200}, kSoldier, false},     // 2 against 2
        {77, {100, 100}, kSoldier, true},      // 12 against 4
        {116, {100, 400}, kSoldier, false},    // 12 against 16
        {84, {}, kBeast, true},
        {84, {}, kUndead, false},
        {87, {100, 100}, kUndead, false},
        {87, {100, 100}, kSoldier, true},
        {92, {100, 100}, kSoldier, true},
        {92, {100, 100}, kUndead, false},
        {98, {100, 100}, kSoldier, false},     // 12 against MORALE 50
        {118, {}, kUndead, true},
        {118, {}, kSoldier, false},
        {65, {}, kSoldier, true},
        {124, {}, kUndead, true},
    };
    for (const Contest& row : table) {
        SCOPED_TRACE(testing::Message() << "spell " << row.id << " on kind " << row.kind);
        spells.Clear();
        Duel(row.kind);
        TSpellPrototype& s = AddSpell(row.id, 1, stOffensive, stgEnemies);
        std::copy(row.params.begin(), row.params.end(), s.Params);
        Teach(U(0), row.id);
        fight.SetSpellOrder(0, 3, row.id);
        // Despite its name, ResistTest returns true when the spell takes effect. The last argument
        // selects the contest without a roll, which is why a fixed table can hold the answers.
        EXPECT_EQ(fight.ResistTest(0, nullptr, true), row.takesEffect);
    }
}

// An after-effect on the target can shut out a type of spell: 11 stops a defensive one, 44 a
// neutral one, and 75, 49 and 114 an offensive one. The last case shows the limit, since 49 lets a
// defensive spell through.
TEST_F(CombatSpells, ImmunityWinsEveryContest) {
    struct Case {
        int32_t effect;
        int16_t type;
        bool takesEffect;
    };
    for (Case c : {Case{11, stDefensive, false}, Case{44, stNeutral, false}, Case{75, stOffensive, false},
                   Case{49, stOffensive, false}, Case{114, stOffensive, false}, Case{49, stDefensive, true}}) {
        SCOPED_TRACE(c.effect);
        spells.Clear();
        Duel();
        // Spell 65 wins its contest against a plain soldier, so a refusal here can only come from
        // the after-effect. The spell's type is varied and its number kept.
        AddSpell(65, 1, c.type, stgEnemies);
        Teach(U(0), 65);
        auto* e = new TAfterEffect;
        e->EffectID = c.effect;
        U(3)->AddEffect(e);
        fight.SetSpellOrder(0, 3, 65);
        EXPECT_EQ(fight.ResistTest(0, nullptr, true), c.takesEffect);
        // The rolled form must agree with the fixed one, so no lucky roll gets past an immunity.
        EXPECT_EQ(fight.ResistTest(0, nullptr, false), c.takesEffect);
    }
}

// The same cast is tried once as a win and once as a loss. Resistance 100 gives 60 against 4;
// resistance 10000 gives 60 against 400.
TEST_F(CombatSpells, ContestOfSixtyNineCostsTheCasterMoraleWhateverTheOutcome) {
    for (int16_t resist : {100, 10000}) {
        spells.Clear();
        Duel();
        AddSpell(69, 1, stOffensive, stgEnemies);
        Spell(69).Params[0] = 100;
        Spell(69).Params[1] = resist;
        // The morale price of the contest: 60 - 15 = 45 in both rounds.
        Spell(69).Params[4] = 15;
        Teach(U(0), 69);
        fight.SetSpellOrder(0, 3, 69);
        EXPECT_EQ(fight.ResistTest(0, nullptr, true), resist == 100);
        EXPECT_EQ(U(0)->Stats.Morale, 45);
        // The price is taken from the effective morale and not from the base, so recalculating
        // brings back 60.
        U(0)->RecalcStats(true);
        EXPECT_EQ(U(0)->Stats.Morale, 60) << "until the next recalculation";
    }
}

// Follows one spell through matching, payment, contest and effect, with the target killed between
// payment and contest.
TEST_F(CombatSpells, CostsComeOffTheBaseAndTheResultChecksTheTarget) {
    Duel();
    // The last two arguments are the costs, 7 mana and 5 action points; they reappear below as 30
    // - 7 = 23 and 20 - 5 = 15.
    AddSpell(79, 1, stDefensive, stgEnemies, 7, 5);
    Teach(U(0), 79);
    fight.SetSpellOrder(0, 3, 79);
    EXPECT_TRUE(fight.SpellMatches(0, nullptr, 1, stDefensive));
    // Zero for the level or the type matches whatever the spell has; a value other than zero must
    // be equal, so level 2 and the offensive type are refused below.
    EXPECT_TRUE(fight.SpellMatches(0, nullptr, 0, 0));
    EXPECT_FALSE(fight.SpellMatches(0, nullptr, 2, 0));
    EXPECT_FALSE(fight.SpellMatches(0, nullptr, 0, stOffensive));
    EXPECT_EQ(fight.PaySpellCost(0), 7);
    EXPECT_EQ(U(0)->BaseStats.Mana.Value, 23);
    EXPECT_EQ(U(0)->Stats.ActionPoints.Value, 15);
    U(3)->BaseStats.HitPoints.Value = 0;
    U(3)->RecalcStats(true);
    EXPECT_FALSE(fight.ResistTest(0, nullptr, true)) << "a dead target";
    // Read after the target's death and recalculation, so a difference after the cast could only
    // come from the spell itself.
    int16_t defence = U(3)->Stats.Defence.Value;
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(U(3)->Stats.Defence.Value, defence);
    // A new level 2 unit serves as the yardstick for the caster's untouched experience.
    EXPECT_EQ(U(0)->BaseStats.Experiences, NewUnit({.level = 2})->BaseStats.Experiences) << "no reward";
}

// Separates the sources of reward: the first half pays for a cast and a kill, the second for
// damage alone.
TEST_F(CombatSpells, RewardsForTheCastDamageAndKills) {
    Duel();
    TUnit* mate = NewUnit();
    U(3)->GetGroup()->AddUnit(mate, false, false, false);
    // The defender group is handed to the fight again after the mate has joined it.
    fight.SetDefender(U(3)->GetGroup());
    U(3)->BaseStats.Reserved1 = 20;  // the victim's kill experience: 20 + (LEVEL - 1) x 5
    U(3)->BaseStats.Reserved2 = 5;
    U(3)->RecalcStats(true);
    AddSpell(123, 2, stOffensive, stgEnemies).CastExperience = 8;
    Teach(U(0), 123);
    int32_t experience = U(0)->BaseStats.Experiences;
    fight.SetSpellOrder(0, 3, 123);
    fight.ApplyCombatSpell(0);
    ASSERT_TRUE(U(3)->IsDead());
    // Cast 8 at level 2 and the kill 20 at level 1, each scaled by level / the caster's 2.
    EXPECT_EQ(U(0)->BaseStats.Experiences, experience + 8 + 10);
    // The formula gives 1 x (1 - 2) + 2 = 1, which is also the floor, so the caster's morale goes
    // from 60 to 61.
    EXPECT_EQ(U(0)->Stats.Morale, 60 + std::max(1, 1 * (1 - 2) + 2));
    EXPECT_EQ(mate->Stats.Morale, 50 - 2 * 2) << "the dead unit's group mates lose heart";

    // A fresh duel drops the experience and morale gained above. Six points of damage leave the
    // target alive at 24, so no kill is paid for here.
    spells.Clear();
    Duel();
    AddSpell(124, 2, stOffensive, stgEnemies).Params[0] = 6;
    Teach(U(0), 124);
    experience = U(0)->BaseStats.Experiences;
    fight.SetSpellOrder(0, 3, 124);
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(U(0)->BaseStats.Experiences, experience + 6 * 2 / 2) << "damage x factor at the spell's level";
}

// Runs the same level-up with and without the capping after-effect, so the two results differ only
// by that cap.
TEST_F(CombatSpells, ACastWithoutDamageStillSettlesTheLevelUpsExcess) {
    // The cast's experience lifts the caster to level 3: its base hit points grow by 10, but an
    // after-effect holds the effective maximum at 40, so the level-up leaves an excess that only
    // the next recalculation (the damage's gain of nothing) brings down; a caster without the
    // after-effect levels up without one.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held);
        spells.Clear();
        Duel();
        TUnit& c = *U(0);
        c.BaseStats.HitPoints = {50, 40, 10, 1};
        if (held) {
            auto* cap = new TAfterEffect;
            cap->EffectID = kEffectSkillBase + 1;
            cap->Delta.HitPoints.Delta = -10;
            c.Effects.Add(cap);
        }
        c.RecalcStats(true);
        c.RecalcStats(true);
        // The spell's level equals the caster's level 2, so the cast experience is scaled by 2 / 2
        // and paid in full: exactly the gap between the thresholds of levels 2 and 3.
        AddSpell(csShield, 2, stDefensive, stgEnemies).CastExperience =
            int16_t(c.BaseStats.GetExperienceForLevel(3) - c.BaseStats.GetExperienceForLevel(2));
        Teach(&c, csShield);
        fight.SetSpellOrder(0, 3, csShield);
        fight.ApplyCombatSpell(0);
        ASSERT_EQ(c.Stats.Level, 3);
        // Without the cap, 50 hit points gain the level's 10 and reach 60. With it, the effective
        // and the base value must both come down to 40; checking only one would miss an excess
        // left in the other.
        EXPECT_EQ(c.Stats.HitPoints.Value, held ? 40 : 60);
        EXPECT_EQ(c.BaseStats.HitPoints.Value, held ? 40 : 60);
        EXPECT_TRUE(U(3)->HasEffect(csShield));
    }
}

// The self-hit after-effect sits on the caster, and the spell's damage lands there while the
// chosen target keeps its 30 hit points.
TEST_F(CombatSpells, ASelfHittingCasterTakesItsOwnDamage) {
    for (int16_t id : {124, 84}) {
        SCOPED_TRACE(id);
        spells.Clear();
        Duel();
        auto* curse = new TAfterEffect;
        curse->EffectID = kEffectSelfHit;
        U(0)->AddEffect(curse);
        // The first parameter is read differently by the two spells: 124 takes 6 as plain damage,
        // while 84 takes 250 as a percentage of level 2, which is 5.
        AddSpell(id, 1, stOffensive, stgEnemies).Params[0] = id == 84 ? 250 : 6;
        Teach(U(0), id);
        int32_t experience = U(0)->BaseStats.Experiences;
        fight.SetSpellOrder(0, 3, id);
        fight.ApplyCombatSpell(0);
        EXPECT_EQ(U(3)->Stats.HitPoints.Value, 30);
        if (id == 124) {
            EXPECT_EQ(U(0)->Stats.HitPoints.Value, 24);
            EXPECT_EQ(U(0)->BaseStats.Experiences, experience) << "no damage done";
        } else {
            EXPECT_EQ(U(0)->Stats.HitPoints.Value, 30) << "hurt and healed by the same 5";
        }
    }
}

// Both spells here alter orders already given, so the other units' orders have to be set before
// the cast.
TEST_F(CombatSpells, OrdersThatSpellsChange) {
    // 88: every living attacker aiming at the defenders turns to the target.
    Fight({{}, {}, {}}, {{}, {}});
    AddSpell(88, 1, stNeutral, stgEnemies | stgFriends);
    Teach(U(3), 88);
    fight.SetAttackOrder(0, 3);
    fight.SetSpellOrder(1, 3, 65);
    fight.SetAttackOrder(2, 1);  // (a turned unit) stays
    fight.SetSpellOrder(3, 4, 88);
    fight.ApplyCombatSpell(3);
    EXPECT_EQ(fight.Orders[0].Target, 4);
    // Only the target moves from 3 to 4; the order stays a spell order and keeps its spell 65.
    EXPECT_EQ(fight.Orders[1], (TFightOrder{true, foSpell, 65, 4}));
    EXPECT_EQ(fight.Orders[2].Target, 1);

    // 94: the target's order against the caster goes; one against another unit stays.
    AddSpell(94, 1, stNeutral, stgEnemies);
    Teach(U(0), 94);
    fight.SetSpellOrder(0, 3, 94);
    // Aimed at slot 1, not at the caster in slot 0, so the first cast must leave it alone.
    fight.SetAttackOrder(3, 1);
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(fight.Orders[3].Kind, foAttack);
    fight.SetAttackOrder(3, 0);
    fight.ApplyCombatSpell(0);
    // The order is emptied but the slot stays present, because the unit itself is still in the
    // fight.
    EXPECT_EQ(fight.Orders[3], (TFightOrder{true, foNone, -1, -1}));
}

// The caster's morale has to beat the target's for the turn to work: 90 x 1 against 50 x 1. Three
// casts then cover one living mate, no living mate and a lost comparison.
TEST_F(CombatSpells, ATurnedUnitAttacksARandomLivingMate) {
    Fight({{.morale = 90}}, {{}, {}, {}});
    AddSpell(122, 1, stOffensive, stgEnemies).Params[2] = 1;
    Spell(122).Params[3] = 1;
    Teach(U(0), 122);
    // With slot 4 dead, slot 5 is the only mate left, so the random choice has a single possible
    // outcome.
    U(4)->BaseStats.HitPoints.Value = 0;
    U(4)->RecalcStats(true);
    fight.SetSpellOrder(0, 3, 122);
    Base::TRandomState copy = Base::GameRandom;
    // A remainder by 1 is 0 whatever is drawn; the call matters because it advances the copy. The
    // final comparison then shows that the cast draws one number even when there is only one
    // candidate.
    int r = Base::NextRandom(copy) % 1;
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(fight.Orders[3], (TFightOrder{true, foAttack, -1, 5})) << "the one living mate";
    EXPECT_EQ(Base::GameRandom, copy);

    U(5)->BaseStats.HitPoints.Value = 0;
    U(5)->RecalcStats(true);
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(fight.Orders[3].Kind, foNone) << "no living mate";

    U(0)->BaseStats.Morale = 40;
    U(0)->RecalcStats(true);
    // The cast before left slot 3 without an order, so it gets a new one; finding it unchanged
    // afterwards shows that the spell failed.
    fight.SetAttackOrder(3, 0);
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(fight.Orders[3].Target, 0) << "40 x 1 is not above 50 x 1";
}

// One caster becomes three attackers: the two free slots of its group are filled with copies,
// which also join the scenario's units.
TEST_F(CombatSpells, CopiesOfTheCasterFillTheTargetsGroup) {
    Fight({{.level = 2, .hp = 24}}, {{}});
    AddSpell(120, 1, stNeutral, stgFriends | stgCaster);
    Teach(U(0), 120);
    int units = scenario->Units.Count();
    fight.SetSpellOrder(0, 0, 120);
    fight.ApplyCombatSpell(0);
    ASSERT_EQ(fight.AttackerCount(), 3);
    EXPECT_EQ(scenario->Units.Count(), units + 2);
    for (int slot : {1, 2}) {
        TUnit* copy = U(slot);
        EXPECT_TRUE(fight.Orders[slot].Present);
        EXPECT_EQ(copy->Prototype, U(0)->Prototype);
        EXPECT_EQ(copy->Hero, 0);
        EXPECT_EQ(copy->Stats.HitPoints.Value, 24) << "its life is only the after-effect";
        // The copy's base hit points are zero while its effective ones are 24, so removing the
        // after-effect leaves it no life of its own.
        EXPECT_EQ(copy->BaseStats.HitPoints, (TUnitStat{0, 0, 0, 1}));
        // The caster was taught 120, but the copies must not inherit it, or they could multiply in
        // their turn.
        EXPECT_EQ(copy->Stats.KnownSpells, 0u);
        EXPECT_TRUE(copy->HasEffect(kEffectOneFightUnit));
        EXPECT_NE(copy->ID, U(0)->ID);
    }
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(fight.AttackerCount(), 3) << "a full group takes no more";
}

// Two separate reasons for a cast to do nothing: first a form number without a prototype, then a
// valid form on a spell of the map category.
TEST_F(CombatSpells, AnUnknownFormOrAMapSpellDoesNothing) {
    Duel();
    AddSpell(87, 1, stOffensive, stgEnemies).Params[2] = 999;
    Teach(U(0), 87);
    int32_t experience = U(0)->BaseStats.Experiences;
    // A cast reward is set on purpose, so the unchanged experience below shows that a failed
    // transformation pays nothing.
    Spell(87).CastExperience = 5;
    fight.SetSpellOrder(0, 3, 87);
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(U(3)->Prototype->ID, kSoldier);
    EXPECT_EQ(U(3)->Effects.Count(), 0);
    EXPECT_EQ(U(0)->BaseStats.Experiences, experience);
    // The form is made valid before the category changes, so the second refusal can only be due to
    // the category.
    Spell(87).Params[2] = kDragonForm;
    Spell(87).Category = scMap;
    fight.ApplyCombatSpell(0);
    EXPECT_EQ(U(3)->Prototype->ID, kSoldier);
}

// The form saved for the way back has to be the soldier's own. If the second cast saved the form
// it replaces, the unit would leave the fight as a dragon.
TEST_F(CombatSpells, ASecondTransformationStillEndsInTheUnitsOwnForm) {
    Duel();
    AddSpell(87, 1, stOffensive, stgEnemies).Params[2] = kDragonForm;
    Teach(U(0), 87);
    fight.SetSpellOrder(0, 3, 87);
    fight.ApplyCombatSpell(0);
    Spell(87).Params[2] = kBeast;
    fight.ApplyCombatSpell(0);
    EXPECT_STREQ(U(3)->Name.c_str(), "Vlk");
    fight.EndCombatEffects();
    EXPECT_EQ(U(3)->Prototype->ID, kSoldier);
    EXPECT_STREQ(U(3)->Name.c_str(), "Vojak");
    // The saved form must be cleared once it is restored, so that a later transformation starts
    // afresh.
    EXPECT_EQ(U(3)->SavedPrototype, nullptr);
}

}  // namespace
}  // namespace FightTest
