// Conversation commands on unit statistics, after-effects, spells and skills.
#include <gtest/gtest.h>

#include "support/script_fixture.h"
#include "world/group.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;

// Three units cover the cases: 301 on the map for player 1, 302 on the map for player 2, and 303
// in the reserve, found by no player mask.
class UnitCommands : public ScriptFixture {
protected:
    TUnit* unit = nullptr;
    TUnit* other = nullptr;
    TUnit* offMap = nullptr;

    void SetUp() override {
        ScriptFixture::SetUp();
        unit = NewUnit(301, 1);
        // Base and delta give unit 301 an experience curve, which the level tests compare against
        // through GetExperienceForLevel.
        unit->BaseStats.ExperienceBase = 10;
        unit->BaseStats.ExperienceDelta = 5;
        // The effective block is computed from the base block, so changes made directly to
        // BaseStats need this call before Stats shows them.
        unit->RecalcStats(true);
        NewGroup(1, 3, 3, {unit});
        other = NewUnit(302, 2, 50, CityTest::kCreature);
        NewGroup(2, 6, 6, {other});
        offMap = NewUnit(303, 0);
        scenario->ReserveUnits.Add(offMap);
    }
};

TEST_F(UnitCommands, PropertiesAreReadAndWrittenOnTheBaseBlock) {
    struct Case {
        const char* page;
        int32_t local0;
    };
    // The cases run in order on the same unit and build on each other: attack goes from 8 to 12,
    // then to 10. Values are kept in 16 bits, so 65537 is stored as 1 and adding 65536 to 10
    // leaves 10. The parameter 0-2 is an expression worth -2.
    const Case cases[] = {
        {"<GETPROPERTY(301,ATTACK)>", 8},
        {"<GETPROPERTY(301,attack)>", 8},
        {"<SETPROPERTY(301,ATTACK,12)><GETPROPERTY(301,ATTACK)>", 12},
        {"<CHANGEPROPERTY(301,ATTACK,0-2)><GETPROPERTY(301,ATTACK)>", 10},
        {"<SETPROPERTY(301,MORALE,65537)><GETPROPERTY(301,MORALE)>", 1},
        {"<CHANGEPROPERTY(301,ATTACK,65536)><GETPROPERTY(301,ATTACK)>", 10},
        {"<SETPROPERTY(301,DEFENCEBASE,-3)><GETPROPERTY(301,DEFENCEBASE)>", -3},
        {"<GETPROPERTY(301,HITPOINTSMAX)>", 10},
        {"<SETPROPERTY(301,HITPOINTS,500)><GETPROPERTY(301,HITPOINTS)>", 10},  // clamped to the maximum
    };
    for (const Case& c : cases) {
        Page(c.page);
        EXPECT_EQ(talk->Locals[0], c.local0) << c.page;
    }
    EXPECT_EQ(unit->Stats.Attack.Value, 10) << "the effective block follows";
    // The computed maximum of a levelled statistic.
    unit->BaseStats.Level = 7;
    // No RecalcStats follows, so the maximum must come from the base block itself. The result of
    // 29 is 20 plus 9, which fits 3 points for every 2 levels gained: level 7 is 6 above the
    // first, and 6 / 2 * 3 = 9.
    unit->BaseStats.HitPoints = {20, 20, 3, 2};
    Page("<GETPROPERTY(301,HITPOINTSMAX)>");
    EXPECT_EQ(talk->Locals[0], 29);
}

TEST_F(UnitCommands, LevelsOnlyRiseThroughTheExperienceOfTheLevel) {
    // Setting the level the unit already has, adding 0 and adding -2 all leave it at level 1, and
    // none of them marks it as levelled up.
    Page("<SETPROPERTY(301,LEVEL,1)><CHANGEPROPERTY(301,LEVEL,0)><CHANGEPROPERTY(301,LEVEL,0-2)>");
    EXPECT_EQ(unit->BaseStats.Level, 1);
    EXPECT_EQ(unit->LevelledUp, 0);
    Page("<SETPROPERTY(301,LEVEL,5)>");
    EXPECT_EQ(unit->BaseStats.Level, 5);
    // A raise also moves the experience to what the new level requires, so the two fields stay in
    // step.
    EXPECT_EQ(unit->BaseStats.Experiences, unit->BaseStats.GetExperienceForLevel(5));
    EXPECT_EQ(unit->LevelledUp, 1);
    Page("<CHANGEPROPERTY(301,LEVEL,2)>");
    EXPECT_EQ(unit->BaseStats.Level, 7);
    Page("<SETPROPERTY(301,LEVEL,25)>");
    EXPECT_EQ(unit->BaseStats.Level, 20) << "the highest level";
    // The template has no level-up: only its experience changes, from its own experience curve.
    Page("<CLEARAFTEREFFECT><SETPROPERTY(0,LEVEL,5)>");
    EXPECT_EQ(talk->AfterEffectTemplate.Delta.Level, 0);
    EXPECT_EQ(talk->AfterEffectTemplate.Delta.Experiences, 0);
}

// A raise far past the top level takes the unit to the top level: the level is aimed at in 64
// bits, and an experience past 16 bits is stored as the most the field holds.
TEST_F(UnitCommands, AHugeLevelRaiseReachesTheTopLevel) {
    // From level 3, adding 2147483647 would overflow a 32-bit sum, and 40000 is too large for 16
    // bits. In the page for all units, mask 2 is bit 1, so player 1's unit 301 is the one raised.
    for (const char* page : {"<CHANGEPROPERTY(301,LEVEL,2147483647)>", "<SETPROPERTY(301,LEVEL,2147483647)>",
                             "<CHANGEPROPERTYTOALL(2,-1,LEVEL,2147483647)>", "<CHANGEPROPERTY(301,LEVEL,40000)>"}) {
        // Each page starts again from level 3 with matching experience. Otherwise the first page
        // would leave the unit at level 20 and the later ones would have nothing to raise.
        unit->BaseStats.Level = 3;
        unit->BaseStats.SetExperienceForLevel();
        unit->LevelledUp = 0;
        Page(page);
        EXPECT_EQ(unit->BaseStats.Level, 20) << page;
        EXPECT_EQ(unit->BaseStats.Experiences, INT16_MAX) << page;
        EXPECT_EQ(unit->LevelledUp, 1) << page;
    }
}

TEST_F(UnitCommands, PropertyFaultsNameTheUnitOrTheProperty) {
    struct Case {
        const char* page;
        const char* message;
    };
    // The first case has both an unknown unit and an unknown property, and the unit is reported.
    // HITPOINTSMAX can be read but not set, because it is computed.
    const Case cases[] = {
        {"<GETPROPERTY(999,NOSUCH)>", "Unit not found: 999."},
        {"<GETPROPERTY(301,NOSUCH)>", "Unknown property: NOSUCH."},
        {"<SETPROPERTY(301,HITPOINTSMAX,10)>", "Unknown property: HITPOINTSMAX."},
        {"<CHANGEPROPERTY(301,ATTACK)>", "Parameter expected!"},
        {"<SETPROPERTYTOALL(-1,-1,NOSUCH,1)>", "Unknown property: NOSUCH."},
    };
    for (const Case& c : cases) {
        // Cuts off the angle brackets, since the error quotes the bare command:
        // <GETPROPERTY(301,NOSUCH)> becomes GETPROPERTY(301,NOSUCH). This works only for a page of
        // exactly one command.
        std::string command(c.page + 1, std::strlen(c.page) - 2);
        EXPECT_EQ(ErrorOf(c.page), Framed(c.message, command)) << c.page;
    }
    EXPECT_EQ(ErrorOf("<CHANGEPROPERTYTOALL(0,-1,NOSUCH,1)>"), "(no error)") << "no unit selected, nothing looked up";
}

TEST_F(UnitCommands, SetsOfUnitsAreChosenByPlayerAndType) {
    // Both masks are -1, which has every bit set, so neither player nor type excludes a unit on
    // the map.
    Page("<SETPROPERTYTOALL(-1,-1,MORALE,40)>");
    EXPECT_EQ(unit->BaseStats.Morale, 40);
    EXPECT_EQ(other->BaseStats.Morale, 40);
    EXPECT_EQ(offMap->BaseStats.Morale, 50) << "units off the map have no player";
    Page("<SETPROPERTYTOALL(4,-1,MORALE,30)>");
    EXPECT_EQ(unit->BaseStats.Morale, 40);
    EXPECT_EQ(other->BaseStats.Morale, 30) << "bit 2: player 2";
    unit->UnitType = 1;
    other->UnitType = 4;
    // Type 1 lies within mask 1, so unit 301 goes from 40 to 45. Type 4 has a bit outside the
    // mask, so unit 302 keeps its 30.
    Page("<CHANGEPROPERTYTOALL(-1,1,MORALE,5)>");
    EXPECT_EQ(unit->BaseStats.Morale, 45);
    EXPECT_EQ(other->BaseStats.Morale, 30) << "every type bit must be in the mask";
    Page("<CHANGEPROPERTYTOALL(0,-1,MORALE,5)>");
    EXPECT_EQ(unit->BaseStats.Morale, 45) << "no player selected";
}

TEST_F(UnitCommands, TheTemplateIsAttachedAsCopies) {
    // Unit ID 0 addresses the conversation's template instead of a unit. The attached copy lasts 2
    // turns under ID 77 and raises only the effective attack, 8 + 3 = 11, while the base stays at
    // 8.
    Page("<CLEARAFTEREFFECT><SETPROPERTY(0,ATTACK,3)><GETPROPERTY(0,ATTACK)><ADDAFTEREFFECT(301,2,77)>");
    EXPECT_EQ(talk->Locals[0], 3);
    EXPECT_EQ(unit->Stats.Attack.Value, 11);
    EXPECT_EQ(unit->BaseStats.Attack.Value, 8);
    ASSERT_EQ(unit->Effects.Count(), 1);
    EXPECT_EQ(unit->Effects[0]->TurnsLeft, 2);
    EXPECT_EQ(unit->Effects[0]->EffectID, 77);
    Page("<ADDAFTEREFFECT(301,2,77)>");
    EXPECT_EQ(unit->Stats.Attack.Value, 11) << "only the newest of a spell's ID counts";
    // The unit now carries four effects. ID 77 counts once and both of ID 200 count, so the attack
    // is 8 + 3 + 3 + 3 = 17.
    Page("<ADDAFTEREFFECT(301,2,200)><ADDAFTEREFFECT(301,2,200)>");
    EXPECT_EQ(unit->Stats.Attack.Value, 17) << "other IDs all count";
    // Removes both effects of ID 200 from player 1's units. The two of ID 77 remain, and since one
    // of them counts, the attack is back at 11.
    Page("<DELETEALLAFTEREFFECTSOFTYPE(2,-1,200)>");
    EXPECT_EQ(unit->Effects.Count(), 2);
    EXPECT_EQ(unit->Stats.Attack.Value, 11);
    // Mask 6 is bits 1 and 2, so players 1 and 2 each get a copy of the same template.
    Page("<ADDAFTEREFFECTTOALL(6,-1,4,201)>");
    EXPECT_EQ(other->Stats.Attack.Value, 11);
    EXPECT_EQ(unit->Effects.Count(), 3);
    Page("<CLEARAFTEREFFECT><GETPROPERTY(0,ATTACK)>");
    EXPECT_EQ(talk->Locals[0], 0);
}

TEST_F(UnitCommands, AListOfUnitsIsCheckedBeforeAnythingIsAttached) {
    // A 0 in the list stands for no unit, so only 301 receives the effect.
    Page("<ADDAFTEREFFECTS(3,10,301,0)>");
    EXPECT_EQ(unit->Effects.Count(), 1);
    // A unit after a 0 is a fault. Unit 302 comes before it and would be valid, yet it gets
    // nothing, because the whole list is checked first.
    EXPECT_EQ(ErrorOf("<ADDAFTEREFFECTS(3,10,302,0,301)>"),
              Framed("Parameter(s) 301 NOT expected!", "ADDAFTEREFFECTS(3,10,302,0,301)"));
    EXPECT_EQ(other->Effects.Count(), 0);
    EXPECT_EQ(ErrorOf("<ADDAFTEREFFECTS(3,10)>"),
              Framed("Command should have at least 1 parameters!", "ADDAFTEREFFECTS(3,10)"));
    EXPECT_EQ(Page("<ADDAFTEREFFECTS(3,10,4242)>"), "") << "unknown units are skipped";
    // Unlike the list form, the command for a single unit faults on an unknown ID.
    EXPECT_EQ(ErrorOf("<ADDAFTEREFFECT(4242,1,1)>"), Framed("Unit not found: 4242.", "ADDAFTEREFFECT(4242,1,1)"));
}

TEST_F(UnitCommands, SpellsAndSkillsAreBitsOfTheMasks) {
    // Spells are numbered from 1, so spell 1 is bit 0 and spell 64 is bit 63. Learning sets the
    // bit in both masks.
    Page("<LEARNSPELL(301,1)><LEARNSPELL(301,64)>");
    EXPECT_EQ(unit->BaseStats.KnownSpells, 0x8000000000000001ull);
    EXPECT_EQ(unit->BaseStats.LearnableSpells, 0x8000000000000001ull);
    // Both queries answer in LOCAL0, so the first answer is saved to LOCAL1 before the second
    // overwrites it. Allowing a spell makes it learnable but not known, hence 0 and then 1.
    Page("<ALLOWSPELL(301,5)><KNOWSSPELL(301,5)><SET(LOCAL1,LOCAL0)><HASALLOWEDSPELL(301,5)>");
    EXPECT_EQ(talk->Locals[1], 0);
    EXPECT_EQ(talk->Locals[0], 1);
    Page("<ALLOWSKILL(301,7)><KNOWSSKILL(301,7)><SET(LOCAL1,LOCAL0)><HASALLOWEDSKILL(301,7)>");
    EXPECT_EQ(talk->Locals[1], 0);
    EXPECT_EQ(talk->Locals[0], 1);
    Page("<LEARNSKILL(301,8)><KNOWSSKILL(301,8)>");
    EXPECT_EQ(talk->Locals[0], 1);
    // The tests read the effective block: a skill that only an after-effect grants counts.
    Page("<CLEARAFTEREFFECT>");
    // The skill is written straight into the template's delta, so the base block of the unit never
    // holds it.
    talk->AfterEffectTemplate.Delta.Skills = SetBit(9);
    Page("<ADDAFTEREFFECT(301,3,5009)><KNOWSSKILL(301,9)>");
    EXPECT_EQ(talk->Locals[0], 1);
    EXPECT_FALSE(InSet(unit->BaseStats.Skills, 9));
    // Valid indexes run from 1 to 64, one for each bit of the mask; 65 and 0 are the nearest
    // values outside.
    EXPECT_EQ(ErrorOf("<LEARNSPELL(301,65)>"), Framed("Bad spell index: 65.", "LEARNSPELL(301,65)"));
    EXPECT_EQ(ErrorOf("<ALLOWSKILL(301,0)>"), Framed("Bad skill index: 0.", "ALLOWSKILL(301,0)"));
    EXPECT_EQ(ErrorOf("<KNOWSSPELL(0,65)>"), Framed("Unit not found: 0.", "KNOWSSPELL(0,65)")) << "the unit first";
}

}  // namespace
