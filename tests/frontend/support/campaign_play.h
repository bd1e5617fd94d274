// The sample campaign played as a player plays it: every input is a click or a pointer move posted
// to the window at the place where the control is drawn, and each step first waits for what must
// be on the screen. Nothing calls into the rules; the world is only read, to know where things
// stand and to check what the player sees. The computer players move by themselves between the
// turns, so the steps look for the groups where they are; the seed comes from the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/fight_state.h"
#include "definitions/unit_prototype.h"
#include "engine/dx_group.h"
#include "foundation/random.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/save_game_list.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "screens/city_screen.h"
#include "screens/face_grid.h"
#include "screens/fight_dialog.h"
#include "screens/merchant_offer_list.h"
#include "session/command_pad.h"
#include "session/game.h"
#include "session/map_window.h"
#include "session/group_panel.h"
#include "session/spell_book.h"
#include "session/unit_panel.h"
#include "session/talk_dialog.h"
#include "support/played_game.h"
#include "widgets/briefing.h"
#include "widgets/game_choice.h"
#include "widgets/game_label.h"
#include "widgets/message_dialog.h"
#include "widgets/parchment.h"
#include "widgets/sprite_button.h"
#include "widgets/text_button.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace FrontendTest {

using namespace Main;
using namespace GameData;

constexpr int32_t kBoris = 900, kVanda = 901;  // the heroes' IDs in every mission
constexpr int32_t kSkeleton = 5;  // unit kinds
constexpr int32_t kMage = 3;

inline std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

class Campaign : public FrontendTest::PlayedGame {
protected:
    // Sound plays in real time on its own thread; without a device the game waits for nothing
    // that the machine's speed decides.
    Campaign() { sound = SessionTest::Sound::None; }
    static TScenario& S() { return *Game->Scenario; }
    static TPlayer& Human() { return *S().Players[1]; }
    // The screen point of a cell's centre as the map window shows it now.
    static DXWin::TPoint CellPoint(int column, int row) {
        const Platform::TRect r = Game->MapWindow.Window()->GetScreenRect();
        return {r.left + column * 40 + 20 - S().ScrollX, r.top + row * 40 + 20 - S().ScrollY};
    }
    // The cell's centre lies on the map window where no panel covers it, away from the edges
    // where the pointer scrolls.
    static bool InView(int column, int row) {
        const DXWin::TPoint p = CellPoint(column, row);
        if (p.x < 15 || p.x > 785 || p.y < 15 || p.y > 585) return false;
        return DXWin::WindowSystem->GetWindowAt(p.x, p.y) == Game->MapWindow.Window();
    }
    void RightClickAt(int x, int y) {
        MoveMouse(x, y);
        backend_->InjectMessage(Platform::WM_RBUTTONDOWN, Platform::MK_RBUTTON, Platform::MakeLParam(x, y));
        backend_->InjectMessage(Platform::WM_RBUTTONUP, 0, Platform::MakeLParam(x, y));
    }
    void MoveMouse(int x, int y) {
        backend_->GetWindow().SetCursorPosition(x, y);
        backend_->InjectMessage(Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(x, y));
    }
    // A talk page is up, unrolled, and its text holds these words.
    bool Talking(const char* words) {
        TTalkDialog* talk = Shown<TTalkDialog>();
        if (!talk || talk->AnimationState != asIdle) return false;
        return Texts(talk).find(Cp(words)) != std::string::npos;
    }
    // The texts of a window's labels and answer lines, in order.
    static std::string Texts(DXWin::TDXControl* root) {
        std::string all;
        if (auto* text = dynamic_cast<TClippedText*>(root)) all += text->Text + "\n";
        if (auto* group = dynamic_cast<DXWin::TDXGroup*>(root))
            for (DXWin::TDXControl* child : group->Children) all += Texts(child);
        return all;
    }
    // The answer line of the shown talk page that starts with these words.
    TGameChoice* Answer(const char* words) {
        TTalkDialog* talk = Shown<TTalkDialog>();
        if (!talk) return nullptr;
        for (DXWin::TDXControl* child : talk->Children)
            if (auto* choice = dynamic_cast<TGameChoice*>(child); choice && choice->Text.rfind(Cp(words), 0) == 0) return choice;
        return nullptr;
    }
    bool Read(const char* words) const {
        for (const std::string& page : pages)
            if (page.find(words) != std::string::npos) return true;
        return false;
    }
    static TGroup* Selected() { return Human().GetSelectedGroup(); }
    // A click on a cell of the map; a cell out of view is scrolled to first, as the player does
    // with the pointer at the screen's edge.
    void ClickCell(int column, int row) {
        ASSERT_TRUE(InView(column, row)) << column << "," << row;
        const DXWin::TPoint p = CellPoint(column, row);
        ClickAt(p.x, p.y);
    }
    // Ready once the cell is in view: until then the pointer rests at the screen's edge towards it,
    // which scrolls the map; then it comes back to the middle of the map.
    std::function<bool()> Scrolled(int column, int row) {
        return [this, column, row] {
            if (InView(column, row)) {
                MoveMouse(300, 250);
                return true;
            }
            const DXWin::TPoint p = CellPoint(column, row);
            const int x = p.x < 15 ? 0 : p.x > 560 ? 799 : 300;
            const int y = p.y < 15 ? 0 : p.y > 430 ? 599 : 250;
            MoveMouse(x, y);
            return false;
        };
    }
    void ClickRow(TSpellListBox* box, int row) {
        const Platform::TRect r = box->GetScreenRect();
        ClickAt((r.left + r.right) / 2, r.top + (row - box->TopRow) * 72 + 36);
    }
    DXWin::TPoint FacePoint(TFaceControl* grid, int index) {
        const int row = index / grid->Columns, column = index % grid->Columns;
        const Platform::TRect face = grid->GetFaceRect(row - grid->FirstRow(), column);
        return grid->ClientToScreen({(face.left + face.right) / 2, (face.top + face.bottom) / 2});
    }
    // A unit's face pressed, carried over and let go on another grid's cell.
    void DragFace(TFaceControl* from, int fromIndex, TFaceControl* to, int toIndex) {
        const DXWin::TPoint a = FacePoint(from, fromIndex), b = FacePoint(to, toIndex);
        MoveMouse(a.x, a.y);
        backend_->InjectMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, Platform::MakeLParam(a.x, a.y));
        for (int i = 1; i <= 8; ++i) {
            const int x = a.x + (b.x - a.x) * i / 8, y = a.y + (b.y - a.y) * i / 8;
            backend_->GetWindow().SetCursorPosition(x, y);
            backend_->InjectMessage(Platform::WM_MOUSEMOVE, Platform::MK_LBUTTON, Platform::MakeLParam(x, y));
        }
        backend_->InjectMessage(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(b.x, b.y));
    }
    void ClickFace(TFaceControl* grid, int index) {
        const int row = index / grid->Columns, column = index % grid->Columns;
        const Platform::TRect face = grid->GetFaceRect(row - grid->FirstRow(), column);
        const DXWin::TPoint p = grid->ClientToScreen({(face.left + face.right) / 2, (face.top + face.bottom) / 2});
        ClickAt(p.x, p.y);
    }
    // Nothing moves or waits on the screen: the player's own turn, no page, fight, city or
    // question open, no own group walking.
    bool Idle() {
        if (!Game || !Game->Active || !Game->Scenario || S().CurrentPlayerIndex != 1 || S().IsBusy()) return false;
        if (Shown<TTalkDialog>() || Shown<THorizYesNoDialog>() || FightShown() || CityShown()) return false;
        for (TMapObject* o : S().Objects)
            if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == 1 &&
                (static_cast<TGroup*>(o)->State != kGroupIdle || static_cast<TGroup*>(o)->Command != 0))
                return false;
        return Human().Mailbox.Kind == 0;
    }
    // The workers that think while the screen waits: the loading screen's, a computer player's
    // between the actions it posts, and a fight's planner.
    bool ClockHeld() override {
        if (LoadingScreen && LoadingScreen->IsLoading() && LoadingScreen->Worker->IsRunning()) return true;
        if (!OnMap()) return false;
        if (Game->FightScreen && Game->FightScreen->Fight.HasAIThread() && !Game->FightScreen->Fight.PlannerDone) return true;
        TPlayer* player = S().GetCurrentPlayer();
        return player && player->Controller == kControllerComputer && player->WorkerThread.joinable() &&
               !player->HasAction() && player->GetResult() != arPending;
    }
    static bool FightShown() { return Game && Game->FightScreen && Game->FightScreen.Window()->IsVisible() && !Game->FightScreen->MarkerMode; }
    static bool CityShown() { return Game && Game->CityScreen && Game->CityScreen.Window()->IsVisible(); }
    // Between two missions there is no map to look at.
    static bool OnMap() { return Game && Game->Scenario; }
    static TGroup* GroupWith(int32_t unitID) {
        if (!OnMap()) return nullptr;
        TUnit* unit = S().Units.FindByID(unitID);
        return unit ? unit->GetGroup() : nullptr;
    }
    static TGroup* GroupOf(int player, int prototype) {
        if (!OnMap()) return nullptr;
        for (TMapObject* o : S().Objects)
            if (o->Kind == kMapObjectGroup) {
                auto* g = static_cast<TGroup*>(o);
                if (g->PlayerIndex == player && g->GetLeader() && g->GetLeader()->Prototype->ID == prototype) return g;
            }
        return nullptr;
    }

    // What the player does whenever it comes: a page without answers is read and clicked away
    // (its words kept), and a fight on the screen is fought by clicks: each own unit is clicked,
    // then its target, and the orders confirmed.
    std::vector<std::string> pages;
    int fightRounds = 0;
    bool readPages = false;
    bool retreatOnce = false, retreated = false;
    bool quietBesideTheDead = false;
    // One fight with a combat spell from the book, and one left to the automatic orders.
    int32_t castBy = 0;  // the unit that casts in its next fight
    int32_t castEachRound = 0;  // a unit that casts in every round while it can pay for a spell
    bool autoOnce = false, autoFight = false, confirmed = false;
    int autoRounds = 0;
    struct Cast {
        int32_t caster = 0, spell = 0, mana = 0;
    } cast;
    int32_t wonOnDay = 0, wonGold = 0, wonMission = 0;
    // Called while a mission's victory page is on the screen, the map still there to look at.
    std::function<void()> atVictory;
    // The page on the screen and the frame it was first seen complete at.
    std::string pageText;
    uint64_t pageFrame = 0;
    // The player's living units when the mission was won: they go on into the next one.
    struct Survivor {
        int32_t id, prototype;
        int16_t level, experiences;
    };
    std::vector<Survivor> survivors;
    bool Interlude() {
        if (TTalkDialog* talk = Shown<TTalkDialog>(); talk && readPages) {
            if (talk->AnimationState != asIdle || talk->ChoiceCount > 0 || talk->AnswerPosted) return talk->ChoiceCount == 0;
            // A page is read once the window has shown it whole.
            const uint64_t frames = backend_->GetWindow().PresentedFrames();
            if (std::string text = Texts(talk); text != pageText) {
                pageText = std::move(text);
                pageFrame = frames;
            }
            if (frames < pageFrame + 2) return true;
            pageText.clear();
            pages.push_back(Platform::Cp1250ToUtf8(Texts(talk)));
            if (pages.back().find("ticho ako v hrobe") != std::string::npos && GroupOf(0, kSkeleton)) quietBesideTheDead = true;
            // The end of each mission, looked at.
            if (pages.back().find("Víťazstvo!") != std::string::npos) {
                Shot("campaign/mission" + std::to_string(Game->Mission) + "-won");
                if (atVictory) atVictory();
                wonMission = Game->Mission;
                wonOnDay = S().Day;
                wonGold = Human().Gold;
                survivors.clear();
                for (TUnit* unit : S().Units)
                    if (unit->GetPlayer() == &Human() && !unit->IsDead() && !unit->IsForHire()) survivors.push_back({unit->ID, unit->Prototype->ID, unit->Stats.Level, unit->Stats.Experiences});
            }
            ClickOn(talk);
            return true;
        }
        if (!FightShown()) {
            autoFight = false;
            return false;
        }
        TFightDialog& f = *Game->FightScreen.get();
        const int side = f.Fight.GetUnit(0) && f.Fight.GetUnit(0)->GetPlayer() == &Human() ? 0 : 3;
        // The spell book stays open over the fight until a spell is chosen from it.
        if (TSpellSelectDialog* book = Shown<TSpellSelectDialog>(); book && castBy) {
            // An offensive spell the caster can pay for, on the first spread of its school's tab.
            auto castable = [book](const TSpellSelectDialog::TSpellInfo& e) {
                return e.Spell->Type == stOffensive && e.Spell->ManaCost <= book->Unit->Stats.Mana.Value;
            };
            const auto& list = book->CurrentList();
            for (size_t i = 0; i < list.size() && i < size_t(2 * book->Rows); ++i)
                if (castable(list[i])) {
                    int32_t x = 0, y = 0;
                    book->EntryPosition(int(i) / book->Rows, int(i) % book->Rows, x, y);
                    ClickAt(x + 60, y + 20);
                    return true;
                }
            for (int tab = 0; tab < kSpellSchools; ++tab)
                if (tab != book->CurrentTab && book->Tabs[tab] &&
                    std::any_of(book->Lists[tab].begin(), book->Lists[tab].end(), castable)) {
                    ClickOn(book->Tabs[tab]);
                    return true;
                }
            ADD_FAILURE() << "no offensive spell in the book";
            castBy = 0;
            return true;
        }
        // The side's orders confirmed: nothing more until the round has gone on.
        if (f.Phase != fpAttackerOrders && f.Phase != fpDefenderOrders) {
            confirmed = false;
            if (castEachRound) castBy = castEachRound;
        }
        if (confirmed || f.Phase != (side == 0 ? fpAttackerOrders : fpDefenderOrders) || !f.ConfirmButton->IsVisible() ||
            !f.ConfirmButton->IsEnabled() || f.Decision != fdNone)
            return true;
        // A fight left at once when the script asks: the attackers withdraw, paying for it.
        if (retreatOnce && side == 0 && f.LeaveButton->IsVisible() && f.LeaveButton->IsEnabled()) {
            ClickOn(f.LeaveButton);
            retreatOnce = false;
            retreated = true;
            return true;
        }
        // The fight left to the automatic orders: asked for again each round.
        if (autoOnce || autoFight) {
            autoOnce = false;
            autoFight = true;
            ++autoRounds;
            ClickOn(f.AutoButton);
            return true;
        }
        int target = -1;
        for (int slot = 3 - side; slot < 6 - side; ++slot)
            if (f.Fight.GetUnit(slot) && !f.Fight.GetUnit(slot)->IsDead()) {
                target = slot;
                break;
            }
        if (target < 0) return true;
        // A combat spell: the caster's panel opens the book, and once the spell is chosen its
        // target is clicked on the field.
        for (int slot = side; castBy && slot < side + 3; ++slot) {
            TUnit* caster = f.Fight.GetUnit(slot);
            if (!caster || caster->ID != castBy || caster->IsDead() || f.Fight.Orders[slot].Kind != foNone) continue;
            if (!CanCastOffensive(*caster)) {
                castBy = 0;
                break;
            }
            if (f.PendingSpell != 0 && f.Selected == slot) {
                cast = {caster->ID, f.PendingSpell, caster->Stats.Mana.Value};
                ClickAt(f.UnitScreenX(target), f.UnitScreenY(target) - 10);
                castBy = 0;
                return true;
            }
            // Its panel slides in, and its button shows once the round's orders are asked for.
            TUnitInfoControl* panel = f.Panels[slot];
            if (panel->Slide.Active || !panel->SpellBookButton->IsVisible() || !panel->SpellBookButton->IsEnabled()) return true;
            ClickOn(panel->SpellBookButton);
            return true;
        }
        // A right click beside the units lets the selected one go.
        if (f.Selected >= 0) {
            RightClickAt(400, 100);
            return true;
        }
        for (int slot = side; slot < side + 3; ++slot) {
            TUnit* unit = f.Fight.GetUnit(slot);
            if (!unit || unit->IsDead() || f.Fight.Orders[slot].Kind != foNone || !unit->CanAttack()) continue;
            ClickAt(f.UnitScreenX(slot), f.UnitScreenY(slot) - 10);
            ClickAt(f.UnitScreenX(target), f.UnitScreenY(target) - 10);
            return true;
        }
        ++fightRounds;
        ClickOn(f.ConfirmButton);
        confirmed = true;
        return true;
    }
    // The unit knows an offensive combat spell it has the mana and the action points for.
    static bool CanCastOffensive(const TUnit& unit) {
        for (const TSpellPrototype& spell : Data2::GlobalData->SpellPrototypes)
            if (spell.Category == scCombat && spell.Type == stOffensive && unit.KnowsSpell(spell.ID) &&
                spell.ManaCost <= unit.Stats.Mana.Value && spell.ActionPointCost <= unit.Stats.ActionPoints.Value)
                return true;
        return false;
    }
    // The script's steps with the player's interludes between them.
    void PlayCampaign(std::vector<Step> script) {
        for (Step& step : script) {
            auto ready = step.ready;
            step.ready = [this, ready] {
                SeedAtBriefing();
                return !Interlude() && ready();
            };
        }
        const size_t count = script.size();
        Play(std::move(script));
        if (done.size() < count) Shot("campaign/stalled");
    }
    int32_t day = 0;
    // A mission seeds the game's generator from the clock as it starts, and how far the virtual
    // clock has run by then follows how long the loading took in real time: each briefing seeds it
    // again, so that every run plays the same game.
    void SeedAtBriefing() {
        const bool shown = Shown<TScenarioBookWindow>() != nullptr;
        if (shown && !seeded_ && Game) Base::SeedRandom(Base::GameRandom, campaignSeed + uint32_t(Game->Mission));
        seeded_ = shown;
    }
    uint32_t campaignSeed = 1000;
    bool seeded_ = false;

    // A goal reached over as many rounds as it takes: each round the group is selected by the
    // pad, the map scrolled to the target, the target clicked (again after a stop, while points
    // are left), and the round ended by the hourglass and "Áno"; done() ends it.
    Step Pursue(const std::string& name, std::function<TGroup*()> group, std::function<DXWin::TPoint()> target,
                std::function<bool()> done, int maxRounds = 8) {
        return PursueTogether(name, {{std::move(group), std::move(target)}}, std::move(done), maxRounds);
    }
    // A group and where it goes this round.
    struct Mover {
        std::function<TGroup*()> group;
        std::function<DXWin::TPoint()> target;
    };
    // Pursue with several groups: each round every group that is on the map walks in turn, then
    // the round is ended.
    Step PursueTogether(const std::string& name, std::vector<Mover> movers, std::function<bool()> done, int maxRounds = 8) {
        auto phase = std::make_shared<int>(0);
        auto mover = std::make_shared<size_t>(0);
        auto clicks = std::make_shared<int>(0);
        auto rounds = std::make_shared<int>(0);
        auto wait = std::make_shared<int>(0);
        auto scrolled = std::make_shared<std::function<bool()>>();
        return {name, [=, this]() -> bool {
                    if (done()) return true;
                    // A lost mission closes the map: the step then stalls, and says so.
                    if (!OnMap()) return false;
                    switch (*phase) {
                        case 0: {
                            if (!Idle()) return false;
                            if (*mover >= movers.size()) {
                                EXPECT_LT(++*rounds, maxRounds) << name;
                                if (*rounds >= maxRounds) application_.Quit();
                                ClickOn(Game->CommandPad->Buttons[pbEndTurn]);
                                *phase = 3;
                                return false;
                            }
                            TGroup* g = movers[*mover].group();
                            if (!g) {
                                ++*mover;
                                return false;
                            }
                            if (Selected() != g) {
                                ClickOn(Game->CommandPad->Buttons[pbNextGroup]);
                                return false;
                            }
                            const DXWin::TPoint t = movers[*mover].target();
                            *scrolled = Scrolled(t.x, t.y);
                            *phase = 1;
                            return false;
                        }
                        case 1: {
                            if (!Idle() || !(*scrolled)()) return false;
                            const DXWin::TPoint t = movers[*mover].target();
                            ClickCell(t.x, t.y);
                            ++*clicks;
                            *phase = 2;
                            *wait = 0;
                            return false;
                        }
                        case 2: {
                            // The order takes a few frames to start the walk.
                            if (++*wait < 25 || !Idle()) return false;
                            TGroup* g = movers[*mover].group();
                            if (!g || g->GetActionPoints() <= 4 || *clicks >= 3) ++*mover, *clicks = 0;
                            *phase = 0;
                            return false;
                        }
                        case 3:
                            if (THorizYesNoDialog* question = Shown<THorizYesNoDialog>()) {
                                day = S().Day;
                                ClickOn(question->YesButton);
                                *phase = 4;
                            }
                            return false;
                        default:
                            if (S().Day == day + 1 && Idle()) *phase = 0, *clicks = 0, *mover = 0;
                            return false;
                    }
                },
                [] {}};
    }
    // A lone unit's group selected by the pad and sent onto a hero's group, which it joins.
    Step JoinHero(const std::string& name, int32_t hero) {
        auto phase = std::make_shared<int>(0);
        auto joining = std::make_shared<int32_t>(0);
        auto scrolled = std::make_shared<std::function<bool()>>();
        return {name, [=, this]() -> bool {
                    TGroup* target = GroupWith(hero);
                    if (!Idle() || !target) return false;
                    if (*joining && GroupWith(*joining) == target) return true;
                    TGroup* g = *joining ? GroupWith(*joining) : nullptr;
                    if (!g) {
                        for (TMapObject* o : S().Objects)
                            if (o->Kind == kMapObjectGroup) {
                                auto* c = static_cast<TGroup*>(o);
                                if (c->PlayerIndex == 1 && c->GetUnitCount() == 1 && !c->HasHero()) g = c;
                            }
                        if (!g) return true;
                        *joining = g->GetLeader()->ID;
                    }
                    if (*phase == 0) {
                        if (Selected() != g) {
                            ClickOn(Game->CommandPad->Buttons[pbNextGroup]);
                            return false;
                        }
                        *scrolled = Scrolled(target->Column(), target->Row());
                        *phase = 1;
                        return false;
                    }
                    if (*phase == 1 && (*scrolled)()) {
                        ClickCell(target->Column(), target->Row());
                        *phase = 2;
                    }
                    return false;
                },
                [] {}};
    }
    int32_t gold = 0, savedGold = 0, mana = 0;
    DXWin::TPoint saved{};
    // The load page's row of the newest position saved by hand (not a mission start or the
    // automatic save).
    static int LoadRow() {
        int best = -1;
        int64_t newest = -1;
        for (int row = 0; row < MainMenu->LoadListBox->ItemCount; ++row) {
            const int item = MainMenu->RowToItem(row);
            if (item < 0) continue;
            const TSaveGame& save = *MainMenu->SaveList[item];
            if (save.MissionStart || save.FileName.rfind("auto", 0) == 0) continue;
            if (save.FileTime > newest) newest = save.FileTime, best = row;
        }
        return best;
    }
    void ClickMenuRow(DXWin::TDXListBox* list, int row) {
        const Platform::TRect r = list->GetScreenRect();
        ClickAt(r.left + 100, r.top + (row - list->TopRow) * 66 + 30);
    }
    static TGroup* GroupOfPlayer(int player) {
        if (!OnMap()) return nullptr;
        for (TMapObject* o : S().Objects)
            if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == player) return static_cast<TGroup*>(o);
        return nullptr;
    }
    static TCity* CityNamed(const char* name) {
        for (TMapObject* o : S().Objects)
            if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->Name == Cp(name)) return static_cast<TCity*>(o);
        return nullptr;
    }
    static DXWin::TPoint CellOf(TGroup* g) { return g ? DXWin::TPoint{g->Column(), g->Row()} : DXWin::TPoint{0, 0}; }
    // The load page's row of the mission-start save of this mission.
    static int MissionStartRow(int mission) {
        for (int row = 0; row < MainMenu->LoadListBox->ItemCount; ++row) {
            const int item = MainMenu->RowToItem(row);
            if (item >= 0 && MainMenu->SaveList[item]->MissionStart && MainMenu->SaveList[item]->Header.Mission == mission)
                return row;
        }
        return -1;
    }
    // The steps that start a mission from its mission-start save, as a player who won the
    // missions before starts it again from the load page. The save is written first, as the
    // mission's end writes it: that much is set-up, not play.
    std::vector<Step> FromMissionStart(int mission, std::function<void()> writeSave) {
        return {
            {"the menu", [] { return MainMenu && MainMenu->IsVisible() && Game && MainMenu->LoadButton->IsEnabled(); },
             [writeSave] { writeSave(); }},
            {"Nahrať", Frames(2), [&] { ClickOn(MainMenu->LoadButton); }},
            {"the load page", [mission] { return MainMenu->Page == mpLoad && MissionStartRow(mission) >= 0; },
             [this, mission] { ClickMenuRow(MainMenu->LoadListBox, MissionStartRow(mission)); }},
            {"the mission's start chosen", [mission] { return MainMenu->LoadListBox->Selected == MissionStartRow(mission); },
             [this] { ClickOn(MainMenu->LoadConfirmButton); }},
        };
    }
};

}  // namespace FrontendTest
