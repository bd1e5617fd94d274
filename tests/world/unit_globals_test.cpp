/*
 * Checks that the unit rules take constants and prototypes from Data2::GlobalData when no
 * definitions are installed through SetUnitDefinitions. The test fills a global data object by
 * hand, looks entries up by ID, passes a unit through a stream and finally withdraws the data.
 */
#include "world/unit_globals.h"

#include <gtest/gtest.h>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "world/unit.h"

// Without tables of their own, the unit rules read the global data.
TEST(UnitDefinitions, ComeFromTheGlobalData) {
    Data2::TGlobalData global{Data2::TGlobalData::EmptyTag{}};
    global.Rules.Values[Data2::rcDefaultMorale] = 42;
    global.UnitPrototypes.SetLength(1);
    global.UnitPrototypes[0].ID = 9;  // sprite IDs 0: no sprite list needed
    global.SpellPrototypes.SetLength(1);
    global.SpellPrototypes[0].ID = 3;
    global.SpellPrototypes[0].Level = 2;
    Data2::GlobalData = &global;

    EXPECT_EQ(GameData::RuleConstant(Data2::rcDefaultMorale), 42);
    EXPECT_EQ(GameData::FindUnitPrototype(9), &global.UnitPrototypes[0]);
    EXPECT_EQ(GameData::FindUnitPrototype(8), nullptr);
    EXPECT_EQ(GameData::FindSpellPrototype(3), &global.SpellPrototypes[0]);
    EXPECT_EQ(GameData::FindSkillPrototype(3), nullptr);

    GameData::TUnit unit;
    unit.InitFromPrototype(global.UnitPrototypes[0]);
    EXPECT_EQ(unit.Stats.Morale, 42);
    Platform::MemoryStream s;
    unit.SaveToStream(s);
    s.SetPosition(0);
    GameData::TUnit back;
    back.LoadFromStream(s);
    // The loaded unit is bound to the same table entry, not to a copy.
    EXPECT_EQ(back.Prototype, &global.UnitPrototypes[0]);

    // With no data at all, constants read as 0 and lookups give null. The reset also keeps the
    // pointer from outliving the local object.
    Data2::GlobalData = nullptr;
    EXPECT_EQ(GameData::RuleConstant(Data2::rcDefaultMorale), 0);
    EXPECT_EQ(GameData::FindUnitPrototype(9), nullptr);
}
