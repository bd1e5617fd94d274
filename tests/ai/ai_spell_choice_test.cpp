// The computer players' choice of map spells, on small worlds where the right cast is known:
// the lists' own rules, the most damaging spell, the opening of spell 36 and the six sequences
// that support allies and harass enemies. The casts the computer player posts are carried out
// as the game carries them out, so that a later choice sees what the earlier casts did.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ai/ai_handler.h"
#include "combat/support/map_spell_world.h"
#include "support/ai_world.h"
#include "world/fog.h"

using namespace AIHandler;
using namespace GameData;
using FightTest::kEnemy;
using FightTest::kHuman;
using FightTest::Numbers;

namespace {

// One cast the computer player posted: the spell and the cell.
struct Posted {
    int32_t spell, column, row;
    bool operator==(const Posted&) const = default;
};

class SpellChoice : public FightTest::MapSpellWorld {
protected:
    TAIHandler& ai() { return AIHandler::HandlerOf(*Player(kHuman)); }
    // The caster group: the human side's selected group, its units knowing the spells.
    TGroup* Casters(int column, int row, std::vector<Numbers> units, std::vector<int32_t> known) {
        TGroup* g = GroupAt(column, row, kHuman, units);
        for (TUnit* u : g->Units)
            if (u)
                for (int32_t id : known) Teach(u, id);
        Player(kHuman)->SelectedObject = g;
        return g;
    }
    // Runs the choice on a worker; every cast is paid for and applied, every other action answered.
    std::vector<Posted> Choose(const std::function<void()>& choice) {
        std::vector<Posted> casts;
        AITest::RunWorker(*Player(kHuman), choice, [&](const TPlayerAction& a) -> int32_t {
            if (a.Kind != paCastSpell) return AITest::DefaultAnswer(*Player(kHuman), a);
            casts.push_back({a.Args[1], a.Args[2], a.Args[3]});
            TGroup* g = Player(kHuman)->GetActiveGroup();
            const TSpellPrototype* spell = FindSpellPrototype(a.Args[1]);
            for (int slot = 0; g && spell && slot < g->GetUnitCount(); ++slot)
                if (g->Units[slot]->ID == a.Args[0]) {
                    g->Units[slot]->ChangeActionPoints(-spell->ActionPointCost);
                    g->Units[slot]->ChangeMana(-spell->ManaCost);
                    scenario->ApplySpell(slot, a.Args[1], a.Args[2], a.Args[3]);
                }
            // The dead go at once, as the ticks would take them away.
            if (scenario->DeadUnitsPending) {
                scenario->RemoveDeadUnits();
                scenario->DeadUnitsPending = false;
            }
            return arDone;
        });
        return casts;
    }
    static Posted At(int32_t spell, const TGroup* g) { return {spell, g->X / 40, g->Y / 40}; }
    // An own group whose unit the computer player knows.
    TGroup* Ally(int column, int row, const Numbers& n = {}) {
        TGroup* g = GroupAt(column, row, kHuman, {n});
        ai().AddUnit(g->Units[0]);
        return g;
    }
};

TEST_F(SpellChoice, EachListCastsByItsOwnRules) {
    struct Row {
        const char* what;
        int list;
        std::vector<int32_t> known;
        Numbers target;      // an own group beside the casters, the list's target
        bool castOnTarget;   // the one spell known cast on it
        bool result;
    } rows[] = {
        {"L1 drops 39 for a target of morale 50 or less", L1, {39}, {.morale = 50}, false, false},
        {"L1 casts 39 on a whole, confident target", L1, {39}, {.morale = 70}, true, true},
        {"L5 drops 7 for a target of morale 50 or more", L5, {7}, {.morale = 50}, false, false},
        {"L5 casts 7 on a target of low morale", L5, {7}, {.morale = 30}, true, true},
        {"L14 casts nothing on a target that sees no further than a cell", L14, {16}, {}, false, true},
        {"L4 casts 4 once in a call", L4, {4}, {}, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        while (scenario->Objects.Count() > 0) scenario->RemoveObject(scenario->Objects.Count() - 1, false);
        spells.Clear();
        MapSpell(39, {5, 2, 100, 100, 100}, 1, stDefensive);
        MapSpell(7, {10, 10, 10}, 1, stNeutral);
        MapSpell(16, {100, 0, 1}, 1);
        MapSpell(4, {1, 0}, 1, stDefensive);
        TGroup* casters = Casters(2, 2, {{}}, r.known);
        TGroup* target = GroupAt(3, 2, kHuman, {r.target});
        if (r.list == L14) {
            target->Units[0]->BaseStats.Sight = {1, 1, 0, 0};
            target->Units[0]->RecalcStats(true);
        }
        bool result = !r.result;
        const std::vector<Posted> casts = Choose([&] { result = ai().TryCastList(r.list, casters, target); });
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(casts, r.castOnTarget ? std::vector<Posted>{At(r.known[0], target)} : std::vector<Posted>{});
    }
}

TEST_F(SpellChoice, TheDamagePickCastsTheMostDamagingSpellWhileItDoesDamage) {
    struct Row {
        const char* what;
        std::vector<int16_t> p60, p14;  // 60 and 14 take P0 hit points here
        int16_t mana;
        bool immune;
        std::vector<int32_t> casts;
    } rows[] = {
        {"the larger damage, as long as the mana lasts", {5}, {9, 0}, 6, false, {14, 14}},
        // 60 comes before 14 in the list: of equal damages the later wins.
        {"of equals the later in the list", {9}, {9, 0}, 3, false, {14}},
        {"a target no spell hurts: nothing", {5}, {9, 0}, 30, true, {}},
        // 40 hit points: four casts of 12 leave 0, and the group is gone at the removal.
        {"until the target has no hit points left", {1}, {12, 0}, 30, false, {14, 14, 14, 14}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        while (scenario->Objects.Count() > 0) scenario->RemoveObject(scenario->Objects.Count() - 1, false);
        spells.Clear();
        MapSpell(60, r.p60);
        MapSpell(14, r.p14);
        TGroup* casters = Casters(2, 2, {{.mana = r.mana}}, {60, 14});
        TGroup* enemy = GroupAt(4, 2, kEnemy, {{}});
        if (r.immune) GiveAbility(enemy->Units[0], 48);
        bool result = false;
        const std::vector<Posted> casts = Choose([&] { result = ai().CastBestDamage(casters, enemy); });
        std::vector<Posted> want;
        for (int32_t id : r.casts) want.push_back({id, 4, 2});
        EXPECT_EQ(casts, want);
        EXPECT_EQ(result, !r.casts.empty());
    }
}

TEST_F(SpellChoice, Spell36IsCastAtOnceOnlyWhenItWouldWinAndElseNeedsBoldCastersAndAFaintTarget) {
    // 36 wins when the caster's MORALE x P0 / 100 passes the target's summed morale (P1 = 100);
    // 27 (list L11) takes L x 2500 / 100 = 25 morale from the target.
    struct Row {
        const char* what;
        std::vector<int32_t> known;
        int16_t power, casterMorale, targetMorale;
        std::vector<int32_t> casts;
    } rows[] = {
        {"a group that may not cast it", {}, 1000, 100, 50, {}},
        {"would win: cast at once", {36}, 1000, 100, 50, {36}},
        {"would lose, casters of morale 59 or less: no preparing", {36, 27}, 10, 59, 30, {}},
        {"would lose, a target of morale 41 or more: no preparing", {36, 27}, 10, 100, 41, {}},
        {"would lose, bold casters and a faint target: 27 first, then 36", {36, 27}, 10, 100, 30, {27, 36}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        while (scenario->Objects.Count() > 0) scenario->RemoveObject(scenario->Objects.Count() - 1, false);
        spells.Clear();
        MapSpell(36, {r.power, 100});
        MapSpell(27, {2500, 0, 0, 0, 0, 0});
        TGroup* casters = Casters(2, 2, {{.morale = r.casterMorale}}, r.known);
        TGroup* enemy = GroupAt(4, 2, kEnemy, {{.morale = r.targetMorale}});
        bool result = r.casts.empty();
        const std::vector<Posted> casts = Choose([&] { result = ai().TrySpell36Opening(casters, enemy); });
        std::vector<Posted> want;
        for (int32_t id : r.casts) want.push_back({id, 4, 2});
        EXPECT_EQ(casts, want);
        EXPECT_EQ(result, !r.casts.empty());
    }
    EXPECT_EQ(scenario->GroupAtCell(4, 2, nullptr)->PlayerIndex, kHuman) << "the faint group was won over";
}

// The six sequences, each on a world where only one of its branches can cast.
class Sequences : public SpellChoice {
protected:
    void SetUp() override {
        SpellChoice::SetUp();
        MapSpell(6, {1, 0, 100, 1}, 1, stDefensive);    // L1: attack up
        MapSpell(2, {1, 0, 0, 0}, 1, stDefensive);      // L2 and L3: defence up
        MapSpell(46, {5}, 1, stNeutral);                // L5: morale up
        MapSpell(12, {}, 1, stDefensive);               // L6: healing
        MapSpell(17, {100, 1, 3}, 1);                   // L9: damage and defence down
        MapSpell(14, {4, 0}, 1);                        // L10 and L13: damage
        MapSpell(60, {5}, 1);                           // L13 alone: damage
    }
};

TEST_F(Sequences, EachSequenceCastsFromTheListsItsSituationCallsFor) {
    struct Row {
        const char* what;
        std::vector<int32_t> known;
        // Builds the world round the casters, runs the sequence and checks its casts.
        std::function<void(TGroup* casters)> play;
    };
    const std::vector<Row> rows = {
        {"support of an attack: L1 on an ally that can attack, and then nothing more", {6, 46},
         [&](TGroup* c) {
             TGroup* ally = Ally(3, 2, {.morale = 20});
             TGroup* enemy = GroupAt(6, 2, kEnemy, {{}});
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().SupportAttack(c, ally, enemy)); }),
                       (std::vector<Posted>{At(6, ally)}));
         }},
        {"support of an attack: L5 for an ally of low morale when nothing else was cast", {6, 46},
         [&](TGroup* c) {
             TGroup* ally = Ally(3, 2, {.ap = 0, .morale = 20});
             TGroup* enemy = GroupAt(6, 2, kEnemy, {{}});
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().SupportAttack(c, ally, enemy)); }),
                       (std::vector<Posted>{At(46, ally)}));
         }},
        {"support of a weak ally: L6 first when its hit points are low", {12, 2},
         [&](TGroup* c) {
             TGroup* ally = Ally(3, 2);
             Wound(ally->Units[0], 30);
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().SupportWeak(c, ally)); }), (std::vector<Posted>{At(12, ally)}));
         }},
        {"harassing support: L9 on the enemy, then L10 while it can still attack", {17, 14},
         [&](TGroup* c) {
             TGroup* enemy = GroupAt(4, 2, kEnemy, {{.hp = 90}});
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().HarassSupport(c, nullptr, enemy)); }),
                       (std::vector<Posted>{At(17, enemy), At(14, enemy)}));
         }},
        {"harassment: the damage pick when no list of the support holds a known spell", {60},
         [&](TGroup* c) {
             c->Units[0]->BaseStats.Mana = {3, 3, 0, 0};
             c->Units[0]->RecalcStats(true);
             TGroup* enemy = GroupAt(4, 2, kEnemy, {{}});
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().Harass(c, c, enemy)); }), (std::vector<Posted>{At(60, enemy)}));
         }},
        {"a threatened ally: of those in reach with an enemy near, the weakest attack", {6},
         [&](TGroup* c) {
             TGroup* strong = Ally(3, 4, {.attack = 9});
             TGroup* weak = Ally(1, 4, {.attack = 3});
             TGroup* safe = Ally(2, 0, {.attack = 1});   // no enemy near
             TGroup* far = Ally(8, 8, {.attack = 1});    // beyond LEVEL + 2
             TGroup* enemy = GroupAt(2, 6, kEnemy, {{}});
             GroupAt(8, 9, kEnemy, {{}});
             std::vector<TAIUnit*> units;
             for (TGroup* g : {strong, weak, safe, far}) units.push_back(ai().FindAIUnit(g->Units[0]));
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().SupportThreatened(c, enemy, units)); }),
                       (std::vector<Posted>{At(6, weak)}));
         }},
        {"an ally in need: the one with the largest loss of hit points", {12},
         [&](TGroup* c) {
             TGroup* scratched = Ally(3, 2);
             TGroup* hurt = Ally(2, 3);
             Wound(scratched->Units[0], 5);
             Wound(hurt->Units[0], 30);
             TGroup* enemy = GroupAt(9, 9, kEnemy, {{}});
             std::vector<TAIUnit*> units{ai().FindAIUnit(scratched->Units[0]), ai().FindAIUnit(hurt->Units[0])};
             EXPECT_EQ(Choose([&] { EXPECT_TRUE(ai().SupportNeedy(c, enemy, units)); }), (std::vector<Posted>{At(12, hurt)}));
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        while (scenario->Objects.Count() > 0) scenario->RemoveObject(scenario->Objects.Count() - 1, false);
        FogAll(kHuman, kFogVisible);
        r.play(Casters(2, 2, {{.level = 2}}, r.known));
    }
}

}  // namespace
