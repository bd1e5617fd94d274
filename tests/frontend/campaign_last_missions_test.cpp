// The sample campaign's last missions played: mission 2 won from its mission-start save, its army
// carried over on the transfer screen, and mission 3 won (the army gathered by the heroes and
// Zimovisko's tavern, fights with combat spells from the book, the dragon brought down, a fight of
// the computer players watched as it runs on the map by itself, and the keep taken), to the
// credits and back to the menu.
#include <algorithm>

#include "definitions/global_data.h"
#include "frontend/credits_window.h"
#include "screens/army_transfer_screen.h"
#include "support/campaign_play.h"

using namespace FrontendTest;

namespace {

constexpr int32_t kMission3Gold = 200;  // player 1's own gold in mission 3
constexpr int32_t kKnight = 1, kWolf = 4, kDragon = 6;  // unit kinds

TUnit* InList(Data::TDataList<TUnit>& list, int32_t id) {
    for (TUnit* unit : list)
        if (unit->ID == id) return unit;
    return nullptr;
}

// A fight resolved on the map, its marker shown over it.
bool QuickFightShown() {
    return Game->FightScreen && Game->FightScreen.Window()->IsVisible() && Game->FightScreen->MarkerMode;
}

// Mission 2 from its start: Vanda leads the way through the pass, Boris breaks the camp below it
// and takes the castle; its survivors go on to mission 3 through the transfer screen. There the
// knights join the heroes, Vanda fights the forest's wolves with a spell and hires a knight and a
// mage at Zimovisko; both heroes' groups march on the dragon, Boris's first each round, so that
// the dragon has spent its strength on him when Vanda's spells come; after a night in which its
// scattered skeletons fall on a wolf in the army's sight, the keep taken wins the campaign, and
// the credits roll.
TEST_F(Campaign, TheLastMissionsAreWonByPlayToTheCredits) {
    maxPasses = 60000;
    msPerPass = 40;
    readPages = true;
    int32_t camp = 0, wolves = 0;
    int32_t dragon = 0, secondWonOn = 0, price = 0, skeletons = 0, wolf = 0;
    int inside = 0, rounds = 0, scroll = 0;
    uint64_t markerFrame = 0;
    bool markerShot = false;
    std::vector<Step> script = FromMissionStart(2, [] {
        Game->LoadScenario(Data2::GlobalData->Campaign.Names[1], 2);
        Game->SaveMissionStart();
        Game->CloseScenario();
    });
    script.push_back({"the briefing of mission 2", [&] { return Game->Mission == 2 && Shown<TScenarioBookWindow>(); },
                      [&] {
                          camp = S().FindGroupAt(23, 15, nullptr)->GetLeader()->ID;
                          ClickOn(Shown<TScenarioBookWindow>());
                      }});
    script.push_back({"Vanda knows the way", [&] { return Idle() && Read("Poznám chodník"); }, [] {}});
    script.push_back(Pursue("Vanda crosses the pass", [] { return GroupWith(kVanda); },
                            [] { return DXWin::TPoint{15, 15}; }, [&] { return Read("Sme na druhej strane"); }));
    script.push_back(Pursue("Boris breaks the camp", [] { return GroupWith(kBoris); },
                            [&] { return CellOf(GroupWith(camp)); }, [&] { return GroupWith(camp) == nullptr; }));
    // The fights at the castle are left to the automatic orders.
    script.push_back({"the castle's fights will run by themselves", [] { return true; }, [&] { autoOnce = true; }});
    script.push_back(Pursue("Boris takes the castle", [] { return GroupWith(kBoris); },
                            [&] { return DXWin::TPoint{27, 14}; },
                            [&] { return Read("Víťazstvo! Hrad Čierna skala padol."); }));
    // Every survivor of mission 2 is offered, as he left it; the heroes mission 3 needs are
    // already taken along and cannot be put back.
    script.push_back({"the army transfer screen", [&] { return Game->Mission == 3 && Shown<TTransferWindow>(); },
                      [&] {
                          secondWonOn = wonOnDay;
                          TTransfer& t = Game->Transfer;
                          EXPECT_EQ(t.AvailableUnits.Count() + t.TransferredUnits.Count(), int(survivors.size()));
                          for (const Survivor& s : survivors) {
                              TUnit* unit = InList(t.AvailableUnits, s.id);
                              if (!unit) unit = InList(t.TransferredUnits, s.id);
                              ASSERT_NE(unit, nullptr) << s.id;
                              EXPECT_EQ(unit->Stats.Level, s.level) << s.id;
                              EXPECT_EQ(unit->Stats.Experiences, s.experiences) << s.id;
                          }
                          for (int32_t hero : {kBoris, kVanda}) {
                              TUnit* unit = InList(t.TransferredUnits, hero);
                              ASSERT_NE(unit, nullptr) << hero;
                              EXPECT_EQ(unit->TransferFlags[0], 1) << "locked";
                          }
                      }});
    script.push_back({"every unit taken along",
                      [&] {
                          TTransferWindow& w = *Shown<TTransferWindow>();
                          if (w.Drag.Active()) return false;
                          if (Game->Transfer.AvailableUnits.Count() == 0 || !w.CanTransferMore()) return true;
                          DragFace(w.AvailableGrid, 0, w.TransferredGrid, Game->Transfer.TransferredUnits.Count());
                          return false;
                      },
                      [&] {
                          EXPECT_EQ(Game->Transfer.AvailableUnits.Count(), 0);
                          ClickOn(Shown<TTransferWindow>()->DoneButton);
                      }});
    // On mission 3's map: the heroes under their own IDs, every other survivor as the same kind
    // with the same experience, and the gold of mission 2 added to the mission's own.
    script.push_back({"the briefing of mission 3", [&] { return Shown<TScenarioBookWindow>() != nullptr; },
                      [&] {
                          EXPECT_EQ(Human().Gold, kMission3Gold + wonGold);
                          std::vector<TUnit*> army;
                          for (TUnit* unit : S().Units)
                              if (unit->GetPlayer() == &Human() && !unit->IsForHire()) army.push_back(unit);
                          EXPECT_EQ(army.size(), survivors.size());
                          for (const Survivor& s : survivors) {
                              auto same = [&](TUnit* u) {
                                  return u->Prototype->ID == s.prototype && u->Stats.Experiences == s.experiences &&
                                         u->Stats.Level == s.level && (u->ID == s.id || (s.id != kBoris && s.id != kVanda));
                              };
                              EXPECT_NE(std::find_if(army.begin(), army.end(), same), army.end()) << s.id;
                          }
                          ClickOn(Shown<TScenarioBookWindow>());
                      }});
    script.push_back({"the dragon sleeps", [&] { return Idle() && Read("Drak spí"); }, [] {}});
    // The army is placed one unit a group: each knight joins a hero.
    script.push_back(JoinHero("a knight joins Boris", kBoris));
    script.push_back(JoinHero("a knight joins Vanda", kVanda));
    // Vanda and her knight go for the wolves in the forest; she fights them with a spell from
    // her book, given by clicks on the fight screen.
    script.push_back({"the wolves in the forest", [&] { return Idle(); },
                      [&] {
                          int groups = 0;
                          for (TMapObject* o : S().Objects)
                              groups += o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == 1;
                          EXPECT_EQ(groups, 2) << "the heroes lead the whole army";
                          // The map's only wild group.
                          ASSERT_NE(GroupOfPlayer(0), nullptr);
                          wolves = GroupOfPlayer(0)->GetLeader()->ID;
                          ASSERT_NE(GroupOf(2, kDragon), nullptr);
                          dragon = GroupOf(2, kDragon)->GetLeader()->ID;
                          castBy = kVanda;
                      }});
    script.push_back(Pursue("Vanda meets the wolves", [] { return GroupWith(kVanda); },
                            [&] { return CellOf(GroupWith(wolves)); }, [&] { return cast.spell != 0 && !FightShown(); }));
    script.push_back({"Vanda's spell cast", [&] { return Idle(); },
                      [&] {
                          EXPECT_EQ(cast.caster, kVanda);
                          const int index = Data2::GlobalData->IndexOfSpellPrototype(cast.spell);
                          ASSERT_GE(index, 0);
                          EXPECT_EQ(Data2::GlobalData->SpellPrototypes[index].Category, scCombat);
                          TUnit* vanda = S().Units.FindByID(kVanda);
                          ASSERT_NE(vanda, nullptr);
                          EXPECT_LT(vanda->Stats.Mana.Value, cast.mana) << "the spell cost its mana";
                      }});
    // Vanda hires a knight and a mage at Zimovisko's tavern; each waits inside until it is taken
    // into her group on the city's overview.
    script.push_back(Pursue("Vanda walks to Zimovisko", [] { return GroupWith(kVanda); }, [] { return DXWin::TPoint{6, 28}; },
                            [] { return CityShown(); }, 3));
    script.push_back({"Zimovisko's screen", [&] { return CityShown() && Game->CityScreen->GroupGrid->IsVisible(); },
                      [&] {
                          EXPECT_EQ(Game->CityScreen->City->Name, FrontendTest::Cp("Zimovisko"));
                          ClickOn(Game->CityScreen->BuildingButtons[0]);
                      }});
    for (int32_t kind : {kKnight, kMage}) {
        script.push_back({"the tavern", [&] { return !Shown<TTalkDialog>() && Game->CityScreen->HireGrid->IsVisible(); },
                          [&, kind] {
                              TCity& city = *Game->CityScreen->City;
                              int index = -1;
                              for (int i = 0; i < city.UnitsForHire.Count(); ++i)
                                  if (city.UnitsForHire[i]->Prototype->ID == kind) index = i;
                              ASSERT_GE(index, 0) << kind;
                              const TUnitStats& stats = city.UnitsForHire[index]->Stats;
                              price = stats.HirePrice * stats.Level;
                              inside = city.UnitsInside.Count();
                              ClickFace(Game->CityScreen->HireGrid, index);
                          }});
        script.push_back({"the unit picked",
                          [&, kind] {
                              TCityWindow& city = *Game->CityScreen.get();
                              return city.HireIndex >= 0 && city.HireIndex < city.City->UnitsForHire.Count() &&
                                     city.City->UnitsForHire[city.HireIndex]->Prototype->ID == kind;
                          },
                          [&] {
                              gold = Human().Gold;
                              ClickOn(Game->CityScreen->SecondServiceButton);
                          }});
        script.push_back({"the unit hired, waiting inside", [&] { return Game->CityScreen->City->UnitsInside.Count() == inside + 1; },
                          [&, kind] {
                              EXPECT_EQ(Game->CityScreen->City->UnitsInside[inside]->Prototype->ID, kind);
                              EXPECT_EQ(Human().Gold, gold - price);
                          }});
    }
    script.push_back({"out of the tavern", [&] { return Game->CityScreen->HireGrid->IsVisible(); },
                      [&] { ClickOn(Game->CityScreen->LeaveButton); }});
    script.push_back({"the hired units join Vanda",
                      [&] {
                          TCityWindow& city = *Game->CityScreen.get();
                          if (city.Building != kBuildingOverview || !city.InsideGrid->IsVisible() || city.Drag.Active())
                              return false;
                          const int count = city.City->StandingGroup->GetUnitCount();
                          if (city.City->UnitsInside.Count() == 0 || count == kGroupSlots) return true;
                          DragFace(city.InsideGrid, 0, city.GroupGrid, count);
                          return false;
                      },
                      [&] {
                          EXPECT_EQ(Game->CityScreen->City->UnitsInside.Count(), 0);
                          EXPECT_EQ(Game->CityScreen->City->StandingGroup->GetUnitCount(), kGroupSlots);
                          ClickOn(Game->CityScreen->LeaveButton);
                      }});
    // Out by the gate, to Boris's side.
    script.push_back({"the map, Vanda at the gate", [&] { return !CityShown() && Game->MapWindow.Window()->IsVisible(); },
                      [&] { ClickCell(6, 30); }});
    script.push_back({"Vanda out on the map beside Boris",
                      [&] { return Idle() && GroupWith(kVanda) && CellOf(GroupWith(kVanda)).y == 30; },
                      [&] {
                          EXPECT_EQ(GroupWith(kVanda)->GetUnitCount(), kGroupSlots);
                          castEachRound = kVanda;
                          rounds = fightRounds;
                      }});
    script.push_back(PursueTogether("the heroes bring the dragon down",
                                    {{[] { return GroupWith(kBoris); }, [&] { return CellOf(GroupWith(dragon)); }},
                                     {[] { return GroupWith(kVanda); }, [&] { return CellOf(GroupWith(dragon)); }}},
                                    [&] { return GroupWith(dragon) == nullptr; }, 12));
    script.push_back({"the dragon is dead", [&] { return Idle(); },
                      [&] {
                          EXPECT_GT(fightRounds, rounds) << "fought on the fight screen";
                          TUnit* unit = S().Units.FindByID(dragon);
                          EXPECT_TRUE(!unit || unit->IsDead());
                          EXPECT_EQ(Game->Mission, 3);
                          // The victory is told on the keep's screen, while the keep is the player's.
                          atVictory = [&] {
                              TCity* keep = CityNamed("Dračí hrad");
                              ASSERT_NE(keep, nullptr);
                              EXPECT_EQ(keep->Owner, 1);
                              EXPECT_NE(GroupWith(kBoris), nullptr) << "Boris lives";
                          };
                      }});
    // The dragon's fall scatters its skeletons into a wolf by the keep: the army waits a night
    // and, in the computer players' turn, watches the two fight it out by themselves: a quick
    // fight, its marker over the map while it runs, no fight screen; by morning one is gone.
    script.push_back({"the night after the dragon's fall", [&] { return Idle(); },
                      [&] {
                          ASSERT_NE(GroupOf(2, kSkeleton), nullptr);
                          rounds = fightRounds;
                          ClickOn(Game->CommandPad->Buttons[pbEndTurn]);
                      }});
    script.push_back({"the night's question", [&] { return Shown<THorizYesNoDialog>() != nullptr; },
                      [&] { ClickOn(Shown<THorizYesNoDialog>()->YesButton); }});
    script.push_back({"a quick fight begins on the map", [&] { return QuickFightShown(); },
                      [&] {
                          const TFightState& fight = Game->FightScreen->Fight;
                          ASSERT_TRUE(fight.Attacker && fight.Defender);
                          EXPECT_EQ(fight.Attacker->PlayerIndex, 2);
                          EXPECT_EQ(fight.Attacker->GetLeader()->Prototype->ID, kSkeleton);
                          EXPECT_EQ(fight.Defender->PlayerIndex, 0);
                          EXPECT_EQ(fight.Defender->GetLeader()->Prototype->ID, kWolf);
                          EXPECT_TRUE(Human().CanSee(fight.Attacker) && Human().CanSee(fight.Defender)) << "in the army's sight";
                          skeletons = fight.Attacker->GetLeader()->ID;
                          wolf = fight.Defender->GetLeader()->ID;
                      }});
    // How long the marker stays follows how long the planners took: the first frame drawn with
    // it is looked at, and the step ends when it is gone.
    script.push_back({"the quick fight runs under its marker",
                      [&] {
                          if (!QuickFightShown()) return true;
                          const uint64_t frames = backend_->GetWindow().PresentedFrames();
                          if (!markerFrame) markerFrame = frames;
                          if (!markerShot && frames > markerFrame) {
                              markerShot = true;
                              EXPECT_NE(Game->FightScreen->MarkerSprite, nullptr);
                              Shot("campaign/quick-fight");
                          }
                          return false;
                      },
                      [&] { EXPECT_TRUE(markerShot) << "the marker was drawn on the map"; }});
    script.push_back({"the morning after the quick fight", [&] { return S().Day == 12 && Idle(); },
                      [&] {
                          EXPECT_EQ(fightRounds, rounds) << "nothing fought on the fight screen";
                          EXPECT_EQ(GroupWith(wolf), nullptr) << "the wolf fell to the skeletons";
                          EXPECT_NE(GroupWith(skeletons), nullptr);
                      }});
    script.push_back(PursueTogether("the keep taken",
                                    {{[] { return GroupWith(kBoris); }, [] { return DXWin::TPoint{34, 20}; }},
                                     {[] { return GroupWith(kVanda); }, [] { return DXWin::TPoint{34, 20}; }}},
                                    [&] { return Read("Víťazstvo! Drak je porazený a Dračí hrad je tvoj."); }, 6));
    // The last video, then the credits over their pictures, rolling up until a click ends them.
    script.push_back({"the credits", [&] { return Shown<TCreditsWindow>() != nullptr; },
                      [&] {
                          EXPECT_FALSE(Game->Scenario) << "the campaign is over";
                          EXPECT_FALSE(Shown<TCreditsWindow>()->Lines.empty());
                          scroll = Shown<TCreditsWindow>()->Scroll;
                      }});
    script.push_back({"the credits roll", Frames(60),
                      [&] {
                          TCreditsWindow& credits = *Shown<TCreditsWindow>();
                          EXPECT_GT(credits.Scroll, scroll);
                          EXPECT_NE(credits.CurrentBackground, nullptr);
                          Shot("campaign/credits");
                          ClickOn(&credits);
                      }});
    script.push_back({"the menu after the credits", [&] { return MainMenu && MainMenu->IsVisible() && !Shown<TCreditsWindow>(); },
                      [&] {
                          EXPECT_TRUE(MainMenu->StartButton->IsEnabled());
                          application_.Quit();
                      }});
    PlayCampaign(std::move(script));
    EXPECT_EQ(done.back(), "the menu after the credits");
    EXPECT_GT(autoRounds, 0);
    EXPECT_LE(secondWonOn, 12) << "a mission for a player who knows it is won in well under twenty rounds";
    EXPECT_LE(wonOnDay, 12) << "the last mission too";
    EXPECT_EQ(wonMission, 3);
    // The camp's fires are told of once.
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [](const std::string& p) { return p.find("horia ohne") != std::string::npos; }), 1);
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
}

}  // namespace
