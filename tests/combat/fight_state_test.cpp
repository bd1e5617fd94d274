// The fight record: its slots, spell targets, defend orders, trial snapshots, the end of a fight
// and the orders that arrive from other machines.
#include <gtest/gtest.h>

#include "combat/fight_state.h"
#include "support/fight_world.h"
#include "world/after_effect.h"

namespace FightTest {
namespace {

using namespace GameData;

// Checks the fight record itself: which slot holds which unit, which orders are acceptable, and
// how a fight is put back after a trial or cleaned up at its end. Slots 0 to 2 are the attackers,
// 3 to 5 the defenders, and an order reads as present flag, kind, spell id and target slot, with
// -1 for none. The tests set orders directly, then call the step that resolves, checks or applies
// them. For a trial, stats and orders are saved separately before any spell is applied and
// restored separately afterwards.
class FightState : public FightWorld {};

TEST_F(FightState, SlotsFollowTheGroupsSizes) {
    struct Case {
        int attackers, defenders;
    };
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{1, 3}, Case{3, 3}}) {
        Fight(std::vector<Numbers>(c.attackers), std::vector<Numbers>(c.defenders));
        for (int slot = 0; slot < kFightSlots; ++slot) {
            // With three attackers and two defenders, slot 4 is filled because 4 - 3 = 1 is below
            // 2, and slot 5 is empty because 5 - 3 = 2 is not.
            bool expected = slot < 3 ? slot < c.attackers : slot - 3 < c.defenders;
            SCOPED_TRACE(testing::Message() << c.attackers << "v" << c.defenders << " slot " << slot);
            EXPECT_EQ(fight.HasUnit(slot), expected);
            EXPECT_EQ(fight.GetUnit(slot) != nullptr, expected);
            EXPECT_EQ(fight.Orders[slot].Present, expected);
            if (expected) {
                EXPECT_EQ(fight.IndexOfUnit(fight.GetUnit(slot)), slot);
            }
        }
        // Indexes just outside 0 to 5 give null, so a caller may pass a slot it has not checked.
        EXPECT_EQ(fight.GetUnit(-1), nullptr);
        EXPECT_EQ(fight.GetUnit(6), nullptr);
    }
    EXPECT_EQ(fight.IndexOfUnit(nullptr), -1);
    TUnit* stranger = NewUnit();
    // The stranger belongs to a real group, only not to one of the two that are fighting, and so
    // has no slot.
    NewGroup(kNeutral, {stranger});
    EXPECT_EQ(fight.IndexOfUnit(stranger), -1);
}

TEST_F(FightState, DefenceBonusGoesToTheDefendersOnly) {
    Fight({{}, {}}, {{}, {}, {}});
    // A leftover bonus on an attacker must end at 0, so SetDefenceBonus has to clear that side and
    // not just pass over it.
    U(0)->DefenceBonus = 7;
    fight.SetDefenceBonus(25);
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (fight.HasUnit(slot)) {
            EXPECT_EQ(U(slot)->DefenceBonus, slot < 3 ? 0 : 25) << slot;
        }
}

TEST_F(FightState, SpellTargetsFollowTheFlagsAndTheCasterMustBeAbleToCast) {
    Fight({{}, {}}, {{}});
    struct Case {
        int32_t flags;
        bool self, mate, enemy;
    };
    const Case cases[] = {
        {stgCaster, true, false, false},
        {stgFriends, true, true, false},
        {stgEnemies, false, false, true},
        {stgFriends | stgEnemies, true, true, true},
        {stgCaster | stgEnemies, true, false, true},
        {stgNeutrals | stgAnyCell, false, false, false},
    };
    // Each case gets its own id, from 66 to 71, so spells taught for earlier cases cannot affect
    // the later ones.
    int16_t id = 66;
    for (const Case& c : cases) {
        AddSpell(id, 1, stDefensive, c.flags);
        Teach(U(0), id);
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(fight.IsValidSpellTarget(0, id, 0), c.self);
        EXPECT_EQ(fight.IsValidSpellTarget(0, id, 1), c.mate);
        EXPECT_EQ(fight.IsValidSpellTarget(0, id, 3), c.enemy);
        ++id;
    }
    // This must come before the next line adds spell 124, as the id is still free here. Each of
    // the refusals below breaks a single condition: 50 mana asked of a unit with 30, a level 3
    // spell for a low-level caster, and a spell that was never taught.
    EXPECT_FALSE(fight.IsValidSpellTarget(0, 124, 3)) << "no such spell";
    AddSpell(124, 1, stOffensive, stgEnemies, 50);
    Teach(U(0), 124);
    EXPECT_FALSE(fight.IsValidSpellTarget(0, 124, 3)) << "not enough mana";
    AddSpell(125, 3, stDefensive, stgFriends);
    Teach(U(0), 125);
    EXPECT_FALSE(fight.IsValidSpellTarget(0, 125, 1)) << "level too low";
    AddSpell(123, 1, stOffensive, stgEnemies);
    EXPECT_FALSE(fight.IsValidSpellTarget(0, 123, 3)) << "not known";
}

TEST_F(FightState, DefendersInterceptAttackersOfTheUnitTheyProtect) {
    // Attackers 0 and 1 go for defender 3; defenders 4 and 5 both protect 3.
    Fight({{}, {}}, {{}, {}, {}});
    // Attacker 0 goes for the protected unit and attacker 1 for defender 5, who is a protector
    // himself.
    fight.SetAttackOrder(0, 3);
    fight.SetAttackOrder(1, 5);
    fight.SetDefendOrder(4, 3);
    fight.SetDefendOrder(5, 3);
    // Slot 4 is handled before slot 5, and taking over attacker 0 turns that attacker's order from
    // 3 to 4. That is why 5 no longer finds anyone going for 3 and falls back on the attacker who
    // goes for himself.
    fight.ResolveDefendOrders();
    // 4 takes over attacker 0; 5 finds nobody free for 3, but attacker 1 goes for 5 itself.
    EXPECT_EQ(fight.Orders[4], (TFightOrder{true, foAttack, -1, 0}));
    EXPECT_EQ(fight.Orders[0], (TFightOrder{true, foAttack, -1, 4}));
    EXPECT_EQ(fight.Orders[5], (TFightOrder{true, foAttack, -1, 1}));
    EXPECT_EQ(fight.Orders[1], (TFightOrder{true, foAttack, -1, 5})) << "left as it was";

    // Nobody attacks the protected unit nor the protector: the defend order goes.
    fight.ClearOrders();
    fight.SetAttackOrder(0, 5);
    fight.SetDefendOrder(4, 3);
    fight.ResolveDefendOrders();
    EXPECT_EQ(fight.Orders[4].Kind, foNone);
    // An attack on a third defender is no business of this pair and keeps its target.
    EXPECT_EQ(fight.Orders[0].Target, 5);
}

TEST_F(FightState, AttacksThatCanNoLongerHappenAreCleared) {
    Fight({{}, {.ap = 3}}, {{}, {}});
    fight.SetAttackOrder(0, 3);
    fight.SetAttackOrder(1, 4);  // 3 action points, a blow costs 4
    // Slot 1 cannot strike for lack of points but can still be struck, so this order has to
    // survive.
    fight.SetAttackOrder(4, 1);
    U(3)->BaseStats.HitPoints.Value = 0;
    // The hit points were changed in BaseStats; recalculating carries the death over to Stats
    // before the orders are resolved.
    U(3)->RecalcStats(true);
    fight.ResolveDefendOrders();
    EXPECT_EQ(fight.Orders[0].Kind, foNone) << "target died";
    EXPECT_EQ(fight.Orders[1].Kind, foNone) << "no action points";
    EXPECT_EQ(fight.Orders[4].Kind, foAttack);
}

TEST_F(FightState, OrdersFromAnotherMachineAreCheckedAgainstTheFight) {
    Fight({{}, {}}, {{}});
    AddSpell(79, 1, stDefensive, stgFriends);
    Teach(U(0), 79);
    AddSpell(65, 1, stDefensive, stgFriends);  // known by nobody
    AddSpell(5, 1, stOffensive, stgEnemies);   // a map spell
    // Picks the spell added last. Slot 0 knows it and slot 3 is a fitting target, so its category
    // is what gets the order refused.
    spells[spells.Count() - 1].Category = scMap;
    Teach(U(0), 5);
    U(1)->BaseStats.HitPoints.Value = 0;
    U(1)->RecalcStats(true);
    struct Case {
        int slot;
        TFightOrder sent;
        TFightOrder kept;
    };
    // A refused order keeps the present flag, since the slot still holds a unit. A slot outside
    // the fight gives a default order instead.
    const TFightOrder none{true, foNone, -1, -1};
    const Case cases[] = {
        {0, {false, foAttack, -1, 3}, {true, foAttack, -1, 3}},  // the fight's own present flag
        {0, {true, foAttack, -1, 1}, none},                       // melee on the own side
        {0, {true, foAttack, -1, 4}, none},                       // no unit in that slot
        {0, {true, foAttack, -1, 77}, none},
        {0, {true, foAttack, -1, -5}, none},
        {0, {true, foDefend, -1, 1}, {true, foDefend, -1, 1}},
        {0, {true, foDefend, -1, 3}, none},  // protecting an enemy
        {0, {true, foSpell, 79, 1}, {true, foSpell, 79, 1}},
        {0, {true, foSpell, 79, 3}, none},   // not a target of that spell
        {0, {true, foSpell, 65, 1}, none},   // not known
        {0, {true, foSpell, 999, 1}, none},  // no such spell
        {0, {true, foSpell, 5, 3}, none},    // not a combat spell
        {0, {true, 7, -1, 3}, none},         // no such kind
        {1, {true, foAttack, -1, 3}, none},  // a dead unit gives no orders
        {9, {true, foAttack, -1, 3}, {}},    // no such slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " kind " << c.sent.Kind << " target " << c.sent.Target);
        EXPECT_EQ(fight.ValidateOrder(c.slot, c.sent), c.kept);
    }
    // A side's orders as they travel, four words each, back into the fight.
    int32_t words[12];
    // The first order is good, the second is fine in itself but comes from a dead unit, and the
    // third belongs to a slot without a unit.
    const TFightOrder sent[3] = {{true, foSpell, 79, 1}, {true, foAttack, -1, 3}, {true, foAttack, -1, 1}};
    for (int i = 0; i < 3; ++i) EncodeFightOrder(sent[i], words + 4 * i);
    EXPECT_EQ(words[0], 1);
    TFightOrder received[3];
    for (int i = 0; i < 3; ++i) received[i] = DecodeFightOrder(words + 4 * i);
    // Orders are checked on the way in. The present flag comes from the fight and not from the
    // words received, so slot 2 stays absent although its order was sent as present.
    fight.SetSideOrders(0, received);
    EXPECT_EQ(fight.Orders[0], sent[0]);
    EXPECT_EQ(fight.Orders[1].Kind, foNone) << "slot 1 is dead";
    EXPECT_EQ(fight.Orders[2], (TFightOrder{false, foNone, -1, -1})) << "no third attacker";
}

TEST_F(FightState, RestoreStatsUndoesATrialIncludingAddedUnitsAndTransformations) {
    Fight({{.level = 2}}, {{}});
    AddSpell(120, 1, stNeutral, stgFriends | stgCaster);
    AddSpell(87, 1, stOffensive, stgEnemies).Params[2] = kDragonForm;
    TUnit* attacker = U(0);
    TUnit* defender = U(3);
    auto* kept = new TAfterEffect;
    kept->EffectID = 79;
    kept->Delta.Defence.Value = 3;
    defender->AddEffect(kept);
    // Copied after the lasting effect is added, so the comparison at the end is with the state
    // right before the trial.
    TUnitStats attackerBase = attacker->BaseStats, defenderBase = defender->BaseStats;
    int units = scenario->Units.Count();

    fight.SaveStats();
    fight.SaveOrders();
    // The caster targets himself, and the spell fills his side up to three: one attacker becomes
    // three, with two new units in the scenario's list.
    fight.SetSpellOrder(0, 0, 120);
    fight.ApplyCombatSpell(0);
    ASSERT_EQ(fight.AttackerCount(), 3);
    EXPECT_EQ(scenario->Units.Count(), units + 2) << "a real fight's copies join the scenario";
    fight.SetSpellOrder(0, 3, 87);
    fight.ApplyCombatSpell(0);
    EXPECT_STREQ(defender->Name.c_str(), "Drak");
    // Adds ordinary fight changes on top of the copies and the new form, so that the restore has
    // all three to undo at once.
    attacker->Attack(*defender);

    fight.RestoreStats();
    fight.RestoreOrders();
    EXPECT_EQ(fight.AttackerCount(), 1);
    EXPECT_EQ(scenario->Units.Count(), units);
    EXPECT_EQ(attacker->BaseStats, attackerBase);
    EXPECT_EQ(defender->BaseStats, defenderBase);
    ASSERT_EQ(defender->Effects.Count(), 1);
    EXPECT_EQ(defender->Effects[0]->Kept, 0);
    // The effect's bonus must count exactly once after the restore: 4 of the unit's own plus 3
    // makes 7.
    EXPECT_EQ(defender->Stats.Defence.Value, 7);
    EXPECT_EQ(defender->Prototype->ID, kSoldier);
    // An empty saved prototype shows that the unit no longer counts as transformed; its form and
    // name are back as well.
    EXPECT_EQ(defender->SavedPrototype, nullptr);
    EXPECT_STREQ(defender->Name.c_str(), "Vojak");
    EXPECT_FALSE(fight.Orders[1].Present);
}

TEST_F(FightState, TheEndOfAFightRemovesCombatEffectsCopiesAndTransformations) {
    Fight({{.level = 2}, {}}, {{}});
    AddSpell(120, 1, stNeutral, stgFriends | stgCaster);
    AddSpell(87, 1, stOffensive, stgEnemies).Params[2] = kDragonForm;
    auto* lasting = new TAfterEffect;
    lasting->EffectID = 12;
    // This effect has turns left to run beyond the fight, so it is the one that must remain when
    // the combat effects go.
    lasting->TurnsLeft = 3;
    U(3)->AddEffect(lasting);
    fight.SetSpellOrder(0, 0, 120);
    fight.ApplyCombatSpell(0);
    fight.SetSpellOrder(0, 3, 87);
    fight.ApplyCombatSpell(0);
    // The side already had two units, so the spell adds one copy here.
    ASSERT_EQ(fight.AttackerCount(), 3);
    // No snapshot was saved in this test, so the clean-up has to find the copy, the changed form
    // and the combat effects by itself.
    fight.EndCombatEffects();
    EXPECT_EQ(fight.AttackerCount(), 2);
    EXPECT_FALSE(fight.Orders[2].Present);
    EXPECT_EQ(U(3)->Prototype->ID, kSoldier);
    EXPECT_STREQ(U(3)->Name.c_str(), "Vojak");
    ASSERT_EQ(U(3)->Effects.Count(), 1);
    EXPECT_EQ(U(3)->Effects[0]->EffectID, 12);
}

TEST_F(FightState, ResetForgetsTheGroupsAndOrders) {
    Fight({{}}, {{}});
    fight.SetAttackOrder(0, 3);
    // Set by hand, without running a planner, so that Reset has a finished flag to clear.
    fight.PlannerDone = true;
    fight.Reset();
    EXPECT_EQ(fight.Attacker, nullptr);
    EXPECT_EQ(fight.Defender, nullptr);
    EXPECT_FALSE(fight.Orders[0].Present);
    EXPECT_EQ(fight.Orders[0].Kind, foNone);
    EXPECT_FALSE(fight.PlannerDone);
    // A side without a group counts as defeated, so asking after a reset is allowed.
    EXPECT_TRUE(fight.IsAttackerDefeated());
}

}  // namespace
}  // namespace FightTest
