// A scenario with something in every part of its file, over a scenario archive of its own (a
// temporary folder holding the object sprite list, the doodle prototypes, the player sprite
// list and the background), with unit definitions installed for the units it holds.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/temp_folder.h"
#include "definitions/archive_set.h"
#include "definitions/rule_constants.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "support/map_fixture.h"
#include "world/background.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/doodle.h"
#include "world/group.h"
#include "world/location.h"
#include "world/scenario.h"
#include "world/scenario_file.h"
#include "world/unit_globals.h"

namespace ScenarioTest {

class ScenarioFixture : public ::testing::Test {
protected:
    ScenarioFixture();
    ~ScenarioFixture() override;

    // A 12 x 8 map that uses every member of the archive and every record kind the world reads.
    std::unique_ptr<GameData::TScenario> MakeScenario();
    GameData::TUnit* NewUnit(GameData::TScenario& s, int32_t id);

    static std::vector<uint8_t> Save(const GameData::TScenario& s) { return MapTest::Save(s); }
    // Loads into a fresh scenario; the stream must be read to its end.
    std::unique_ptr<GameData::TScenario> Load(const std::vector<uint8_t>& bytes);

    TestSupport::TempFolder folder;
    std::unique_ptr<Data::TArchive> archive;
    Data2::TRuleConstants rules{};
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    GameData::TUnitDefinitions definitions;
};

}  // namespace ScenarioTest
