// The scenario and its "SCEN" file: a file written and read back gives the same bytes, the
// thumbnail is read alone, and every check of the reader answers a damaged copy with its message.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ai/ai_handler_maker.h"
#include "common/error_message.h"
#include "support/scenario_fixture.h"

using namespace GameData;
using ScenarioTest::ScenarioFixture;

namespace {

using Scenarios = ScenarioFixture;

// Comparing whole files covers whatever the writer stores, including fields that no later line
// names. It can't tell whether both passes skip the same field, so the checks below look at the
// objects the reader built.
TEST_F(Scenarios, AFileReadBackGivesTheSameBytes) {
    auto original = MakeScenario();
    // Reading refreshes the current player's fog: a file saved with it up to date reads back alike.
    original->UpdatePlayerFog(original->GetCurrentPlayer());
    // Taken after the fog refresh: with stale fog the copy would already differ from this file
    // once it was read.
    std::vector<uint8_t> bytes = Save(*original);
    auto copy = Load(bytes);
    EXPECT_EQ(Save(*copy), bytes);

    // What the reader built from it.
    EXPECT_EQ(copy->Description, "Skusobna mapa");
    EXPECT_EQ(copy->BriefingText.size(), 18u);
    EXPECT_EQ(copy->Players.Count(), 4);
    EXPECT_EQ(copy->ViewingPlayer, copy->Players[1]);
    EXPECT_EQ(copy->DoodlePrototypes.Count(), 1);
    EXPECT_EQ(copy->Background->TilesAcross, 3);
    EXPECT_EQ(copy->Objects.Count(), 8);
    EXPECT_EQ(copy->Objects[0]->Kind, kMapObjectNaturalCorpse);
    // Objects are kept in draw order, so the corpse comes first and the city, drawn above the
    // rest, comes last.
    EXPECT_EQ(copy->Objects[copy->Objects.Count() - 1]->Kind, kMapObjectCity);
    EXPECT_EQ(copy->FindGlobalAlias("victory"), 3);
    ASSERT_EQ(copy->ReserveUnits.Count(), 1);
    // The reserve has to point at the very unit in the scenario's list, not at a second unit with
    // the same ID.
    EXPECT_EQ(copy->ReserveUnits[0], copy->Units.FindByID(1501));
    EXPECT_EQ(copy->Conversations[0]->Scenario, copy.get());
    EXPECT_EQ(copy->Quests[0]->Check.ID, 9);
    EXPECT_EQ(copy->RainActive, original->RainActive);
    // Without this, the equality above would also hold for a scenario where no rain was falling at
    // all.
    EXPECT_GT(copy->RainActive, 0);
    // 2000 lies above the IDs in use, so the reader keeps it; a value that is too low is raised,
    // as the last test shows.
    EXPECT_EQ(copy->NextObjectID, 2000);
}

// Loading adds the human player's own knight to its seen prototypes, so the first file is no fair
// measure. The comparison starts from the second save: reading that one and saving again must add
// nothing more.
TEST_F(Scenarios, AHumanLearnsWhatItSeesOnceAndTheFileThenStays) {
    auto original = MakeScenario();
    original->Players[1]->Controller = kControllerHuman;
    auto read = Load(Save(*original));
    EXPECT_EQ(read->Players[1]->SeenPrototypes.Count(), 1) << "its own knight";
    std::vector<uint8_t> written = Save(*read);
    EXPECT_EQ(Save(*Load(written)), written);
}

TEST_F(Scenarios, ThumbNailAloneStopsAfterThePicture) {
    std::vector<uint8_t> bytes = Save(*MakeScenario());
    Platform::MemoryStream m(bytes);
    // Skips the scenario's ID, the four bytes ahead of the header, because the thumbnail loader
    // starts at the header itself.
    m.ReadValue<int32_t>();
    TScenarioThumbNail thumb;
    TScenarioThumbNail::Load(m, thumb);
    EXPECT_EQ(thumb.Header.Width, 12);
    EXPECT_EQ(thumb.Header.Day, 3);
    EXPECT_EQ(thumb.Header.StandAlone, 1u);
    EXPECT_EQ(thumb.Description, "Skusobna mapa");
    EXPECT_EQ(thumb.Picture->Width, 16);
    // Also proves that the loader took exactly its own bytes: one byte too many or too few would
    // make this number something other than 2000.
    EXPECT_EQ(m.ReadValue<int32_t>(), 2000) << "the next object ID follows the picture";
}

TEST_F(Scenarios, NamesAreCutTo12CharactersAndMapSizesChecked) {
    auto s = MakeScenario();
    s->ObjectSpriteListName = "objects.gflEXTRA";  // 16 characters: the first 12 are written
    std::vector<uint8_t> bytes = Save(*s);
    // The name sits 24 bytes into the header, after the 4-byte ID. The string is built up to the
    // first NUL, so the check also fails if a thirteenth character was written.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4 + 24])), "objects.gflE");

    // A 128 x 4 map is the largest width there is.
    auto wide = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    wide->Width = 128;
    wide->Height = 4;
    // One entry for each cell, 128 x 4 = 512; the arrays have to agree with the width and height
    // set above.
    wide->SavedHeights.assign(512, 0);
    wide->SavedCosts.assign(512, 0);
    wide->ThumbNail->Assign(*MapTest::SolidSprite(0, 2, 2, 0, 0, {1}));
    // Three players are enough for a readable file, while the damaged cases below show that two
    // are refused.
    for (int i = 0; i < 3; ++i) wide->Players.Add(new TPlayer(wide.get()));
    std::vector<uint8_t> wideBytes = Save(*wide);
    EXPECT_EQ(Save(*Load(wideBytes)), wideBytes);
}

// The header's bytes: the scenario's ID, then the 92-byte header.
struct HeaderDamage {
    const char* what;
    // Counted from the start of the file, so it includes the 4-byte ID: the width at 8 is byte 4
    // of the header.
    size_t offset;
    std::vector<uint8_t> bytes;
    const char* message;
};

TEST_F(Scenarios, DamagedHeadersAreRefused) {
    std::vector<uint8_t> good = Save(*MakeScenario());
    // Numbers are stored low byte first: {0xFC, 0xFF} is -4 as a 16-bit height, and {130, 0} is a
    // width of 130. The widths 130 and 126 lie on either side of the accepted 128.
    const HeaderDamage cases[] = {
        {"signature", 4, {'S', 'C', 'E', 'M'}, "Invalid data."},
        {"width 130", 8, {130, 0}, "Invalid data."},
        {"width 126", 8, {126, 0}, "Invalid data."},
        {"height 0", 10, {0, 0}, "Invalid data."},
        {"negative height", 10, {0xFC, 0xFF}, "Invalid data."},
        {"a name of 13 characters", 12, {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}, "Invalid data."},
        {"background name without NUL", 60, std::vector<uint8_t>(16, 'b'), "Invalid data."},
        {"version 20 before the bad width", 80, {20, 0, 0, 0}, "Invalid version:20 Current version is: 19"},
    };
    for (const HeaderDamage& d : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + long(d.offset));
        // The version case spoils the width as well. Getting the version message, not "Invalid
        // data.", shows that the version is checked before the width.
        if (std::strncmp(d.what, "version", 7) == 0) bytes[8] = 130;
        EXPECT_EQ(TestSupport::MessageOf([&] { Load(bytes); }), d.message) << d.what;
    }
    // A name of 12 characters and its NUL is fine.
    std::vector<uint8_t> twelve = good;
    // Twelve bytes are copied to offset 12: the eleven letters of the name and the NUL spelled out
    // in the literal. The case of 13 letters above wrote to the same place.
    std::memcpy(&twelve[4 + 8], "doodles.txt\0", 12);
    EXPECT_EQ(TestSupport::MessageOf([&] { Load(twelve); }), "(no error)");
}

// Gives the first group in draw order. It throws when there is none, since a reference can't stand
// for a missing group and a case without its damage would prove nothing.
TGroup& Group(TScenario& s) {
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectGroup) return *static_cast<TGroup*>(o);
    throw std::runtime_error("no group");
}

// A scenario changed before it is written, and the message its reading must raise.
struct ContentDamage {
    const char* what;
    // Runs on a fresh scenario before it is saved, so the file keeps a proper layout and only the
    // changed value is wrong.
    std::function<void(TScenario&)> change;
    const char* message;
};

TEST_F(Scenarios, DamagedContentIsRefused) {
    const ContentDamage cases[] = {
        {"two players", [](TScenario& s) { s.Players.Delete(3), s.Players.Delete(2); }, "Invalid data."},
        {"six players",
         [](TScenario& s) {
             // The fixture's scenario has four players, so two more make six.
             s.Players.Add(new TPlayer(&s));
             s.Players.Add(new TPlayer(&s));
         },
         "Invalid data."},
        {"current player beyond the players", [](TScenario& s) { s.CurrentPlayerIndex = 4; }, "Invalid data."},
        {"current player below -1", [](TScenario& s) { s.CurrentPlayerIndex = -2; }, "Invalid data."},
        {"alias of global 1024", [](TScenario& s) { s.GlobalAliases.Add("X", 1024); }, "Invalid data."},
        {"alias of global -1", [](TScenario& s) { s.GlobalAliases.Add("X", -1); }, "Invalid data."},
        {"weather kind 5", [](TScenario& s) { s.WeatherKind = 5; }, "Invalid data."},
        {"rain target beyond its pool", [](TScenario& s) { s.RainTarget = 301; }, "Invalid data."},
        {"negative sand count", [](TScenario& s) { s.SandActive = -1; }, "Invalid data."},
        {"reserve unit that does not exist",
         [](TScenario& s) {
             // Not in the scenario's unit list, so the written ID 4242 leads nowhere when read. It
             // is static because the reserve keeps the pointer after this function has returned.
             static TUnit ghost;
             ghost.ID = 4242;
             s.ReserveUnits.Add(&ghost);
         },
         "Invalid data."},
        {"object of kind 8",
         [](TScenario& s) {
             // An ordinary drawing that is only relabelled, so the file holds a kind number the
             // reader has to turn down.
             auto* o = new TDrawing(&s);
             o->Kind = kMapObjectLocation;
             s.Objects.Insert(o, 0);
         },
         "Invalid data."},
        {"objects out of draw order",
         [](TScenario& s) {
             // Moves the second to last object to the front. The number of objects stays the same
             // and only the order is broken.
             TMapObject* last = s.Objects.Extract(s.Objects.Count() - 2);
             s.Objects.Insert(last, 0);
         },
         "Invalid data."},
        {"group without units",
         [](TScenario& s) {
             auto* g = new TGroup(&s);
             g->X = g->Y = 20;
             // Sorted in properly, so that the missing units are the reason for the refusal and
             // not a broken draw order.
             s.Objects.AddSorted(g, CompareDrawOrder);
         },
         "Invalid data."},
        {"group facing 8", [](TScenario& s) { Group(s).Facing = 8; }, "Error loading object!"},
        {"camp variant 5", [](TScenario& s) { Group(s).CampVariant = 5; }, "Error loading object!"},
        {"path index beyond the path", [](TScenario& s) { Group(s).PathIndex = 256; }, "Error loading object!"},
        {"area cell off the map", [](TScenario& s) { s.Areas[1]->AddCell(12, 0); }, "Invalid data."},
        {"building cell off the map",
         [](TScenario& s) {
             // The map is 12 x 8 cells, so row 8 is the first one below it, just as column 12 in
             // the case above is the first one to its right.
             for (TMapObject* o : s.Objects)
                 if (o->Kind == kMapObjectBuilding) static_cast<TBuilding*>(o)->EntryCells->AddCell(3, 8);
         },
         "Invalid data."},
        {"doodle of a prototype the map lacks",
         [](TScenario& s) { const_cast<TDoodlePrototype*>(&s.DoodlePrototypes[0])->ID = 8; }, "Error loading object!"},
        {"more tiles than the map", [](TScenario& s) { s.Width = 8; }, "Invalid data."},
    };
    for (const ContentDamage& d : cases) {
        auto s = MakeScenario();
        d.change(*s);
        // Only the last case sets this width. Heights and costs are cut to 8 x 8 = 64 cells to
        // match it, and area cells and objects go, so nothing but the background picture is too
        // large for the map.
        if (s->Width == 8) {  // the map shrinks under the same picture of 3 x 2 tiles
            s->SavedHeights.resize(64);
            s->SavedCosts.resize(64);
            for (TArea* a : s->Areas) a->Cells.Clear();
            s->Objects.Clear();
        }
        // Saved outside MessageOf: an exception from the writer then fails the test and can't pass
        // for the reader's refusal.
        std::vector<uint8_t> bytes = Save(*s);
        EXPECT_EQ(TestSupport::MessageOf([&] { Load(bytes); }), d.message) << d.what;
    }
}

// These two faults are repaired while reading, not refused like the ones above.
TEST_F(Scenarios, ReadingMendsLayersAndIDs) {
    // A city stored on another layer is put on its own; a next ID below the IDs in use is raised.
    auto s = MakeScenario();
    TMapObject* city = s->Objects[s->Objects.Count() - 1];
    ASSERT_EQ(city->Kind, kMapObjectCity);
    city->DrawLayer = 10;  // still stored last, where only its own layer belongs
    // Far below the IDs in use, the highest of which is 1700, so the reader has to continue at
    // 1700 + 1 = 1701.
    s->NextObjectID = 5;
    auto copy = Load(Save(*s));
    EXPECT_EQ(copy->Objects[copy->Objects.Count() - 1]->DrawLayer, kCityDrawLayer);
    EXPECT_EQ(copy->NextObjectID, 1701) << "above the quest's serial 1700";
}

}  // namespace
