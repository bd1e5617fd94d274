// The fight screen with everything round the arena, on the sample data and a sample map, as the
// player uses it: the six unit panels with their select and spell-book buttons, the buttons at the
// bottom, the cursors, the spell book in fight mode, the unit detail window from a panel, and the
// quick fight's marker over the map. The pictures go beside the build for looking at.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ai/ai_handler_maker.h"
#include "common/game_screens.h"
#include "common/sample_pictures.h"
#include "common/toolkit_harness.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "definitions/spell_prototype.h"
#include "engine/dx_button.h"
#include "engine/window_system.h"
#include "platform/messages.h"
#include "screens/fight_dialog.h"
#include "screens/unit_detail.h"
#include "session/game.h"
#include "session/map_window.h"
#include "session/spell_book.h"
#include "session/unit_panel.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

using namespace GameData;
using Main::TFightDialog;
using Platform::TRect;

namespace {

// Sample unit prototypes.
constexpr int32_t kKnight = 1, kMage = 3, kWolf = 4, kSkeleton = 5;

class FightScreenUse : public TestSupport::SampleDataDisplaySuite {
protected:
    ToolkitTest::Harness h;
    Main::TGame game{TestSupport::GameScreens()};
    TScenario* scenario = nullptr;
    std::unique_ptr<TFightDialog> dialog;

    void SetUp() override {
        Main::Game = &game;
        Main::InitHotKeys(game.HotKeys);
        scenario = new TScenario(0, AIHandler::MakeAIHandler);
        scenario->LoadFromArchive(*Data2::ScenarioArchive, "standalone.scn");
        game.Scenario.reset(scenario);
        for (int i = 0; i < scenario->Players.Count(); ++i) {
            scenario->Players[i]->Controller = i == 1 ? kControllerHuman : kControllerComputer;
            scenario->Players[i]->Color = uint8_t(i);
        }
        scenario->Players[1]->Relations[2] = scenario->Players[2]->Relations[1] = kRelationEnemy;
        scenario->ViewingPlayer = scenario->Players[1];
        scenario->CurrentPlayerIndex = 1;
        dialog = std::make_unique<TFightDialog>(h.system.get());
    }
    void TearDown() override {
        Main::SetFightWait(nullptr);
        if (dialog->Fight.Attacker) dialog->Finish();
        dialog.reset();
        game.Done();
        Main::Game = nullptr;
    }

    TGroup* Group(int player, int32_t x, int32_t y, std::vector<std::pair<int32_t, int>> units) {
        auto* g = new TGroup(scenario);
        g->PlayerIndex = uint8_t(player);
        g->X = int16_t(x);
        g->Y = int16_t(y);
        scenario->Objects.Add(g);
        for (auto [prototype, level] : units) {
            auto* unit = new TUnit;
            unit->InitAtLevel(*FindUnitPrototype(prototype), level);
            scenario->RegisterUnit(unit, true);
            g->AddUnit(unit, false, false, false);
        }
        return g;
    }
    // The human's knight and mage against the computer's wolf, shown on the screen.
    void StartFight() {
        TGroup* a = Group(1, 100, 100, {{kKnight, 4}, {kMage, 5}});
        TGroup* d = Group(2, 140, 100, {{kWolf, 3}});
        dialog->StartGroupFight(a, d);
        dialog->Show();
        Step(2);
    }
    // Ticks of the game, with the fight orders taken from the mailbox as the session takes them.
    void Step(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            h.Tick();
            Dispatch();
            if (dialog->Fight.IsAIRunning()) std::this_thread::yield();
        }
    }
    bool Dispatch() {
        TPlayer* acting = scenario->GetCurrentPlayer();
        TPlayerAction action{};
        {
            std::lock_guard<std::mutex> lock(acting->Lock);
            if (acting->Mailbox.Kind != paFightOrders) return false;
            action = acting->Mailbox;
            acting->Mailbox = TPlayerAction{};
        }
        Main::DispatchFightOrders(*dialog, action);
        return true;
    }
    DXWin::TPoint PortraitCentre(int slot) {
        const TRect r = dialog->Panels[slot]->PortraitButton->GetScreenRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Gfx::TSprite* Cursor(int slot) { return Data2::MainData->CursorSprites[slot]; }
    // The whole screen as the player sees it, written as a PNG; the colours inside the area.
    std::set<uint16_t> Shot(const std::string& name, const TRect& area) {
        Platform::Surface& back = *Framework().GetBackBuffer();
        Platform::BltFx fx;
        back.Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
        Framework().GetDevice()->BeginScene();
        h.system->Draw(&back);
        Framework().GetDevice()->EndScene();
        MkData::SaveImage(TestSupport::SurfaceImage(back), TestSupport::PictureFolder() + name + ".png");
        std::set<uint16_t> colours;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                uint16_t p;
                std::memcpy(&p, back.PixelAt(x, y), 2);
                colours.insert(p);
            }
        return colours;
    }
};

TEST_F(FightScreenUse, ThePanelsShowTheUnitsAndTakeTheLocalSidesOrders) {
    StartFight();
    TFightDialog& f = *dialog;
    // A panel for each unit, on its side, one under the other; none for the empty slots.
    for (int slot : {0, 1, 3}) EXPECT_TRUE(f.Panels[slot]->IsVisible()) << slot;
    for (int slot : {2, 4, 5}) EXPECT_FALSE(f.Panels[slot]->IsVisible()) << slot;
    EXPECT_EQ(f.Panels[1]->X, 0);
    EXPECT_EQ(f.Panels[1]->Y, 200 + 140 - f.Panels[1]->Height / 2);
    EXPECT_EQ(f.Panels[3]->X + f.Panels[3]->Width, 800);
    // The attackers give orders: their buttons and the targets' select buttons are on; only the
    // mage has a spell book.
    ASSERT_EQ(f.Phase, Main::fpAttackerOrders);
    for (int slot : {0, 1, 3}) {
        EXPECT_TRUE(f.Panels[slot]->PortraitButton->IsEnabled()) << slot;
        EXPECT_TRUE(f.Panels[slot]->ActiveFrame) << slot;
    }
    EXPECT_FALSE(f.Panels[0]->SpellBookButton->IsVisible());
    EXPECT_TRUE(f.Panels[1]->SpellBookButton->IsVisible());
    EXPECT_FALSE(f.Panels[3]->SpellBookButton->IsVisible());

    // The knight's panel selects it, the wolf's gives it the attack order.
    const DXWin::TPoint knight = PortraitCentre(0), wolf = PortraitCentre(3);
    h.ClickAt(knight.x, knight.y);
    EXPECT_EQ(f.Selected, 0);
    h.ClickAt(wolf.x, wolf.y);
    EXPECT_EQ(f.Fight.Orders[0].Kind, foAttack);
    EXPECT_EQ(f.Fight.Orders[0].Target, 3);
    Step(1);
    EXPECT_TRUE(f.Panels[0]->Highlight);
    EXPECT_FALSE(f.Panels[1]->Highlight);
    // Over the wolf in the arena: it is marked and the cursor says attack; over nothing, normal.
    h.MoveMouse(f.UnitScreenX(3), f.UnitScreenY(3) - 10);
    EXPECT_EQ(f.HoverSlot, 3);
    EXPECT_EQ(f.Cursor, Cursor(Main::kFightCursorAttack));
    h.MoveMouse(400, 300);
    EXPECT_EQ(f.Cursor, Cursor(Main::kFightCursorNormal));
    h.MoveMouse(f.UnitScreenX(3), f.UnitScreenY(3) - 10);
    Step(1);
    EXPECT_GT(Shot("fight-screen-orders", TRect{0, 0, 800, 600}).size(), 300u);

    // The confirm button lights up under the pointer; confirming sends the orders; the computer's
    // wolf answers; from the pause on no panel takes orders and the pointer aims nothing.
    const TRect confirm = f.ConfirmButton->GetScreenRect();
    h.MoveMouse((confirm.left + confirm.right) / 2, (confirm.top + confirm.bottom) / 2);
    Step(1);
    EXPECT_GT(Shot("fight-screen-confirm-hover", confirm).size(), 30u);
    // Aiming at the wolf again, the player confirms with Enter.
    h.MoveMouse(f.UnitScreenX(3), f.UnitScreenY(3) - 10);
    ASSERT_EQ(f.Cursor, Cursor(Main::kFightCursorAttack));
    h.KeyDown(0x0D);
    EXPECT_EQ(scenario->GetCurrentPlayer()->Mailbox.Kind, paFightOrders);
    for (int i = 0; i < 2000 && f.Phase < Main::fpPause; ++i) Step(1);
    ASSERT_EQ(f.Phase, Main::fpPause);
    Step(2);
    EXPECT_EQ(f.Cursor, Cursor(Main::kFightCursorNormal)) << "no order is aimed any more";
    for (int slot : {0, 1, 3}) {
        EXPECT_FALSE(f.Panels[slot]->PortraitButton->IsEnabled()) << slot;
        EXPECT_FALSE(f.Panels[slot]->ActiveFrame) << slot;
        EXPECT_FALSE(f.Panels[slot]->Highlight) << slot;
    }
    EXPECT_EQ(f.Fight.Orders[0].Target, 3);
}

// A fight's spell-book button shows only when the book has a combat spell to list for the unit:
// a spell known only as a map spell, or one the unit cannot learn, would open it on empty pages.
TEST_F(FightScreenUse, TheSpellBookButtonShowsOnlyWhenTheFightsBookListsASpell) {
    struct Case {
        const char* what;
        int32_t spell;
        bool learnable, shown;
    } cases[] = {
        {"a map spell with no combat twin", 5, true, false},
        {"a map spell whose combat twin is within the level", 14, true, true},
        {"known but not learnable", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGroup* a = Group(1, 100, 100, {{kKnight, 4}});
        TUnit* knight = a->Units[0];
        knight->BaseStats.KnownSpells = SetBit(c.spell);
        knight->BaseStats.LearnableSpells = c.learnable ? SetBit(c.spell) : 0;
        knight->RecalcStats(true);
        ASSERT_TRUE(knight->HasUsableSpell()) << "the map's panel offers the book";
        dialog->StartGroupFight(a, Group(2, 140, 100, {{kWolf, 3}}));
        dialog->Show();
        Step(2);
        ASSERT_EQ(dialog->Phase, 0);
        EXPECT_EQ(dialog->Panels[0]->SpellBookButton->IsVisible(), c.shown);
        // Nor does the book's key open it then.
        bool opened = false;
        h.script.push_back([&] {
            if (auto* book = dynamic_cast<Main::TSpellSelectDialog*>(h.system->ActiveWindow)) {
                opened = true;
                book->Cancel();
            }
        });
        dialog->OpenSpellBook(0);
        h.script.clear();
        EXPECT_EQ(opened, c.shown);
        dialog->Finish();
    }
}

TEST_F(FightScreenUse, TheSpellBookGivesTheSelectedUnitASpellThatWaitsForItsTarget) {
    StartFight();
    TFightDialog& f = *dialog;
    TUnit* mage = f.Fight.GetUnit(1);
    int32_t chosen = 0;
    bool shown = false;
    // The book opens over the screen; its first spell is chosen.
    h.script.push_back([&] {
        auto* book = dynamic_cast<Main::TSpellSelectDialog*>(h.system->ActiveWindow);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->Unit, mage);
        EXPECT_EQ(book->Mode, Main::kSpellBookCombatMode);
        h.Tick(30);
        shown = Shot("fight-screen-spell-book", book->GetScreenRect()).size() > 100;
        for (int tab = 0; tab < Main::kSpellSchools && chosen == 0; ++tab) {
            book->SelectTab(tab);
            if (!book->CurrentList().empty()) chosen = book->CurrentList()[0].Spell->ID;
        }
        if (chosen)
            book->ChooseEntry(0);
        else
            book->Cancel();
    });
    // The key of the spell book opens it for the selected unit.
    uint32_t key = '2';
    f.KeyDown(key, 0);
    ASSERT_EQ(f.Selected, 1);
    h.KeyDown('C');
    EXPECT_TRUE(shown);
    ASSERT_GT(chosen, 0) << "the sample mage knows no fight spell";
    EXPECT_EQ(f.PendingSpell, chosen);
    // The book closes over a fifth of a second, taking the input until it has gone.
    Step(30);
    EXPECT_EQ(f.Message, Main::FightText("Vyber cieľ kúzlu"));
    // Where the spell may go, the cursor says so; a click there gives the order.
    int target = -1;
    for (int slot : {0, 1, 3})
        if (f.Fight.IsValidSpellTarget(1, chosen, slot)) target = slot;
    ASSERT_GE(target, 0);
    h.MoveMouse(f.UnitScreenX(target), f.UnitScreenY(target) - 10);
    EXPECT_EQ(f.Cursor, Cursor(Main::kFightCursorSpellValid));
    h.MoveMouse(400, 300);
    EXPECT_EQ(f.Cursor, Cursor(Main::kFightCursorSpellInvalid));
    h.ClickAt(f.UnitScreenX(target), f.UnitScreenY(target) - 10);
    EXPECT_EQ(f.PendingSpell, 0);
    EXPECT_EQ(f.Fight.Orders[1].Kind, foSpell);
    EXPECT_EQ(f.Fight.Orders[1].SpellID, chosen);
    EXPECT_EQ(f.Fight.Orders[1].Target, target);
    // The other side's unit has no book to open.
    f.OpenSpellBook(3);
    EXPECT_EQ(f.Selected, 1);
    Step(1);
    Shot("fight-screen-spell-order", TRect{0, 0, 800, 600});
}

TEST_F(FightScreenUse, ARightClickOnAPanelShowsItsUnitInFullAwayFromThePanel) {
    StartFight();
    TFightDialog& f = *dialog;
    TUnit* seen = nullptr;
    int32_t originX = -1;
    h.script.push_back([&] {
        auto* detail = dynamic_cast<Main::TUnitDetailWindow*>(h.system->ActiveWindow);
        ASSERT_NE(detail, nullptr);
        seen = detail->Unit;
        originX = detail->OriginX;
        h.Tick(10);
        Shot("fight-screen-unit-detail", TRect{0, 0, 800, 600});
        detail->Close();
    });
    const TRect panel = f.Panels[3]->GetScreenRect();
    h.Press(panel.left + 20, panel.bottom - 10, DXWin::mbRight);
    h.Release(panel.left + 20, panel.bottom - 10, DXWin::mbRight);
    EXPECT_EQ(seen, f.Fight.GetUnit(3));
    EXPECT_EQ(originX, 20);
    // The right click also undid nothing it should not: the fight is still in its order phase.
    EXPECT_EQ(f.Phase, Main::fpAttackerOrders);
}

TEST_F(FightScreenUse, TheQuickFightShowsOnlyItsMarkerOverTheMap) {
    // The map window under the fight, as the session shows it.
    game.MapWindow.Reset(new Main::TMapWindow(h.system.get()));
    game.AttachScenario(scenario);
    game.ShowWindows();
    TGroup* own = nullptr;
    for (TMapObject* o : scenario->Objects)
        if (o->Kind == kMapObjectGroup && static_cast<TGroup*>(o)->PlayerIndex == 1) own = static_cast<TGroup*>(o);
    ASSERT_NE(own, nullptr);
    game.MapWindow->CentreOn(own->X, own->Y, 0, false);
    // The enemy attacks a wild pack next to the human's group, in sight of it.
    TGroup* a = Group(2, own->X + 40, own->Y, {{kSkeleton, 6}});
    TGroup* d = Group(0, own->X + 80, own->Y, {{kWolf, 1}});
    scenario->UpdateAllFog();
    scenario->CurrentPlayerIndex = 2;
    h.MoveMouse(300, 300);
    h.Tick(5);
    Platform::Surface& back = *Framework().GetBackBuffer();
    auto pixels = [&] {
        std::vector<uint16_t> out(800 * 600);
        for (int y = 0; y < 600; ++y) std::memcpy(&out[size_t(y) * 800], back.PixelAt(0, y), 1600);
        return out;
    };
    bool drawn = false;
    int changedOutside = 0;
    Main::SetFightWait([&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            h.Tick();
            Dispatch();
            if (!drawn && dialog->MarkerMode && dialog->TickCounter >= 25 && dialog->IsVisible()) {
                drawn = true;
                // The pointer's picture is the window's under it: it stays out of the comparison.
                h.system->CursorShown = false;
                Shot("fight-marker", TRect{0, 0, 800, 600});
                const std::vector<uint16_t> with = pixels();
                // The same frame without the fight's window.
                dialog->SetVisible(false);
                Shot("fight-marker-under", TRect{0, 0, 800, 600});
                dialog->SetVisible(true);
                h.system->CursorShown = true;
                const std::vector<uint16_t> without = pixels();
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x) {
                        const bool nearMarker = std::abs(x - dialog->MarkerX) < 40 && std::abs(y - dialog->MarkerY) < 40;
                        if (with[size_t(y) * 800 + size_t(x)] != without[size_t(y) * 800 + size_t(x)] && !nearMarker)
                            ++changedOutside;
                    }
            }
            std::this_thread::yield();
        }
    });
    dialog->QuickGroupFight(a, d);
    EXPECT_TRUE(drawn) << "no marker was shown";
    EXPECT_EQ(changedOutside, 0) << "the quick fight drew more than its marker";
    EXPECT_FALSE(dialog->IsVisible());
    h.Tick();
    EXPECT_NE(h.system->ActiveWindow, dialog.get()) << "the map takes the keys again";
    EXPECT_FALSE(dialog->MarkerMode);
    EXPECT_FALSE(scenario->FightRunning);
    // Nobody here saw that fight: a quick fight far out of sight shows nothing.
    TGroup* farA = Group(2, 20, 20, {{kSkeleton, 6}});
    TGroup* farD = Group(0, 60, 20, {{kWolf, 1}});
    scenario->Players[1]->Fog->ResetCells();
    drawn = false;
    dialog->QuickGroupFight(farA, farD);
    EXPECT_FALSE(drawn);
}

}  // namespace
