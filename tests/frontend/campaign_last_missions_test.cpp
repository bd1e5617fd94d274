// The sample campaign's last missions played: mission 2 won from its mission-start save, its army
// carried over on the transfer screen, and mission 3 begun (the army gathered by the heroes, a
// fight with a combat spell from the book).
#include <algorithm>

#include "definitions/global_data.h"
#include "frontend/credits_window.h"
#include "screens/army_transfer_screen.h"
#include "support/campaign_play.h"

using namespace FrontendTest;

namespace {

constexpr int32_t kMission3Gold = 200;  // player 1's own gold in mission 3

TUnit* InList(Data::TDataList<TUnit>& list, int32_t id) {
    for (TUnit* unit : list)
        if (unit->ID == id) return unit;
    return nullptr;
}

// Mission 2 from its start: Vanda leads the way through the pass, Boris breaks the camp below it
// and takes the castle; its survivors go on to mission 3 through the transfer screen.
TEST_F(Campaign, TheSecondMissionIsWonByPlayAndItsArmyCarriedOver) {
    maxPasses = 60000;
    msPerPass = 40;
    readPages = true;
    int32_t camp = 0, wolves = 0;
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
                          application_.Quit();
                      }});
    PlayCampaign(std::move(script));
    EXPECT_EQ(done.back(), "Vanda's spell cast");
    EXPECT_GT(autoRounds, 0);
    EXPECT_LE(wonOnDay, 12) << "a mission for a player who knows it is won in well under twenty rounds";
    // The camp's fires are told of once.
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [](const std::string& p) { return p.find("horia ohne") != std::string::npos; }), 1);
    EXPECT_TRUE(backend_->ShownMessages().empty()) << backend_->ShownMessages().front().text;
}

}  // namespace
