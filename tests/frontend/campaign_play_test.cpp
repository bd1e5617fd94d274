// Mission 1 of the sample campaign won by play, from the main menu to the next briefing.
#include <algorithm>

#include "support/campaign_play.h"

using namespace FrontendTest;

namespace {

// From the main menu through the briefing, Brezová's tavern and mage, the ruin's dead fought on
// the fight screen, a save and its load from the menu, a map spell from the spell book, the toll
// keeper's question and Lipovec's garrison (one attack withdrawn from), to the next briefing.
TEST_F(Campaign, TheFirstMissionIsWonByPlay) {
    int32_t mage = 0;
    maxPasses = 60000;
    msPerPass = 40;
    std::vector<Step> script = {
        {"the menu", [] { return MainMenu && MainMenu->IsVisible() && Game && MainMenu->StartButton->IsEnabled(); },
         [&] { ClickOn(MainMenu->StartButton); }},
        {"the briefing of mission 1", [&] { return Shown<TScenarioBookWindow>() != nullptr; },
         [&] { ClickOn(Shown<TScenarioBookWindow>()); }},
        {"the order unrolled", [&] { return Talking("Vyčistíme ju"); }, [&] { ClickOn(Game->TalkDialog); }},
        {"the game runs", [&] { return !Game->TalkDialog && !Shown<TTalkDialog>() && Game->Active; }, [&] { readPages = true; }},
        {"the map, Boris's group selected", [&] { return Idle() && Selected() == GroupWith(kBoris); },
         [&] { ClickOn(Game->CommandPad->Buttons[pbNextGroup]); }},
        {"the archer selected by the pad", [&] { return Human().SelectedObject && Selected()->GetUnitCount() == 1; },
         [] {}},
        {"Brezová in view", Scrolled(5, 19), [&] { ClickCell(5, 19); }},
        {"Brezová's screen", [&] { return Game->CityScreen && Game->CityScreen.Window()->IsVisible(); },
         [&] { ClickOn(Game->CityScreen->BuildingButtons[0]); }},
        {"the tavern, once the innkeeper has whispered",
         [&] { return Read("Krčmár šepká") && !Shown<TTalkDialog>() && Game->CityScreen->HireGrid->IsVisible(); },
         [&] {
             TCityWindow& city = *Game->CityScreen.get();
             ASSERT_EQ(city.City->UnitsForHire.Count(), 4);
             EXPECT_EQ(city.City->UnitsForHire[3]->Prototype->ID, kMage);
             ClickFace(city.HireGrid, 3);
         }},
        {"the mage picked", [&] { return Game->CityScreen->HireIndex == 3; },
         [&] { ClickOn(Game->CityScreen->SecondServiceButton); }},
        {"the mage hired, waiting inside", [&] { return Game->CityScreen->City->UnitsInside.Count() == 1; },
         [&] { ClickOn(Game->CityScreen->LeaveButton); }},
        {"the city's overview", [&] { return Game->CityScreen->InsideGrid->IsVisible(); },
         [&] { DragFace(Game->CityScreen->InsideGrid, 0, Game->CityScreen->GroupGrid, 1); }},
        {"the mage joins the archer", [&] { return Game->CityScreen->City->UnitsInside.Count() == 0; },
         [&] {
             TUnit* unit = Game->CityScreen->City->StandingGroup->Units[1];
             ASSERT_NE(unit, nullptr);
             EXPECT_EQ(unit->Prototype->ID, kMage);
             mage = unit->ID;
             ClickOn(Game->CityScreen->BuildingButtons[1]);
         }},
        {"the mage's shop", [&] { return Game->CityScreen->OfferBoxes[0]->IsVisible(); },
         [&] {
             ClickFace(Game->CityScreen->GroupGrid, 1);
             ClickRow(Game->CityScreen->OfferBoxes[0], 2);
         }},
        {"Odvaha chosen for the mage", [&] { return Game->CityScreen->OfferBoxes[0]->Selected == 2; },
         [&] { ClickOn(Game->CityScreen->SecondServiceButton); }},
        {"Odvaha learnt", [&] { return Game->CityScreen->City->StandingGroup->Units[1]->KnowsSpell(3); },
         [&] { ClickOn(Game->CityScreen->LeaveButton); }},
        {"back in the overview", [&] { return Game->CityScreen->Building == kBuildingOverview; },
         [&] { ClickOn(Game->CityScreen->LeaveButton); }},
        // Out by the gate, as far east as the road allows.
        {"the map with the group at the gate", [&] { return !CityShown() && Game->MapWindow.Window()->IsVisible(); },
         [&] { ClickCell(9, 21); }},
        {"the archer and the mage out on the map", [&] { return Idle() && GroupWith(mage); },
         [&] { ClickOn(Game->CommandPad->Buttons[pbNextGroup]); }},
        {"Boris selected by the pad", [&] { return Idle() && Selected() == GroupWith(kBoris); }, [] {}},
    };
    // The ruin's dead, fought on the fight screen by clicks.
    script.push_back(Pursue("Boris clears the ruin", [] { return GroupWith(kBoris); },
                            [] { return CellOf(GroupOf(0, kSkeleton)); }, [] { return GroupOf(0, kSkeleton) == nullptr; }));
    script.push_back({"the ruin is clear and its reward paid", [&] { return Idle() && Read("Zrúcanina je čistá"); },
                      [&] { EXPECT_GT(fightRounds, 0); }});
    // The game saved from the menu in the middle of the mission, a step walked, and the save
    // loaded again: Boris stands where he stood, and the mission goes on from there.
    script.push_back({"the menu from the pad", [&] { return Idle(); },
                      [&] { ClickOn(Game->CommandPad->Buttons[pbMainMenu]); }});
    script.push_back({"the main menu over the game", [] { return MainMenu->IsVisible() && MainMenu->SaveButton->IsEnabled(); },
                      [] {}});
    script.push_back({"Uložiť", Frames(2), [&] { ClickOn(MainMenu->SaveButton); }});
    script.push_back({"the save page, a new position chosen",
                      [] { return MainMenu->Page == mpSave && MainMenu->RowToItem(MainMenu->SaveListBox->Selected) == -1; },
                      [&] { ClickOn(MainMenu->SaveConfirmButton); }});
    script.push_back({"saved, back in the game", [&] { return !MainMenu->IsVisible() && Idle(); },
                      [&] {
                          saved = CellOf(GroupWith(kBoris));
                          savedGold = Human().Gold;
                          ClickCell(saved.x - 2, saved.y + 1);
                      }});
    script.push_back({"a step away from the saved place",
                      [&] { return Idle() && CellOf(GroupWith(kBoris)).x != saved.x; },
                      [&] { ClickOn(Game->CommandPad->Buttons[pbMainMenu]); }});
    script.push_back({"the main menu again", [] { return MainMenu->IsVisible() && MainMenu->LoadButton->IsEnabled(); },
                      [] {}});
    script.push_back({"Nahrať", Frames(2), [&] { ClickOn(MainMenu->LoadButton); }});
    script.push_back({"the load page", [] { return MainMenu->Page == mpLoad && LoadRow() >= 0; },
                      [&] { ClickMenuRow(MainMenu->LoadListBox, LoadRow()); }});
    script.push_back({"the newest save chosen", [] { return MainMenu->LoadListBox->Selected == LoadRow(); },
                      [&] { ClickOn(MainMenu->LoadConfirmButton); }});
    script.push_back({"the saved game again", [&] { return !MainMenu->IsVisible() && !LoadingScreen->IsVisible() && Idle(); },
                      [&] {
                          EXPECT_EQ(CellOf(GroupWith(kBoris)).x, saved.x);
                          EXPECT_EQ(CellOf(GroupWith(kBoris)).y, saved.y);
                          EXPECT_EQ(Human().Gold, savedGold);
                          EXPECT_EQ(Game->Mission, 1);
                      }});
    // A map spell from the spell book: the mage's Liečenie on his own group.
    script.push_back({"the mage's group selected by the pad", [&] {
                          if (!Idle()) return false;
                          if (Selected() == GroupWith(mage)) return true;
                          ClickOn(Game->CommandPad->Buttons[pbNextGroup]);
                          return false;
                      },
                      [] {}});
    script.push_back({"the mage's group in view", [&] { return Scrolled(CellOf(GroupWith(mage)).x, CellOf(GroupWith(mage)).y)(); },
                      [] {}});
    // The unit panels slide in before their buttons can be clicked.
    script.push_back({"the mage's panel in place", Frames(40),
                      [&] {
                          TGroup* g = GroupWith(mage);
                          int slot = 0;
                          while (g->Units[slot]->ID != mage) ++slot;
                          ClickOn(Game->GroupPanel->Panels[slot]->SpellBookButton);
                      }});
    script.push_back({"the spell book", [&] { return Shown<TSpellSelectDialog>() != nullptr; },
                      [&] {
                          TSpellSelectDialog& book = *Shown<TSpellSelectDialog>();
                          const auto& list = book.CurrentList();
                          int position = -1;
                          for (size_t i = 0; i < list.size(); ++i)
                              if (list[i].Spell->ID == 1) position = int(i);
                          ASSERT_GE(position, 0) << "Liečenie on the book's first page";
                          int32_t x = 0, y = 0;
                          book.EntryPosition(position / book.Rows, position % book.Rows, x, y);
                          ClickAt(x + 60, y + 20);
                      }});
    script.push_back({"Liečenie waits for its target", [&] { return Game->PendingSpell == 1 && !Shown<TSpellSelectDialog>(); },
                      [&] {
                          mana = S().Units.FindByID(mage)->Stats.Mana.Value;
                          ClickCell(CellOf(GroupWith(mage)).x, CellOf(GroupWith(mage)).y);
                      }});
    script.push_back({"Liečenie cast", [&] { return Idle() && S().Units.FindByID(mage)->Stats.Mana.Value < mana; }, [] {}});
    // The toll keeper speaks when he is met; he is paid.
    script.push_back(Pursue("Boris meets the toll keeper", [] { return GroupWith(kBoris); },
                            [] { return CellOf(GroupOfPlayer(2)); }, [&] { return Talking("Zaplatíš päťdesiat"); }));
    script.push_back({"the toll paid", [] { return true; }, [&] { gold = Human().Gold; ClickOn(Answer("Zaplatím")); }});
    script.push_back({"the toll keeper lets him go", [&] { return Idle() && Read("Múdre rozhodnutie"); },
                      [&] { EXPECT_EQ(Human().Gold, gold - 50); }});
    // Lipovec's garrison fought at its gate; the city taken wins the mission.
    // The first attack on the gate is withdrawn from at once; the next one takes the village.
    script.push_back({"the first attack on Lipovec will be withdrawn", [] { return true; }, [&] { retreatOnce = true; }});
    // Until the whole village has been seen it cannot be clicked: first to the road below it.
    script.push_back(Pursue(
        "Boris takes Lipovec", [] { return GroupWith(kBoris); },
        [] { return Human().CanSee(CityNamed("Lipovec")) ? DXWin::TPoint{27, 6} : DXWin::TPoint{27, 8}; },
        [&] { return Read("Víťazstvo! Lipovec je tvoj."); }));
    // Mission 2 starts with its own army and gold (what the first mission earned stays behind);
    // the creatures met so far are known.
    script.push_back({"the briefing of mission 2", [&] { return Game->Mission == 2 && Shown<TScenarioBookWindow>(); },
                      [&] {
                          EXPECT_EQ(Human().Gold, 300);
                          const auto& seen = Human().SeenPrototypes;
                          EXPECT_NE(std::find(seen.begin(), seen.end(), kSkeleton), seen.end());
                          EXPECT_TRUE(GroupWith(kBoris) && GroupWith(kVanda));
                          Shot("campaign/mission2-briefing");
                          application_.Quit();
                      }});
    PlayCampaign(std::move(script));
    EXPECT_EQ(done.back(), "the briefing of mission 2");
    EXPECT_LE(wonOnDay, 12) << "a mission for a player who knows it is won in well under twenty rounds";
    // Each talk as its script means it: the warning once, the ruin quiet only once it is empty.
    int warnings = 0;
    for (const std::string& page : pages) warnings += page.find("Kostlivci! Do zbrane!") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(quietBesideTheDead);
    EXPECT_TRUE(retreated);
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
}

}  // namespace
