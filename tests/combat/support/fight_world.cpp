/*
 * Sets up the world a fight test runs in and supplies the helpers that fill it with units, groups
 * and spells. SetUp installs rule constants, unit kinds and a scenario adapter as global state for
 * the unit rules, then creates a scenario with three players. Tests create units first, place them
 * in groups and hand the groups to the fight. TearDown takes everything apart in the reverse
 * direction, because the global pointers refer to the fixture's own members.
 */
#include "support/fight_world.h"

#include <cstring>
#include <stdexcept>

#include "ai/ai_handler_maker.h"
#include "foundation/random.h"
#include "services/game_settings.h"
#include "world/city.h"
#include "world/services_unit_world.h"

namespace FightTest {

using namespace GameData;

// A test sets this to make the level cap query throw, which breaks off an experience award
// partway. TearDown clears it so the failure does not carry over into the next test.
bool gExperienceFails = false;

namespace {

// The unit rules' view of the scenario: real groups, players and the scenario's unit list.
class ScenarioWorld : public TUnitWorld {
public:
    int16_t GetKind(const TMapObject& object) override { return object.Kind; }
    TGroup* AsGroup(TMapObject& object) override {
        return object.Kind == kMapObjectGroup ? static_cast<TGroup*>(&object) : nullptr;
    }
    // No object counts as a city here, so the city queries below return fixed null or false
    // answers.
    TCity* AsCity(TMapObject&) override { return nullptr; }
    TPlayer* GetGroupPlayer(TGroup& group) override { return group.GetPlayer(); }
    int32_t GetDeploymentState(TGroup& group) override { return group.DeploymentState; }
    // Packs the occupied slots to the front of out and returns how many there are. With slots {A,
    // null, B} it writes A and B and returns 2, leaving out[2] untouched.
    int GetGroupUnits(TGroup& group, TUnit* out[3]) override {
        int n = 0;
        for (TUnit* u : group.Units)
            if (u) out[n++] = u;
        return n;
    }
    TPlayer* GetCityUnitOwner(TCity&, const TUnit&) override { return nullptr; }
    bool IsUnitForHire(TCity&, const TUnit&) override { return false; }
    bool HasNoScreen(TCity&) override { return false; }
    int32_t GetControllerType(TPlayer& player) override { return player.Controller; }
    // The other player arrives as an index and has to be turned into a player object first.
    int32_t GetRelation(TPlayer& player, int32_t other) override { return player.GetRelation(player.PlayerAt(other)); }
    bool IsStandAlone(TPlayer&) override { return false; }
    int32_t GetLevelCap(TPlayer&) override {
        if (gExperienceFails) throw std::runtime_error("experience refused");
        return 0;
    }
    int32_t GetDifficulty() override { return Main::GameSettings.Difficulty; }
    // Removes the unit only if the scenario's entry for its ID is this very object, so a copy with
    // the same ID cannot take the registered unit out. A unit without an owner is left alone.
    void RemoveFromScenario(TUnit& unit) override {
        TScenario* s = unit.Owner ? unit.Owner->Scenario : nullptr;
        if (s && s->Units.FindByID(unit.ID) == &unit) s->RemoveUnit(&unit, true, true);
    }
};

ScenarioWorld world;

// The name is copied without a length check, so it must fit p.Name with its terminating zero.
TUnitPrototype Prototype(int32_t id, const char* name, int16_t type, bool hero) {
    TUnitPrototype p{};
    p.ID = id;
    std::strcpy(p.Name, name);
    p.UnitType = type;
    p.Hero = hero;
    TUnitStats& s = p.Stats;
    s.Level = 1;
    s.HitPoints = {30, 30, 5, 1};
    s.Mana = {20, 20, 0, 0};
    s.ActionPoints = {20, 20, 0, 0};
    s.Attack = {10, 10, 1, 1};
    s.CounterAttack = {6, 6, 0, 0};
    s.Defence = {4, 4, 0, 0};
    s.Sight = {3, 3, 0, 0};
    s.ExperienceBase = 100;
    s.ExperienceDelta = 50;
    return p;
}

}  // namespace

void FightWorld::SetUp() {
    rules.Values[Data2::rcDefaultMorale] = 50;
    rules.Values[Data2::rcMaxMorale] = 100;
    rules.Values[Data2::rcWoundMoraleFactor] = 0;
    rules.Values[Data2::rcKillMoraleBase] = 2;
    rules.Values[Data2::rcKillMoraleFactor] = 1;
    rules.Values[Data2::rcAttackCost] = 4;
    rules.Values[Data2::rcLeaveFightCost] = 5;
    rules.Values[Data2::rcDamageExperience] = 1;
    rules.Values[Data2::rcWoundExperience] = 0;
    rules.Values[Data2::rcKillExperience] = 10;
    for (int i = 0; i < 3; ++i) rules.Values[Data2::rcDifficultyPercent + i] = 100;
    units.Add(Prototype(kSoldier, "Vojak", 1, false));
    units.Add(Prototype(kBeast, "Vlk", 2, false));
    units.Add(Prototype(kUndead, "Kostlivec", 4, false));
    units.Add(Prototype(kHeroKind, "Rytier", 1, true));
    TUnitPrototype dragon = Prototype(kDragonForm, "Drak", 2, false);
    dragon.Stats.Level = 3;
    // Unlike the other kinds, the first two numbers differ, so code that mixes them up gives a
    // visibly different result.
    dragon.Stats.HitPoints = {90, 60, 10, 1};
    dragon.Stats.Attack = {25, 20, 5, 2};
    units.Add(dragon);
    definitions.Rules = &rules;
    definitions.Units = &units;
    definitions.Spells = &spells;
    definitions.Skills = &skills;
    SetUnitDefinitions(&definitions);
    SetUnitWorld(&world);
    // A fixed seed makes each test start from the same random sequence, whatever ran before it.
    Base::SeedRandom(Base::GameRandom, 1234);
    Main::GameSettings = Main::TGameSettings{};

    scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    for (int i = 0; i < 3; ++i) {
        auto* player = new TPlayer(scenario.get());
        // IDs start at 100 while groups and relations use the index 0 to 2, so the two cannot be
        // swapped unnoticed.
        player->ID = 100 + i;
        scenario->Players.Add(player);
    }
    Player(kEnemy)->Controller = kControllerComputer;
    // Hostility is stored per side, so both directions are set.
    Player(kHuman)->Relations[kEnemy] = kRelationEnemy;
    Player(kEnemy)->Relations[kHuman] = kRelationEnemy;
}

void FightWorld::TearDown() {
    gExperienceFails = false;
    // The fight goes before the scenario whose units and groups it was given, and the world and
    // definitions stay installed until both are gone.
    fight.Reset();
    scenario.reset();
    SetUnitWorld(nullptr);
    SetUnitDefinitions(nullptr);
}

// The kind must be among the installed prototypes, since the lookup result is used unchecked. Its
// stats are copied first and then partly overwritten, so sight and the experience curve still come
// from the kind.
TUnit* FightWorld::NewUnit(const Numbers& n, int32_t prototype) {
    auto* unit = new TUnit;
    const TUnitPrototype* p = FindUnitPrototype(prototype);
    unit->Prototype = p;
    unit->UnitType = p->UnitType;
    unit->Hero = p->Hero;
    unit->Name = p->Name;
    unit->RecordWounds = 1;
    TUnitStats& s = unit->BaseStats;
    s = p->Stats;
    s.Level = n.level;
    s.Morale = n.morale;
    s.HitPoints = {n.hp, n.hp, 0, 0};
    s.Mana = {n.mana, n.mana, 0, 0};
    s.ActionPoints = {n.ap, n.ap, 0, 0};
    s.Attack = {n.attack, n.attack, 0, 0};
    s.CounterAttack = {n.counter, n.counter, 0, 0};
    s.Defence = {n.defence, n.defence, 0, 0};
    // Keeps the experience in step with the requested level; the result must fit 16 bits.
    s.Experiences = int16_t(s.GetExperienceForLevel(n.level));
    // Runs after the base numbers are complete, because the current stats are worked out from
    // them.
    unit->RecalcStats(true);
    scenario->RegisterUnit(unit, true);
    return unit;
}

TGroup* FightWorld::NewGroup(int player, std::vector<TUnit*> members) {
    auto* group = new TGroup(scenario.get());
    group->PlayerIndex = uint8_t(player);
    // All groups start on the same spot; a test that depends on position has to move them.
    group->X = group->Y = 20;
    scenario->Objects.Add(group);
    for (TUnit* unit : members) group->AddUnit(unit, false, false, false);
    return group;
}

void FightWorld::Fight(std::vector<Numbers> attackers, std::vector<Numbers> defenders) {
    std::vector<TUnit*> a, d;
    for (const Numbers& n : attackers) a.push_back(NewUnit(n));
    for (const Numbers& n : defenders) d.push_back(NewUnit(n));
    fight.Reset();
    fight.SetGroups(NewGroup(kHuman, a), NewGroup(kEnemy, d));
}

TSpellPrototype& FightWorld::AddSpell(int16_t id, int16_t level, int16_t type, int32_t targets, int16_t mana,
                                      int16_t ap) {
    TSpellPrototype p{};
    p.ID = id;
    p.Category = scCombat;
    std::snprintf(p.Name, sizeof p.Name, "Kúzlo %d", id);
    p.Targets = targets;
    p.Level = level;
    p.ManaCost = mana;
    p.ActionPointCost = ap;
    p.Type = type;
    spells.Add(p);
    // Returns the stored element rather than the local p, so a test can still adjust the spell.
    return spells[spells.Count() - 1];
}

// The first match wins if an ID was added twice, and an unknown ID throws instead of yielding a
// null.
TSpellPrototype& FightWorld::Spell(int16_t id) {
    for (int i = 0; i < spells.Count(); ++i)
        if (spells[i].ID == id) return spells[i];
    throw std::runtime_error("no spell");
}

void FightWorld::Teach(TUnit* unit, int32_t spellID) {
    // Spell 1 maps to the top bit, 63, and spell 64 to bit 0. IDs above 64 wrap round: 74 becomes
    // 10 and gives bit 54, the same bit as spell 10. IDs must lie between 1 and 128 for the shift
    // to be valid.
    uint64_t bit = uint64_t(1) << (64 - (spellID > 64 ? spellID - 64 : spellID));
    unit->BaseStats.LearnableSpells |= bit;
    unit->BaseStats.KnownSpells |= bit;
    unit->RecalcStats(true);
}

}  // namespace FightTest
