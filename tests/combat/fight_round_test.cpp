// A fight round: the spell phase by type and level, the strikes, the end of a round, and a whole
// fight replayed from the same seed.
#include <gtest/gtest.h>

#include <vector>

#include "combat/fight_state.h"
#include "foundation/random.h"
#include "platform/stream.h"
#include "support/fight_world.h"
#include "world/after_effect.h"

namespace FightTest {
namespace {

using namespace GameData;

// Runs fight rounds on small hand-built groups and checks who acts, in which order, and at what
// price. Slots 0 to 2 belong to the attackers and 3 to 5 to the defenders. A test stores orders,
// then runs a single phase through CastSpells, AttackersStrike or DefendersStrike, or a whole
// round through ResolveRound, and reads the units afterwards. The phases share the same units, so
// a death or a loss of action points in an earlier step decides what a later one may do. The
// replay test relies on the game's generator, which it seeds itself.
class FightRound : public FightWorld {
protected:
    // A spell that always takes effect and leaves its id on the target.
    void Marker(int16_t id, int16_t level, int16_t type, int caster) {
        // Both target flags are needed because casters of either side aim at the same unit: slot 5
        // is an enemy to slots 0 to 2 and a friend to slots 3 to 5.
        AddSpell(id, level, type, stgEnemies | stgFriends);
        Teach(U(caster), id);
    }
    // Gives the ids in list order, which equals the order of casting as long as a new effect goes
    // to the end of the list.
    std::vector<int32_t> EffectOrder(int slot) {
        std::vector<int32_t> ids;
        for (const TAfterEffect* e : U(slot)->Effects) ids.push_back(e->EffectID);
        return ids;
    }
};

// Type outranks side, and side outranks level: neutral 90 of level 8 comes before neutral 113 of
// level 1 because its caster attacks. Each side has one spell per type here, so levels within a
// side are left to the next test.
TEST_F(FightRound, SpellsGoByTypeThenLevelAttackersFirst) {
    Fight({{.level = 8}, {.level = 8}, {.level = 8}}, {{.level = 8}, {.level = 8}, {.level = 8}});
    // All on the last defender, whose effect list then shows the order of casting.
    Marker(66, 1, stOffensive, 0);
    Marker(79, 5, stDefensive, 1);
    Marker(90, 8, stNeutral, 2);
    Marker(113, 1, stNeutral, 3);
    Marker(102, 2, stOffensive, 4);
    Marker(109, 3, stDefensive, 5);
    const int16_t ids[6] = {66, 79, 90, 113, 102, 109};
    for (int slot = 0; slot < 6; ++slot) fight.SetSpellOrder(slot, 5, ids[slot]);
    // The starting values are ones a good round cannot produce, so the checks fail if CastSpells
    // leaves an output unset. Three equal spells a side add up to 6 mana, 2 for each cast.
    int32_t attackerMana = -1, defenderMana = -1;
    bool attackerOk = false, defenderOk = false;
    fight.CastSpells(false, attackerMana, defenderMana, attackerOk, defenderOk);
    EXPECT_EQ(EffectOrder(5), (std::vector<int32_t>{90, 113, 79, 109, 66, 102}));
    EXPECT_EQ(attackerMana, 6);
    EXPECT_EQ(defenderMana, 6);
    EXPECT_TRUE(attackerOk);
    EXPECT_TRUE(defenderOk);
}

TEST_F(FightRound, TheCastingOrderListsEverySpellOrderInItsPlace) {
    // Per slot: the spell's type and level (type 0: no spell order); slots beyond a side's count
    // hold an order that is not listed. Types and levels outside the phase's lists never cast.
    struct Case {
        int attackers, defenders;
        int16_t type[6], level[6];
    };
    const Case cases[] = {
        {3, 3, {2, 2, 2, 2, 2, 2}, {4, 4, 4, 4, 4, 4}},  // one type and level: slot order
        {3, 3, {2, 3, 1, 2, 3, 1}, {1, 8, 8, 1, 8, 8}},
        {3, 3, {1, 1, 3, 3, 2, 2}, {8, 1, 5, 2, 7, 3}},
        {2, 3, {3, 2, 1, 1, 0, 3}, {2, 2, 2, 2, 2, 1}},  // slot 2 lies beyond the attackers
        {3, 1, {2, 0, 2, 2, 1, 1}, {3, 3, 1, 6, 6, 6}},
        {3, 3, {4, 2, 2, 2, 2, 0}, {1, 0, 9, 8, 1, 1}},  // type 4, levels 0 and 9
    };
    for (const Case& c : cases) {
        // The casters are never taught their spells in this test; the listing is expected to
        // follow from the orders and the spell table alone.
        std::vector<Numbers> a(size_t(c.attackers), Numbers{.level = 8}), d(size_t(c.defenders), Numbers{.level = 8});
        Fight(a, d);
        // The ids 66 to 71 come back in each case with other types and levels, so the spells of
        // the case before must go first.
        spells.Clear();
        for (int slot = 0; slot < kFightSlots; ++slot) {
            if (!c.type[slot]) continue;
            int16_t id = int16_t(66 + slot);
            AddSpell(id, c.level[slot], c.type[slot], stgEnemies);
            fight.SetSpellOrder(slot, slot < 3 ? 3 : 0, id);
            // Marks an empty slot as present on purpose: the listing has to stop at the side's
            // unit count and may not rely on this flag.
            if (slot >= (slot < 3 ? c.attackers : 3 + c.defenders)) fight.Orders[slot].Present = true;
        }
        // By type (1, 3, 2), then side, then level, then slot.
        std::vector<int> expected;
        // For the fourth case this gives 3, 0, 5, 1: neutral slot 3, defensive slot 0 before slot
        // 5 although 5 has the lower level, then offensive slot 1. Slot 2 is neutral too but has
        // no unit.
        for (int16_t type : {stNeutral, stDefensive, stOffensive})
            for (int side = 0; side < 2; ++side)
                for (int level = 1; level <= 8; ++level)
                    for (int slot = 3 * side; slot < 3 * side + (side ? c.defenders : c.attackers); ++slot)
                        if (c.type[slot] == type && c.level[slot] == level) expected.push_back(slot);
        TSpellCastingOrder order = fight.SpellCastingOrder();
        std::vector<int> listed(order.Slots, order.Slots + order.Count);
        EXPECT_EQ(listed, expected);
        for (int i = 0; i < order.Count; ++i) EXPECT_EQ(order.Spells[i]->ID, 66 + order.Slots[i]);
    }
}

// Both neutral spells go before the offensive one, so slot 3 has lost its action points when its
// turn comes. Being skipped costs it nothing and does not count as a failure, whereas the failed
// spell of slot 0 takes 5 of its 30 mana.
TEST_F(FightRound, AFailedSpellIsPaidAndADrainedCasterIsSkipped) {
    Fight({{.morale = 10}, {}}, {{}});
    AddSpell(71, 1, stNeutral, stgEnemies, 5, 3);  // morale 10 against 49: fails
    Teach(U(0), 71);
    AddSpell(108, 1, stNeutral, stgEnemies, 0, 0);  // takes every other unit's action points
    Teach(U(1), 108);
    AddSpell(124, 1, stOffensive, stgEnemies, 4, 2);
    Teach(U(3), 124);
    fight.SetSpellOrder(0, 3, 71);
    fight.SetSpellOrder(1, 3, 108);
    fight.SetSpellOrder(3, 0, 124);
    int32_t attackerMana, defenderMana;
    bool attackerOk, defenderOk;
    fight.CastSpells(true, attackerMana, defenderMana, attackerOk, defenderOk);
    EXPECT_FALSE(attackerOk);
    EXPECT_EQ(attackerMana, 5);
    EXPECT_EQ(U(0)->BaseStats.Mana.Value, 25);
    EXPECT_TRUE(defenderOk) << "a caster who can no longer cast is skipped";
    EXPECT_EQ(defenderMana, 0);
    EXPECT_EQ(U(3)->Stats.Mana.Value, 30);
}

TEST_F(FightRound, AStruckDownDefenderDoesNotStrikeBack) {
    Fight({{.attack = 200}, {}}, {{.hp = 5}, {}});
    fight.SetAttackOrder(0, 3);
    fight.SetAttackOrder(1, 3);  // its target is dead before its turn
    fight.SetAttackOrder(3, 0);
    fight.SetAttackOrder(4, 1);
    int16_t secondAP = U(1)->Stats.ActionPoints.Value;
    fight.AttackersStrike();
    EXPECT_TRUE(U(3)->IsDead());
    EXPECT_EQ(U(1)->Stats.ActionPoints.Value, secondAP) << "nothing to strike";
    // Read after the attackers' phase, so only a blow from the dead slot 3 could change it. Slot 4
    // is alive and still hits slot 1.
    int16_t hp = U(0)->Stats.HitPoints.Value;
    fight.DefendersStrike();
    EXPECT_EQ(U(0)->Stats.HitPoints.Value, hp);
    EXPECT_LT(U(1)->Stats.HitPoints.Value, 40);
}

// The order names slot 3, yet the blow lands on the striker. Only the effect's id is set, so the
// id alone turns the blow.
TEST_F(FightRound, ASelfHittingAttackerHurtsItselfForNothing) {
    Fight({{.attack = 30}}, {{}});
    auto* curse = new TAfterEffect;
    curse->EffectID = kEffectSelfHit;
    U(0)->AddEffect(curse);
    int32_t experience = U(0)->BaseStats.Experiences;
    fight.SetAttackOrder(0, 3);
    fight.AttackersStrike();
    EXPECT_EQ(U(3)->Stats.HitPoints.Value, 40);
    EXPECT_LT(U(0)->Stats.HitPoints.Value, 40);
    EXPECT_EQ(U(0)->BaseStats.Experiences, experience);
}

// SetAttackOrder accepts a target on the striker's own side, which ValidateOrder refuses for
// orders sent by other machines. The strike must follow the stored order as it is.
TEST_F(FightRound, ATurnedDefenderStrikesItsMate) {
    Fight({{}}, {{}, {}});
    fight.SetAttackOrder(3, 4);
    fight.DefendersStrike();
    EXPECT_LT(U(4)->Stats.HitPoints.Value, 40);
}

TEST_F(FightRound, TheFightEndsWhenTheAttackersAreOutOfActionPoints) {
    Fight({{.ap = 5}}, {{.defence = 30}});
    fight.SetAttackOrder(0, 3);
    EXPECT_FALSE(fight.ResolveRound()) << "one blow of 4 leaves 1 point";
    EXPECT_FALSE(fight.IsAttackerDefeated());
    EXPECT_FALSE(fight.IsDefenderDefeated());
    EXPECT_EQ(fight.Orders[0].Kind, foAttack) << "orders stay when the fight ends";

    // With 20 points a blow of 4 leaves 16, enough for another, so the round reports that the
    // fight goes on and clears the orders while the slots stay present.
    Fight({{.ap = 20}}, {{.defence = 30}});
    fight.SetAttackOrder(0, 3);
    EXPECT_TRUE(fight.ResolveRound());
    EXPECT_EQ(fight.Orders[0].Kind, foNone);
    EXPECT_TRUE(fight.Orders[0].Present);
}

// Everything a fight changes, as bytes.
std::vector<uint8_t> Snapshot(const TFightState& fight) {
    Platform::MemoryStream out;
    for (int slot = 0; slot < kFightSlots; ++slot)
        if (TUnit* unit = fight.GetUnit(slot)) {
            unit->BaseStats.SaveToStream(out);
            unit->Stats.SaveToStream(out);
            // The count marks where one unit's effects end and the next unit's stats begin.
            out.WriteValue<int32_t>(unit->Effects.Count());
            for (const TAfterEffect* e : unit->Effects) e->SaveToStream(out);
        }
    return out.Bytes();
}

TEST_F(FightRound, AFightReplayedFromTheSameSeedEndsTheSame) {
    auto play = [&](uint32_t seed) {
        spells.Clear();
        Fight({{.level = 3, .mana = 40}, {}, {}}, {{.level = 2}, {}, {.hp = 60}});
        AddSpell(124, 1, stOffensive, stgEnemies, 5, 2).Params[1] = 300;
        AddSpell(66, 2, stDefensive, stgFriends, 5, 2).Params[0] = 3;
        AddSpell(122, 3, stOffensive, stgEnemies, 5, 2).Params[2] = 2;
        Spell(122).Params[3] = 1;
        for (int16_t id : {124, 66, 122}) Teach(U(0), id), Teach(U(3), id);
        // Seeding right before the first round gives each run the same generator state there,
        // whatever the setup did earlier.
        Base::SeedRandom(Base::GameRandom, seed);
        for (int round = 0; round < 20; ++round) {
            // The target alternates between 4 and 5 while the spell changes every third round: 124
            // on 4, 122 on 5, 122 on 4, 124 on 5. Orders are given anew each time because a round
            // that goes on clears them.
            fight.SetSpellOrder(0, 4 + round % 2, round % 3 == 0 ? 124 : 122);
            fight.SetAttackOrder(1, 3);
            fight.SetAttackOrder(2, 5);
            fight.SetSpellOrder(3, 4, 66);
            fight.SetDefendOrder(4, 3);
            fight.SetAttackOrder(5, 2);
            if (!fight.ResolveRound()) break;
        }
        fight.EndCombatEffects();
        // The generator's state is compared as well, which catches a run that drew more or fewer
        // numbers without any trace on the units.
        return std::make_pair(Snapshot(fight), Base::GameRandom);
    };
    auto first = play(99);
    auto again = play(99);
    EXPECT_EQ(first.first, again.first);
    EXPECT_EQ(first.second, again.second);
    auto other = play(100);
    EXPECT_NE(first.first, other.first) << "the seed matters";
}

}  // namespace
}  // namespace FightTest
