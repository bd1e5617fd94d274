// The sample data's combat spells and unit kinds as the fight reads them: every spell can take
// effect on a fitting target, and a kill by a spell is worth experience.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "combat/fight_state.h"
#include "definitions/prototypes.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "support/fight_world.h"

namespace FightTest {
namespace {

using namespace GameData;

Platform::MemoryStream SampleTable(const std::string& name) {
    std::ifstream in(std::string(THORNVALE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cp = Platform::Utf8ToCp1250(text);
    return Platform::MemoryStream(std::vector<uint8_t>(cp.begin(), cp.end()));
}

class SampleSpells : public FightWorld {};

TEST_F(SampleSpells, EveryCombatSpellCanTakeEffectOnAFittingTarget) {
    Platform::MemoryStream table = SampleTable("spells.txt");
    Data::TDynamicArray<TSpellPrototype> sample;
    ReadSpellPrototypes(table, sample, [](int32_t) { return TAudioStreamPtr{}; }, nullptr);
    int combat = 0;
    for (const TSpellPrototype& s : sample) {
        if (s.Category != scCombat) continue;
        ++combat;
        SCOPED_TRACE(s.ID);
        spells.Clear();
        spells.Add(s);
        // A seasoned caster against a fresh unit of the kind the spell is meant for.
        bool forUndead = s.ID == 74 || s.ID == 118;
        TUnit* caster = NewUnit({.level = 8, .mana = 100, .ap = 40, .attack = 20, .morale = 80});
        TUnit* target = NewUnit({}, forUndead ? kUndead : kBeast);
        bool onFriend = !(s.Targets & stgEnemies);
        fight.Reset();
        if (onFriend)
            fight.SetGroups(NewGroup(kHuman, {caster, target}), NewGroup(kEnemy, {NewUnit()}));
        else
            fight.SetGroups(NewGroup(kHuman, {caster}), NewGroup(kEnemy, {target}));
        Teach(caster, s.ID);
        int targetSlot = fight.IndexOfUnit(target);
        if (!(s.Targets & (stgEnemies | stgFriends))) targetSlot = fight.IndexOfUnit(caster);
        ASSERT_TRUE(fight.IsValidSpellTarget(0, s.ID, targetSlot));
        fight.SetSpellOrder(0, targetSlot, s.ID);
        EXPECT_TRUE(fight.ResistTest(0, nullptr, true));
    }
    EXPECT_GE(combat, 10);
}

TEST_F(SampleSpells, UnitKindsCarryKillExperience) {
    Platform::MemoryStream table = SampleTable("units.txt");
    Data::TDynamicArray<TUnitPrototype> sample;
    ReadUnitPrototypes(table, sample, [](int32_t) { return TAudioStreamPtr{}; });
    ASSERT_GT(sample.Count(), 0);
    for (const TUnitPrototype& p : sample) EXPECT_GT(p.Stats.Reserved1, 0) << p.ID;
}

}  // namespace
}  // namespace FightTest
