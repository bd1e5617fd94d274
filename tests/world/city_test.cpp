// Cities: the defender rows, changes of owner in every mode, groups entering and leaving, moves
// between the city's lists as player actions ask for them, the new turn and the record.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/ai_handler.h"
#include "common/error_message.h"
#include "world/support/city_fixture.h"

using namespace GameData;
using CityTest::CityFixture;

namespace {

// Drives one city from the shared fixture, whose owner is player 1, through its public calls and
// then reads back where the units ended up. State names the list holding a unit and the owner
// index it carries, and KnownBy asks whether a player's AI has the unit on its books. Tests that
// need several starting positions rebuild the scenario and the fixture inside their loops, because
// changing owner or entering a city alters units, groups and selection for good. The city's lists
// hold pointers to units that the scenario looks up by ID, so a unit's slot and its Owner pointer
// are separate facts and are checked separately.
class Cities : public CityFixture {
protected:
    // Where a unit is now and whom it follows: "I", "D" or "H" (inside, defender, for hire) and
    // the owner index; "gone" when it left the scenario.
    std::string State(int32_t id) {
        // The lookup goes by ID because a change of owner may remove the unit from the scenario,
        // after which a pointer kept by the test could not be relied on.
        TUnit* u = scenario->Units.FindByID(id);
        if (!u) return "gone";
        // Membership of the three lists is tested before the Owner pointer. "G" means the standing
        // group holds the unit, and "?" that none of these places does.
        std::string where = city->IsUnitInside(u)     ? "I"
                            : city->IsDefender(u)     ? "D"
                            : city->IsUnitForHire(u)  ? "H"
                            : u->Owner == city->StandingGroup.get() ? "G"
                                                                    : "?";
        // Index 255 is kNoPlayer: the unit has no player of its own and goes with whoever owns the
        // city. "I1" and "I255" therefore differ even while player 1 owns the city.
        return where + std::to_string(u->OwnerIndex);
    }
    // A unit that left the scenario also gives false, so a false result proves a transfer only
    // together with a check that the unit still exists.
    bool KnownBy(int player, int32_t id) {
        TUnit* u = scenario->Units.FindByID(id);
        return u && AIHandler::HandlerOf(P(player)).FindAIUnit(u);
    }
};

}  // namespace

TEST_F(Cities, DefenderRowsStayPackedAndAdmitByTheirRules) {
    city->SetDefenderRowCount(2);
    TUnit* a = Defender(0, 2001, kNoPlayer);
    TUnit* b = Defender(0, 2002, kNoPlayer);
    TUnit* c = Defender(0, 2003, kNoPlayer, 50, CityTest::kHeroKind);
    ASSERT_EQ(city->DefenderSlots[2], c);
    // Removing closes the gap: b moves from slot 1 to 0 and c from slot 2 to 1. ClearDefenderSlot,
    // used in the record test, leaves the gap open instead.
    city->RemoveDefenderAt(0, false, false);
    EXPECT_EQ(city->DefenderSlots[0], b);
    EXPECT_EQ(city->DefenderSlots[1], c);
    EXPECT_EQ(city->DefenderSlots[2], nullptr);
    EXPECT_EQ(a->Owner, nullptr);
    EXPECT_EQ(city->GetDefenderRow(c), 0);
    EXPECT_EQ(city->GetDefenderRow(a), -1);

    TUnit* hero = NewUnit(2010, kNoPlayer, 50, CityTest::kHeroKind);
    TUnit* timid = NewUnit(2011, kNoPlayer, 29);
    TUnit* timidHero = NewUnit(2012, kNoPlayer, 29, CityTest::kHeroKind);
    Defender(0, 2004, kNoPlayer);  // row 0 full again
    // Code 0 admits the unit, 1 means no room or no such row, 2 a hero already in the row, and 3
    // too little morale, which 29 is and 50 is not. In the full row 0 timidHero breaks all three
    // rules and still gets 1, so room is checked first.
    struct Case {
        int row;
        TUnit* unit;
        int32_t code;
    } cases[] = {
        {0, timidHero, 1},  // a full row is told first
        {1, hero, 0},       {1, timid, 3},   {1, timidHero, 3},
        {2, hero, 1},       {-1, hero, 1},  // rows the city does not have
    };
    for (const Case& k : cases) EXPECT_EQ(city->CanAddDefender(k.row, k.unit), k.code) << k.row << " " << k.unit->ID;
    // Row 1 was empty, so the hero passed above. Once another hero stands there, the same unit is
    // refused with 2 although two slots are still free.
    city->AddDefender(1, NewUnit(2013, kNoPlayer, 50, CityTest::kHeroKind), false, false, false);
    EXPECT_EQ(city->CanAddDefender(1, hero), 2);
    EXPECT_EQ(city->GetRowUnitCount(1), 1);
}

TEST_F(Cities, OwnerChangesInEveryMode) {
    // Old owner 1, new owner 2; 3 is the new owner's friend, 4 its enemy.
    struct Mode {
        // In the tables 2001 to 2006 start inside, 2011 to 2013 in row 0 and 2021 and 2022 for
        // hire. Units 2002 and 2013 are heroes, which is why a capture loses them while mode 0
        // keeps them.
        int32_t mode;
        std::map<int32_t, std::string> expected;
    } modes[] = {
        {kCityOwnerCapture,
         {{2001, "I255"}, {2002, "gone"}, {2003, "I255"}, {2004, "I3"}, {2005, "gone"}, {2006, "I255"},
          {2011, "D255"}, {2012, "D255"}, {2013, "gone"}, {2021, "H255"}, {2022, "gone"}}},
        {kCityOwnerGiveArmy,
         {{2001, "I255"}, {2002, "I255"}, {2003, "I255"}, {2004, "I255"}, {2005, "I255"}, {2006, "I255"},
          {2011, "D255"}, {2012, "D255"}, {2013, "D255"}, {2021, "H255"}, {2022, "H255"}}},
        {kCityOwnerKeepSides,
         {{2001, "I1"}, {2002, "I1"}, {2003, "I1"}, {2004, "I3"}, {2005, "gone"}, {2006, "I255"},
          {2011, "I1"}, {2012, "D255"}, {2013, "I1"}, {2021, "H1"}, {2022, "gone"}}},
        {0,  // a script's own mode: like a capture, but heroes stay
         {{2001, "I255"}, {2002, "I255"}, {2003, "I255"}, {2004, "I3"}, {2005, "gone"}, {2006, "I255"},
          {2011, "D255"}, {2012, "D255"}, {2013, "D255"}, {2021, "H255"}, {2022, "gone"}}},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        // Each mode needs untouched units and relations, so the old fixture is taken down before
        // its scenario is replaced, and SetUp then builds a new city in the new one.
        TearDown();
        scenario = MapTest::MakeScenario(16, 16);
        SetUp();
        // The new owner's relations decide who may stay: friend 3 keeps unit 2004 inside under its
        // own index, while enemy 4 loses unit 2005, except when the whole army is given away.
        P(2).Relations[3] = kRelationFriend;
        P(2).Relations[4] = kRelationEnemy;
        // Registers the unit with one player's AI, so that the checks after SetOwner can see
        // whether it was handed over.
        auto known = [&](TUnit* u, int player) {
            P(player).AI->AddUnit(u);
            return u;
        };
        known(Inside(2001, kNoPlayer), 1);
        known(Inside(2002, kNoPlayer, CityTest::kHeroKind), 1);
        known(Inside(2003, 1), 1);
        known(Inside(2004, 3), 3);
        known(Inside(2005, 4), 4);
        known(Inside(2006, 2), 2);
        known(Defender(0, 2011, kNoPlayer), 1);
        known(Defender(0, 2012, 2), 2);
        known(Defender(0, 2013, 1, 50, CityTest::kHeroKind), 1);
        known(ForHire(2021), 1);
        known(ForHire(2022, 4), 4);

        city->SetOwner(2, m.mode);
        EXPECT_EQ(city->Owner, 2);
        for (const auto& [id, state] : m.expected) EXPECT_EQ(State(id), state) << id;

        // The units that changed sides went from the AI that had them to the new owner's.
        if (m.mode != kCityOwnerKeepSides) {
            EXPECT_TRUE(KnownBy(2, 2001));
            EXPECT_FALSE(KnownBy(1, 2001));
            EXPECT_TRUE(KnownBy(2, 2021));
            EXPECT_FALSE(KnownBy(1, 2011));
            // Unit 2004 stays player 3's in a capture and in mode 0, so its AI keeps it. Only
            // giving the army away takes it from player 3.
            EXPECT_TRUE(KnownBy(3, 2004) == (m.mode != kCityOwnerGiveArmy));
        }
        if (m.mode == kCityOwnerGiveArmy) {
            // A third party's unit for hire is dropped by its own player's AI.
            EXPECT_FALSE(KnownBy(4, 2022));
            EXPECT_TRUE(KnownBy(2, 2022));
        }
        if (m.mode == kCityOwnerKeepSides) {
            EXPECT_EQ(city->DefenderSlots[0]->ID, 2012);  // the row closed up
            EXPECT_TRUE(KnownBy(1, 2001)) << "nobody changed sides";
        }
    }
}

TEST_F(Cities, SettingTheSameOwnerChangesNothing) {
    Inside(2001, kNoPlayer);
    P(1).Relations[2] = kRelationEnemy;
    Inside(2002, 2);
    // With a new owner this mode expels an enemy's unit, as it does 2005 in the test above. Unit
    // 2002 staying inside shows that naming the present owner skips the whole sorting of units.
    city->SetOwner(1, kCityOwnerCapture);
    EXPECT_EQ(State(2001), "I255");
    EXPECT_EQ(State(2002), "I2") << "not even hostile units are expelled";
}

TEST_F(Cities, OnlyAnEnemyCapturesByWalkingIn) {
    struct Case {
        uint8_t owner;
        uint8_t relation;
        bool captures;
    } cases[] = {{1, kRelationNeutral, false}, {1, kRelationFriend, false}, {1, kRelationEnemy, true},
                 {kNoPlayer, kRelationEnemy, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.relation));
        TearDown();
        scenario = MapTest::MakeScenario(16, 16);
        SetUp();
        // Written directly, since SetOwner would run the transfer that this test means to see only
        // as a result of walking in.
        city->Owner = c.owner;
        // This is the entering player's view of player 1. In the last case it is hostile but the
        // city has no owner, so there is nobody to capture it from.
        P(3).Relations[1] = c.relation;
        scenario->CurrentPlayerIndex = 3;
        TUnit* a = NewUnit(2001, kNoPlayer);
        TUnit* b = NewUnit(2002, kNoPlayer, 50, CityTest::kHeroKind);
        TGroup* g = NewGroup(3, 5, 6, {a, b});
        int objects = scenario->Objects.Count();

        // Entering moves the units into the standing group, which takes the visitor's player index
        // even when the city keeps its owner. The hero b goes ahead of a, though the group listed
        // a first.
        city->GroupEnters(g);
        EXPECT_EQ(city->Owner, c.captures ? 3 : c.owner);
        EXPECT_TRUE(scenario->CityScreenOpen);
        EXPECT_EQ(scenario->Objects.Count(), objects - 1) << "the emptied group is gone";
        EXPECT_EQ(city->StandingGroup->PlayerIndex, 3);
        EXPECT_EQ(city->StandingGroup->Units[0], b) << "heroes first";
        EXPECT_EQ(city->StandingGroup->Units[1], a);
        EXPECT_EQ(a->OwnerIndex, 3);
        EXPECT_EQ(a->Owner, city->StandingGroup.get());
        EXPECT_EQ(a->Stats.ActionPoints.Value, 12 - 6) << "the entry cost";
        EXPECT_EQ(P(3).SelectedObject, city->StandingGroup.get());

        city->GroupLeaves();
        EXPECT_FALSE(scenario->CityScreenOpen);
        EXPECT_EQ(P(3).SelectedObject, city);
        // With the city itself selected, the active group is still the standing group, so the
        // units remain gathered until the city is deselected.
        EXPECT_EQ(P(3).GetActiveGroup(), city->StandingGroup.get());
        // Deselecting the city puts the gathered units back inside.
        P(3).SelectObject(nullptr);
        EXPECT_EQ(city->StandingGroup->Units[0], nullptr);
        EXPECT_TRUE(city->IsUnitInside(a));
        EXPECT_EQ(a->Owner, city);
    }
}

TEST_F(Cities, MovesAreMadeOnlyAsTheCityScreenWouldAllowThem) {
    city->SetDefenderRowCount(2);
    city->StandingGroup->PlayerIndex = 1;
    TUnit* mine = Inside(2001, 1);
    TUnit* follower = Inside(2002, kNoPlayer);
    TUnit* foreign = Inside(2003, 2);
    TUnit* timid = Inside(2004, kNoPlayer);
    // Morale is changed in the base stats, and RecalcStats carries it into the derived ones.
    timid->BaseStats.Morale = 10;
    timid->RecalcStats(true);
    TUnit* hire = ForHire(2005);
    Defender(0, 2011, kNoPlayer);
    Defender(0, 2012, kNoPlayer);
    Defender(0, 2013, kNoPlayer);

    // List numbers are 0 for the standing group, 1 for the defenders, 2 for the units inside and 3
    // for those for hire. Row matters only when the target is the defenders.
    struct Case {
        const char* what;
        int32_t source, id, target, row;
        bool allowed;
    } refused[] = {
        {"no such list", 4, 2001, 2, -1, false},
        {"no such target list", 2, 2001, 7, -1, false},
        {"the unit is not in the list", 1, 2001, 2, -1, false},
        {"another player's unit", 2, 2003, 0, -1, false},
        {"into a full row", 2, 2002, 1, 0, false},
        {"into a row the city lacks", 2, 2002, 1, 2, false},
        {"too timid to defend", 2, 2004, 1, 1, false},
        {"a unit for hire walks off", 3, 2005, 0, -1, false},
        {"into the hire list", 2, 2001, 3, -1, false},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(city->MoveUnit(c.source, c.id, c.target, c.row)) << c.what;
        // Unit 2001 is looked at after every refusal, because a refused move must leave it where
        // it was rather than half taken out.
        EXPECT_EQ(State(2001), "I1") << c.what;
    }
    EXPECT_EQ(State(2005), "H255");

    // Row -1 takes the first row with room.
    EXPECT_TRUE(city->MoveUnit(kCityListInside, 2002, kCityListDefenders, -1));
    // Row 0 is full with three defenders, so the first free place is slot 3, the start of row 1.
    EXPECT_EQ(city->DefenderSlots[3], follower);
    EXPECT_TRUE(city->MoveUnit(kCityListDefenders, 2002, kCityListDefenders, 1)) << "already there";
    EXPECT_TRUE(city->MoveUnit(kCityListInside, 2001, kCityListStandingGroup, -1));
    EXPECT_TRUE(city->MoveUnit(kCityListDefenders, 2011, kCityListStandingGroup, -1));
    EXPECT_TRUE(city->MoveUnit(kCityListDefenders, 2012, kCityListStandingGroup, -1));
    EXPECT_EQ(city->StandingGroup->GetUnitCount(), 3);
    // Slots 0 and 1 were vacated one after the other and the row closed up each time, which
    // brought 2013 from slot 2 to slot 0.
    EXPECT_EQ(city->DefenderSlots[0]->ID, 2013);
    EXPECT_FALSE(city->MoveUnit(kCityListDefenders, 2013, kCityListStandingGroup, -1)) << "the group is full";
    EXPECT_TRUE(city->MoveUnit(kCityListStandingGroup, 2001, kCityListInside, -1));
    EXPECT_EQ(State(2001), "I1");
    EXPECT_EQ(mine->Owner, city);

    // Not the owner: the defender rows are closed to player 2, even in its turn.
    scenario->CurrentPlayerIndex = 2;
    // Unit 2003 is player 2's own and row 1 has room, so neither of those is the reason for the
    // refusal.
    EXPECT_FALSE(city->MoveUnit(kCityListInside, 2003, kCityListDefenders, 1));
    EXPECT_FALSE(city->MoveUnit(kCityListDefenders, 2013, kCityListInside, -1));
    (void)foreign;
    (void)hire;
}

TEST_F(Cities, ANewTurnRestsTheGarrisonAndSendsTimidDefendersInside) {
    city->SetDefenderRowCount(2);
    TUnit* inside = Inside(2001, kNoPlayer);
    TUnit* hire = ForHire(2002);
    TUnit* brave = Defender(0, 2011, kNoPlayer);
    TUnit* timid = Defender(0, 2012, kNoPlayer, 20);
    TUnit* timid2 = Defender(1, 2013, kNoPlayer, 29);
    for (TUnit* u : {inside, hire, brave}) {
        // Emptying the base value and recalculating makes a rest visible: 0 must become 12.
        u->BaseStats.ActionPoints.Value = 0;
        u->RecalcStats(true);
    }
    city->NewTurn();
    EXPECT_EQ(inside->Stats.ActionPoints.Value, 12);
    EXPECT_EQ(brave->Stats.ActionPoints.Value, 12);
    EXPECT_EQ(hire->Stats.ActionPoints.Value, 0) << "units for hire neither rest nor age";
    EXPECT_EQ(State(2011), "D255");
    EXPECT_EQ(State(2012), "I255");
    EXPECT_EQ(State(2013), "I255");
    EXPECT_EQ(city->DefenderSlots[0], brave);
    // Unit 2013 leaves slot 3 before 2012 leaves slot 1, so they line up behind 2001 in that
    // order. Working from the end, a row closing up cannot move an unvisited defender into a slot
    // already passed.
    EXPECT_EQ(city->UnitsInside[1], timid2) << "the last slot first";
    EXPECT_EQ(city->UnitsInside[2], timid);
}

TEST_F(Cities, TheNameShowsTheFirstRowOfDefenders) {
    city->Tick();
    EXPECT_EQ(city->DisplayName, "Brod");
    city->SetDefenderRowCount(2);
    // Row 0 stays empty, yet the defenders of row 1 are named, so an empty row is passed over. The
    // label is rebuilt by Tick, hence the second call.
    Defender(1, 2011, kNoPlayer)->Name = "Jano";
    Defender(1, 2012, kNoPlayer)->Name = "Fero";
    city->Tick();
    EXPECT_EQ(city->DisplayName, "Brod\nObrancovia: Jano (1), Fero (1)");
}

TEST_F(Cities, TheRecordKeepsEmptyDefenderSlotsAndRefusesWhatDoesNotHoldTogether) {
    city->SetDefenderRowCount(2);
    Inside(2001, 3);
    Defender(0, 2011, kNoPlayer);
    Defender(0, 2012, 2);
    Defender(1, 2013, kNoPlayer);
    ForHire(2021);
    city->ClearDefenderSlot(0, false, false);  // a gap in the row
    city->Flags.Add(TFlagInfo{2, 160, 210});
    city->MusicID = 4;
    city->NoScreen = 1;
    auto& mage = static_cast<TMageMerchant&>(*city->Merchants[1]);
    mage.SpellPrices[4] = 120;
    mage.Enabled = 1;
    // Taken before saving, because the save itself gives the merchants their IDs and advances the
    // counter by one for each.
    int32_t next = scenario->NextObjectID;

    std::vector<uint8_t> bytes = MapTest::Save(*city);
    for (const auto& m : city->Merchants) EXPECT_NE(m->ID, 0) << "scripts find merchants by ID";
    EXPECT_EQ(scenario->NextObjectID, next + kCityMerchants);

    // The copy shares the scenario, since the record names units by ID and loading finds them
    // there. Loading also points those units' Owner at the copy.
    TCity copy(scenario.get());
    MapTest::Load(copy, bytes);
    EXPECT_EQ(MapTest::Save(copy), bytes);
    ASSERT_EQ(copy.DefenderSlots.Count(), 6);
    EXPECT_EQ(copy.DefenderSlots[0], nullptr);
    EXPECT_EQ(copy.DefenderSlots[1]->ID, 2012);
    EXPECT_EQ(copy.DefenderSlots[3]->ID, 2013);
    EXPECT_EQ(copy.DefenderSlots[3]->Owner, &copy);
    EXPECT_EQ(copy.UnitsForHire[0]->ID, 2021);
    EXPECT_EQ(copy.StandingGroup->PlayerIndex, 1);
    EXPECT_EQ(static_cast<TMageMerchant&>(*copy.Merchants[1]).SpellPrices[4], 120);

    // A unit the scenario lacks, and rows that disagree with the slots, are damage.
    auto refused = [&](std::vector<uint8_t> b) {
        TCity c(scenario.get());
        Platform::MemoryStream in(b);
        return TestSupport::MessageOf([&] { c.LoadFromStream(in); });
    };
    TUnit* hired = scenario->Units.FindByID(2021);
    // Extract takes the unit out of the list without destroying it, so it can be put back before
    // the next case, which must fail for its rows alone.
    scenario->Units.List().Extract(scenario->Units.List().IndexOf(hired));
    EXPECT_EQ(refused(bytes), "Invalid data.");
    scenario->Units.List().AddSorted(hired, Data::TDataList<TUnit>::CompareItemIDs);
    Platform::MemoryStream location;
    // The location part comes first in the record. Measuring it gives the offset of the row count
    // without fixing that part's length here.
    copy.TLocation::SaveToStream(location);
    std::vector<uint8_t> bad = bytes;
    // Three rows would need nine slots, but the record holds six.
    bad[size_t(location.GetSize()) + 4 + 4 + 1] = 3;  // the rows after picture, value B and owner
    EXPECT_EQ(refused(bad), "Invalid data.");
}

TEST_F(Cities, ASiegeFightsOneRowAndSendsItBack) {
    city->SetDefenderRowCount(2);
    TUnit* a = Defender(1, 2011, kNoPlayer);
    TUnit* b = Defender(1, 2012, kNoPlayer);
    // Filling lends the units out: their Owner becomes the fight group while their slots in row 1
    // still hold them. ReturnFightGroup must follow to empty the group and make the city their
    // Owner again.
    city->FillFightGroup(1);
    EXPECT_EQ(city->FightGroup->PlayerIndex, 1);
    EXPECT_EQ(city->FightGroup->GetUnitCount(), 2);
    EXPECT_EQ(a->Owner, city->FightGroup.get());
    EXPECT_TRUE(city->IsDefender(b)) << "the row keeps its units";
    city->ReturnFightGroup();
    EXPECT_EQ(city->FightGroup->GetUnitCount(), 0);
    EXPECT_EQ(a->Owner, city);
}
