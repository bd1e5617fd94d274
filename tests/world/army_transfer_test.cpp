/*
 * Checks how an army passes from one scenario to the next through TTransfer. CollectUnits takes a
 * player's living units out of the finished scenario and restores them. AddScenarioUnits then adds
 * what the next scenario offers, and LockRequiredUnits moves the units it demands to the
 * transferred list. TransferUnit and ReturnUnit carry single units between the two lists. The last
 * tests save such a record and load it again, since the flags are stored apart from the units and
 * must find them by ID.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/map_fixture.h"
#include "support/small_world.h"
#include "world/after_effect.h"
#include "world/army_transfer.h"
#include "world/city.h"

using namespace GameData;
using WorldTest::SmallWorld;

namespace {

// A unit of level 3 whose maxima (BASE + (LEVEL - 1) / EVERY x DELTA) are 40 hit points and 9
// mana.
TUnit* Veteran(SmallWorld& world, int32_t id) {
    TUnit* u = world.NewUnit();
    u->ID = id;
    // Both sets of values are filled in, so the unit is consistent without a recalculation.
    for (TUnitStats* b : {&u->BaseStats, &u->Stats}) {
        b->Level = 3;
        // The values are the current points, BASE, DELTA and EVERY. At level 3 that gives 30 + 2 /
        // 1 * 5 = 40 hit points and 5 + 2 / 1 * 2 = 9 mana, well above the current 3 and 1, so
        // healing is visible.
        b->HitPoints = {3, 30, 5, 1};
        b->Mana = {1, 5, 2, 1};
        b->Morale = 12;
    }
    return u;
}

// Compares the order as well as the contents. The count is checked first, so the loop cannot run
// past the end of the expected IDs.
bool Holds(const Data::TDataList<TUnit>& list, const std::vector<int32_t>& ids) {
    if (list.Count() != int(ids.size())) return false;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->ID != ids[size_t(i)]) return false;
    return true;
}

}  // namespace

TEST(ArmyTransfer, SurvivorsLeaveHealedAndTheFallenStay) {
    SmallWorld world(8, 8);
    TScenario& s = world.Scenario();
    TUnit* wounded = Veteran(world, 1001);
    auto* effect = new TAfterEffect();
    effect->TurnsLeft = 3;
    effect->Delta.Defence.Value = 4;
    wounded->AddEffect(effect);
    TUnit* fallen = Veteran(world, 1002);
    // The current hit points are zero in both sets, which is what marks this unit as dead for the
    // collection.
    fallen->BaseStats.HitPoints.Value = 0;
    fallen->Stats.HitPoints.Value = 0;
    TUnit* other = Veteran(world, 1003);
    TUnit* second = Veteran(world, 1004);
    world.AddGroup(1, 1, 1, {wounded, fallen});
    world.AddGroup(2, 4, 4, {other});
    // A second group of the same player, away from the first: units are collected from the whole
    // scenario and not from one group.
    world.AddGroup(1, 6, 6, {second});

    TTransfer transfer;
    transfer.CollectUnits(s, 1);
    EXPECT_TRUE(Holds(transfer.AvailableUnits, {1001, 1004})) << "the scenario's order, the dead left behind";
    // The effect still had three turns to run. It is dropped, so no change of an old battle
    // follows the unit into the next scenario.
    EXPECT_EQ(wounded->Effects.Count(), 0);
    EXPECT_EQ(wounded->Stats.HitPoints.Value, 40);
    EXPECT_EQ(wounded->Stats.Mana.Value, 9);
    EXPECT_EQ(wounded->Stats.Morale, 50);  // the default morale
    EXPECT_EQ(wounded->TransferFlags[0], 0);
    // A collected unit is taken out of the scenario's own list. The fallen unit and the other
    // player's stay in it, and the fallen one is not healed.
    EXPECT_EQ(s.Units.List().IndexOf(wounded), -1);
    EXPECT_GE(s.Units.List().IndexOf(fallen), 0);
    EXPECT_EQ(fallen->Stats.HitPoints.Value, 0);
    EXPECT_GE(s.Units.List().IndexOf(other), 0);
    transfer.AvailableUnits.List().Clear();
}

TEST(ArmyTransfer, TheCitysGarrisonGoesAndItsMercenariesStay) {
    SmallWorld world(8, 8);
    TScenario& s = world.Scenario();
    auto* city = new TCity(&s);
    city->Owner = 1;
    s.Objects.Add(city);
    TUnit* garrison = Veteran(world, 1001);
    TUnit* mercenary = Veteran(world, 1002);
    for (TUnit* u : {garrison, mercenary}) u->OwnerIndex = kNoPlayer;  // both follow the city's owner
    city->AddUnit(garrison, false, false, false);
    city->AddUnitForHire(mercenary, false, false, false);
    // The mercenary counts as player 1's by the city it is in. Asking for the owner alone would
    // therefore collect it, and the collection has to look at whether it is still for hire.
    ASSERT_EQ(mercenary->GetPlayer(), &world.Player(1));

    TTransfer transfer;
    transfer.CollectUnits(s, 1);
    EXPECT_TRUE(Holds(transfer.AvailableUnits, {1001})) << "an unhired unit is not the player's army";
    EXPECT_TRUE(city->IsUnitForHire(mercenary));
    EXPECT_GE(s.Units.List().IndexOf(mercenary), 0);
    transfer.AvailableUnits.List().Clear();
}

TEST(ArmyTransfer, TheNextScenarioOffersAndRequires) {
    SmallWorld world(8, 8);
    TScenario& next = world.Scenario();
    TTransfer transfer;
    for (int32_t id : {1001, 1004, 1007}) {
        auto* u = new TUnit();
        u->ID = id;
        transfer.AvailableUnits.Add(u);
    }
    TUnit* recruit = world.NewUnit();
    recruit->ID = 2001;
    // An offer is only a list of IDs. The unit itself waits in the reserve and is moved out of it
    // when it is offered.
    next.ReserveUnits.Add(recruit);
    next.OfferedUnitIDs.SetLength(2);
    next.OfferedUnitIDs[0] = 2001;
    next.OfferedUnitIDs[1] = 2999;  // names no unit of the reserve: skipped
    transfer.AddScenarioUnits(next);
    EXPECT_TRUE(Holds(transfer.AvailableUnits, {1001, 1004, 1007, 2001}));
    // The second flag marks a unit that the new scenario brought in. The first one, checked
    // further down, marks a unit that is locked into the transfer.
    EXPECT_EQ(recruit->TransferFlags[1], 1);
    EXPECT_EQ(next.ReserveUnits.Count(), 0);
    EXPECT_EQ(next.Units.List().IndexOf(recruit), -1);

    next.RequiredUnitIDs.SetLength(2);
    // The required IDs are given in descending order on purpose: the transferred list must come
    // out as 1001, 1007 all the same.
    next.RequiredUnitIDs[0] = 1007;
    next.RequiredUnitIDs[1] = 1001;
    transfer.LockRequiredUnits(next);
    EXPECT_TRUE(Holds(transfer.TransferredUnits, {1001, 1007}));
    EXPECT_TRUE(Holds(transfer.AvailableUnits, {1004, 2001}));
    EXPECT_EQ(transfer.TransferredUnits[0]->TransferFlags[0], 1);

    TUnit* chosen = transfer.AvailableUnits[1];
    // The chosen unit is the recruit 2001, so an offered unit can be picked like one that came
    // along. Returning it restores the available list exactly.
    transfer.TransferUnit(chosen);
    EXPECT_TRUE(Holds(transfer.TransferredUnits, {1001, 1007, 2001}));
    transfer.ReturnUnit(chosen);
    EXPECT_TRUE(Holds(transfer.AvailableUnits, {1004, 2001}));
    transfer.TransferUnit(nullptr);  // not in the list: nothing
    EXPECT_EQ(transfer.AvailableUnits.Count(), 2);
}

// The flags travel with the IDs of their units: the lists come back sorted by ID, and the
// transferred units keep theirs too.
TEST(ArmyTransfer, TheRecordKeepsEachUnitsFlags) {
    SmallWorld world(8, 8);
    TTransfer transfer;
    auto add = [&](Data::TDataList<TUnit>& list, int32_t id, uint8_t locked, uint8_t isNew) {
        auto* u = new TUnit();
        // The units here are made by hand and not by the world, so they need a prototype before
        // they can be saved.
        u->Prototype = &world.Prototype();
        u->ID = id;
        u->TransferFlags[0] = locked;
        u->TransferFlags[1] = isNew;
        list.Add(u);
    };
    add(transfer.AvailableUnits, 1009, 0, 1);  // appended out of ID order
    add(transfer.AvailableUnits, 1003, 0, 0);
    add(transfer.AvailableUnits, 1005, 0, 1);
    add(transfer.TransferredUnits, 1001, 1, 0);
    const std::vector<uint8_t> bytes = MapTest::Save(transfer);

    TTransfer loaded;
    MapTest::Load(loaded, bytes);
    EXPECT_TRUE(Holds(loaded.AvailableUnits, {1003, 1005, 1009}));
    // The saved order was 1009, 1003, 1005 with the flags 1, 0, 1. Handing them out by position
    // after the sort would give 1003 a 1 and 1005 a 0, so these lines hold only if the flags are
    // matched by ID.
    EXPECT_EQ(loaded.AvailableUnits[0]->TransferFlags[1], 0);
    EXPECT_EQ(loaded.AvailableUnits[1]->TransferFlags[1], 1);
    EXPECT_EQ(loaded.AvailableUnits[2]->TransferFlags[1], 1);
    EXPECT_EQ(loaded.TransferredUnits[0]->TransferFlags[0], 1) << "a required unit stays locked after a load";
    EXPECT_EQ(MapTest::Save(loaded), MapTest::Save(loaded));

    // The flag list must name each unit of the two lists once: a count or an ID that does not fit
    // is damage.
    const size_t flags = bytes.size() - 4 * 6;
    std::vector<uint8_t> badCount = bytes;
    // A count of 5 does not fit the four units that were read.
    badCount[flags - 4] = 5;
    std::vector<uint8_t> badID = bytes;
    // Changes one byte of the first entry's ID, so that it names none of the four units.
    badID[flags] = 0x77;
    for (const auto& bad : {badCount, badID}) {
        TTransfer t;
        Platform::MemoryStream in(bad);
        EXPECT_THROW(t.LoadFromStream(in), Data::EInvalidData);
    }
    loaded.Clear();
    EXPECT_EQ(loaded.AvailableUnits.Count() + loaded.TransferredUnits.Count(), 0);
}

// The flags find their unit by ID, so a record in which one ID stands for two units, or names one
// unit twice, would lose a unit's flags on the next save: it is damage.
TEST(ArmyTransfer, ARecordNamingAUnitIDTwiceIsRefused) {
    SmallWorld world(8, 8);
    auto unit = [&](int32_t id, uint8_t locked) {
        auto* u = new TUnit();
        u->Prototype = &world.Prototype();
        u->ID = id;
        u->TransferFlags[0] = locked;
        return u;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> available, transferred;
        bool sameIDInFlags;
    };
    const Case cases[] = {
        {"two available units of one ID", {1003, 1003}, {}, false},
        {"an available and a transferred unit of one ID", {1003}, {1003}, false},
        {"the flag list names one unit twice", {1003, 1005}, {}, true},
    };
    for (const Case& c : cases) {
        TTransfer transfer;
        for (int32_t id : c.available) transfer.AvailableUnits.Add(unit(id, 0));
        for (int32_t id : c.transferred) transfer.TransferredUnits.Add(unit(id, 1));
        // Saving does not object to a doubled ID. The record is refused when it is read back.
        std::vector<uint8_t> bytes = MapTest::Save(transfer);
        // With two units the last 12 bytes are the two entries. The count stays right and both IDs
        // are known, so only the repetition can be noticed: 1005 would be left without flags.
        if (c.sameIDInFlags) std::copy_n(bytes.end() - 12, 4, bytes.end() - 6);  // second record's ID := first's
        TTransfer t;
        Platform::MemoryStream in(bytes);
        EXPECT_THROW(t.LoadFromStream(in), Data::EInvalidData) << c.what;
    }
}
