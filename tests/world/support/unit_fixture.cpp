/*
 * Prepares the global state the unit rules read, builds definitions and units for the tests, and
 * clears it all afterwards. SetUp fills the rule constants, adds prototype 1 and installs the
 * definitions, the sprite source and the world hooks. Tests then create units, which TearDown
 * deletes before it checks that the sprite references are back at zero. The random generator
 * starts from a fixed seed, so each test sees the same draws.
 */
#include "support/unit_fixture.h"

#include <cstdio>

namespace UnitTest {

void UnitFixture::SetUp() {
    SetRule(Data2::rcDefaultMorale, 50);
    SetRule(Data2::rcMaxMorale, 100);
    SetRule(Data2::rcAttackCost, 4);
    SetRule(Data2::rcWoundMoraleFactor, 20);
    SetRule(Data2::rcKillMoraleBase, 10);
    SetRule(Data2::rcKillMoraleFactor, 2);
    SetRule(Data2::rcDamageExperience, 1);
    SetRule(Data2::rcWoundExperience, 0);
    SetRule(Data2::rcKillExperience, 30);
    SetRule(Data2::rcCityEnterCost, 6);
    SetRule(Data2::rcBuildingEnterCost, 3);
    SetRule(Data2::rcDifficultyPercent + 0, 75);
    SetRule(Data2::rcDifficultyPercent + 1, 150);
    SetRule(Data2::rcDifficultyPercent + 2, 200);
    AddUnitPrototype(1, "Orc");
    definitions.Rules = &rules;
    definitions.Units = &units;
    definitions.Spells = &spells;
    definitions.Skills = &skills;
    GameData::SetUnitDefinitions(&definitions);
    GameData::SetUnitSpriteSource(sprites);
    GameData::SetUnitWorld(&world);
    Base::SeedRandom(Base::GameRandom, 2024);
}

void UnitFixture::TearDown() {
    // Units go first: their deletion gives back the sprites counted below, with the sprite source
    // still installed.
    for (GameData::TUnit* u : owned_) delete u;
    owned_.clear();
    EXPECT_EQ(sprites->Total(), 0) << "every sprite a unit took must be given back";
    GameData::SetUnitWorld(nullptr);
    GameData::SetUnitSpriteSource(nullptr);
    GameData::SetUnitDefinitions(nullptr);
    delete sprites;
}

// Experience base 100 and delta 50 put level 2 at 150 experience, a figure the rule tests build
// on.
GameData::TUnitStats Block(int16_t level, int16_t hp, int16_t mana, int16_t ap) {
    GameData::TUnitStats s;
    s.Level = level;
    s.Morale = 50;
    s.HitPoints = {hp, hp, 0, 0};
    s.Mana = {mana, mana, 0, 0};
    s.ActionPoints = {ap, ap, 0, 0};
    s.Attack = {10, 10, 0, 0};
    s.CounterAttack = {6, 6, 0, 0};
    s.Defence = {5, 5, 0, 0};
    s.Sight = {3, 3, 0, 0};
    s.ExperienceBase = 100;
    s.ExperienceDelta = 50;
    return s;
}

GameData::TUnitPrototype& UnitFixture::AddUnitPrototype(int32_t id, const char* name) {
    units.SetLength(units.Count() + 1);
    GameData::TUnitPrototype& p = units[units.Count() - 1];
    p.ID = id;
    p.Stats = Block(1, 20, 10, 12);
    p.UnitType = 3;
    std::snprintf(p.Name, sizeof p.Name, "%s", name);
    p.IconSprite = id * 1000 + 1;
    p.PortraitSprite = id * 1000 + 2;
    // Ten IDs per set keep the 8 directions apart: for id 1, set 2, direction 3 is 1123.
    // CountingSprites tells IDs apart only below 100000, so prototype ids must stay under 100.
    for (int set = 0; set < GameData::ussCount; ++set)
        for (int d = 0; d < 8; ++d) p.Sprites[set][d] = id * 1000 + 100 + set * 10 + d;
    return p;
}

GameData::TUnitPrototype& UnitFixture::UnitPrototype(int32_t id) {
    for (auto& p : units)
        if (p.ID == id) return p;
    // A missing id fails the test, yet the caller still gets a valid reference, since SetUp's
    // prototype 1 fills entry 0.
    ADD_FAILURE() << "no prototype " << id;
    return units[0];
}

GameData::TSpellPrototype& UnitFixture::AddSpell(int16_t id, int16_t level, int16_t type) {
    spells.SetLength(spells.Count() + 1);
    GameData::TSpellPrototype& s = spells[spells.Count() - 1];
    s.ID = id;
    s.Level = level;
    s.Type = type;
    s.ManaCost = 5;
    s.ActionPointCost = 3;
    return s;
}

GameData::TSkillPrototype& UnitFixture::AddSkill(int16_t id, int16_t minimumLevel) {
    skills.SetLength(skills.Count() + 1);
    GameData::TSkillPrototype& s = skills[skills.Count() - 1];
    s.ID = id;
    s.MinimumLevel = minimumLevel;
    return s;
}

GameData::TUnit* UnitFixture::NewUnit(int32_t prototypeID) {
    auto* u = new GameData::TUnit;
    owned_.push_back(u);
    u->InitFromPrototype(UnitPrototype(prototypeID));
    return u;
}

// Advances a copy of the first state until it equals the second. Distances of 0 to 199 are found;
// anything further gives -1.
int StepsBetween(Base::TRandomState from, const Base::TRandomState& to) {
    for (int n = 0; n < 200; ++n) {
        if (from == to) return n;
        Base::NextRandom(from);
    }
    return -1;
}

}  // namespace UnitTest
