/*
 * Prepares a scenario archive on disk and builds a scenario that draws on it, for tests that write
 * a scenario out and read it back. The constructor writes the archive's members to the temporary
 * folder, opens it and installs it globally along with the unit definitions. MakeScenario then
 * fills a scenario by hand, naming those members, and Load reads saved bytes into a new one. The
 * archive must stay installed while scenarios are made or loaded, so the destructor is what
 * withdraws it.
 */
#include "support/scenario_fixture.h"
#include "ai/ai_handler_maker.h"

#include <cstdio>
#include <cstring>

namespace ScenarioTest {

using namespace GameData;

ScenarioFixture::ScenarioFixture() {
    units.SetLength(1);
    TUnitPrototype& p = units[0];
    p.ID = 1;
    p.Stats.Level = 1;
    p.Stats.Morale = 50;
    p.Stats.HitPoints = {20, 20, 0, 0};
    p.Stats.ActionPoints = {12, 12, 0, 0};
    p.UnitType = 3;
    std::snprintf(p.Name, sizeof p.Name, "Ork");
    definitions.Rules = &rules;
    definitions.Units = &units;
    SetUnitDefinitions(&definitions);

    // The archive's members.
    std::vector<std::unique_ptr<Gfx::TSprite>> objects;
    objects.push_back(MapTest::SolidSprite(1, 80, 80, 40, 60, {0x07E0}));
    // The three-frame sprite is the one the animation in MakeScenario uses; sprite 1 serves the
    // tree.
    objects.push_back(MapTest::SolidSprite(2, 40, 40, 20, 20, {1, 2, 3}));
    Gfx::TSpriteList list(0);
    // Ownership passes to the list here, leaving the vector with null pointers.
    for (auto& s : objects) list.Sprites.Add(s.release());
    Gfx::TSpriteList pictures(0);
    pictures.Sprites.Add(MapTest::SolidSprite(50, 64, 64, 0, 0, {0xF800}).release());
    Data::TDynamicArray<TDoodlePrototype> doodles;
    // Doodle prototype 7, drawn with sprite 1 of the list above.
    TDoodlePrototype tree = MapTest::Prototype(7, 1);
    tree.FootprintMode = kFootprintSpriteCells;
    tree.MovementCost = 30;
    doodles.Add(tree);
    TBackground ground(0);
    ground.TilesAcross = 3;
    ground.TilesDown = 2;
    // Six tiles of 160 pixels, 3 across and 2 down, cover 480 x 320 pixels. That is exactly the 12
    // x 8 map of MakeScenario at 40 pixels a cell.
    for (int i = 0; i < 6; ++i) ground.Tiles.push_back(MapTest::SolidSprite(0, 160, 160, 0, 0, {uint16_t(i)}).release());
    Platform::MemoryStream prototypes;
    WriteDoodlePrototypes(prototypes, doodles);
    folder.MakeFolder("scenario");
    // These member names must match the file names MakeScenario assigns, and the folder must match
    // the name the archive is opened by.
    Data::WriteFolderArchive(folder.Path() + "scenario/", {{"objects.gfl", MapTest::Save(list)},
                                                            {"doodles.txt", prototypes.Bytes()},
                                                            {"players.gfl", MapTest::Save(pictures)},
                                                            {"ground.bck", MapTest::Save(ground)}});
    // Set before the archive is opened, because the archive is given only its name and not a path.
    Data::DataPath = folder.Path();
    archive = std::make_unique<Data::TArchive>("scenario");
    Data2::ScenarioArchive = archive.get();
}

// The global pointers are cleared before the members they point to are destroyed. Members then go
// in reverse order of declaration, so the archive is closed before its folder is removed.
ScenarioFixture::~ScenarioFixture() {
    Data2::ScenarioArchive = nullptr;
    SetUnitDefinitions(nullptr);
}

TUnit* ScenarioFixture::NewUnit(TScenario& s, int32_t id) {
    auto* u = new TUnit();
    u->InitFromPrototype(units[0]);
    // Assigned after the prototype has initialised the unit, so the caller's ID stands, and before
    // the list is sorted, so the unit lands in its right place.
    u->ID = id;
    s.Units.Add(u);
    s.Units.Sort();
    return u;
}

std::unique_ptr<TScenario> ScenarioFixture::MakeScenario() {
    auto s = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    s->ID = 77;
    s->Width = 12;
    s->Height = 8;
    s->Description = "Skusobna mapa";
    s->DoodlePrototypeFileName = "doodles.txt";
    s->ObjectSpriteListName = "objects.gfl";
    s->PlayerSpriteListName = "players.gfl";
    s->BackgroundFileName = "ground.bck";
    // Needs the file name set above, and fills the array from which the tree takes its prototype.
    s->LoadDoodlePrototypes();
    s->CurrentPlayerIndex = 1;
    s->Day = 3;
    s->StandAlone = 1;
    s->SecondHeaderValue = 2;
    s->ThumbNail->Assign(*MapTest::SolidSprite(0, 16, 12, 0, 0, {0x1234}));
    s->NextObjectID = 2000;
    s->ScrollX = 40;
    s->ViewWidth = 800;
    s->ViewHeight = 600;
    // The explicit length keeps the text after the embedded zero: 11 characters, the zero and 6
    // more make 18. Without it the string would end at the zero.
    s->BriefingText = std::string("Obsad hrad.\0Koniec", 18);
    // The two aliases carry the same numbers as the global variables that get values near the end.
    s->GlobalAliases.Add("VICTORY", 3);
    s->GlobalAliases.Add("Gold", 1023);
    s->SetWeather(kWeatherRain);
    // Runs the rain for 80 steps, advancing the counter by hand before each, so the weather is
    // well under way when the scenario is saved.
    for (int t = 1; t <= 80; ++t) {
        s->TickCounter = t;
        s->StepRain();
    }
    size_t cells = size_t(s->Width) * size_t(s->Height);
    s->SavedHeights.assign(cells, 0);
    s->SavedCosts.assign(cells, 10);
    // Gives neighbouring cells different heights from 0 to 89, so a shifted or swapped cell shows
    // up: cell 12 gets 84 and cell 13 gets 91 % 90 = 1.
    for (size_t i = 0; i < cells; ++i) s->SavedHeights[i] = int16_t(i * 7 % 90);
    s->SavedCosts[5] = 255;

    TUnit* knight = NewUnit(*s, 1500);
    NewUnit(*s, 1502);
    // Created after 1502 although its ID is lower; the sort in NewUnit puts it between the other
    // two.
    TUnit* reserve = NewUnit(*s, 1501);

    // Sets the ID and position before the sorted insertion, since an object is placed once and
    // later changes would not move it. For the same reason the corpse below gets its draw layer
    // before it is added.
    auto add = [&](TMapObject* o, int32_t id, int x, int y) {
        o->ID = id;
        o->X = int16_t(x);
        o->Y = int16_t(y);
        s->Objects.AddSorted(o, CompareDrawOrder);
    };
    auto* tree = new TDoodle(s.get());
    tree->SetPrototype(&s->DoodlePrototypes[0]);
    add(tree, 1001, 100, 140);
    auto* tower = new TBuilding(s.get());
    tower->Name = "Vaza";
    tower->OwnCells->AddCell(6, 2);
    tower->EntryCells->AddCell(6, 3);
    add(tower, 1002, 260, 100);
    auto* city = new TCity(s.get());
    city->Name = "Hrad";
    city->OwnCells->AddCell(9, 5);
    city->OwnCells->AddCell(10, 5);
    // Saving names merchants that have no ID yet; a file written once already has them.
    for (int i = 0; i < kCityMerchants; ++i) city->Merchants[i]->ID = 1010 + i;
    add(city, 1003, 380, 220);
    auto* drawing = new TDrawing(s.get());
    add(drawing, 1004, 20, 20);
    auto* animation = new TAnimation(s.get());
    animation->Setup(2, 300, 300, 11, 2, 4);
    // One tick moves the animation on from its initial state before it is saved.
    animation->Tick();
    add(animation, 1005, 300, 300);
    auto* corpse = new TNaturalCorpse(s.get());
    corpse->DaysLeft = 4;
    corpse->DrawLayer = kCorpseDrawLayer;
    add(corpse, 1006, 60, 60);
    auto* plain = new TCorpse(s.get());
    add(plain, 1007, 61, 60);
    auto* group = new TGroup(s.get());
    group->Units[0] = knight;
    // The unit is put into its slot directly, so its link back to the group has to be set by hand
    // to agree.
    knight->Owner = group;
    group->PlayerIndex = 1;
    add(group, 1008, 180, 220);

    for (int i = 0; i < 3; ++i) {
        auto* area = new TArea();
        area->ID = 1 + i;
        area->AddCell(i, i);
        // All three areas share the map's last cell, and each also has one of its own on the
        // diagonal, so overlapping areas are covered.
        area->AddCell(11, 7);
        area->FightBackground = 50;
        s->Areas.Add(area);
    }
    // Computer players: reading the file teaches them nothing that it would then write back.
    for (int i = 0; i < 4; ++i) {
        auto* player = new TPlayer(s.get());
        player->ID = i;
        player->Controller = kControllerComputer;
        s->Players.Add(player);
    }
    auto* talk = new TConversation();
    talk->ID = 5;
    talk->Name = "Stretnutie";
    talk->OwnerType = 6;
    talk->OwnerID = 2;
    talk->TargetPlayers = 0x2;
    talk->Locals[4] = -9;
    // Names the same local, number 4, that was given a value above.
    talk->LocalAliases.Add("POCET", 4);
    talk->Pages = {"<1>Vitaj!", "<TEXT>Zbohom</TEXT>"};
    s->Conversations.Add(talk);
    auto* quest = new TQuestObjective();
    quest->ID = 9;
    quest->Name = "Hrad";
    quest->Type = 2;
    quest->Text = "Obsad <0>hrad<0>.";
    // The condition reads global 3, which is set to 0 below, so it does not hold in the scenario
    // as built.
    quest->Check.Script = "<IF GLOBAL3=1><SETRESULT 1><ENDIF>";
    quest->Check.Locals[0] = 1;
    quest->Serial = 1700;
    s->Quests.Add(quest);
    // The same unit is already in the scenario's unit list; this is a second reference to it, not
    // a copy.
    s->ReserveUnits.Add(reserve);
    s->MissionLimits = 0x0205;
    s->BackgroundSounds.Add(3);
    s->MapMusic = 4;
    s->FightMusic = 5;
    s->FightMusic2 = 6;
    s->FightBackgrounds.Add(50);
    s->GlobalVariables[3] = 0;
    s->GlobalVariables[1023] = -1;
    // This ID and the next belong to the knight and the reserve unit made above.
    s->RequiredUnitIDs.Add(1500);
    s->OfferedUnitIDs.Add(1501);
    s->TransferLimit = 6;
    return s;
}

// Leftover bytes fail the test but do not stop it, so the scenario is still returned for further
// checks.
std::unique_ptr<TScenario> ScenarioFixture::Load(const std::vector<uint8_t>& bytes) {
    auto s = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    Platform::MemoryStream m(bytes);
    s->LoadFromStream(m);
    EXPECT_EQ(m.GetPosition(), m.GetSize()) << "the file was not read to its end";
    return s;
}

}  // namespace ScenarioTest
