/*
 * Carries out the session's screen requests by passing each one to a window, and keeps no state of
 * its own: the lasting windows belong to the TGame handed to each call. Fight requests need
 * MakeFightScreen to have run first and do nothing without it. City requests go through
 * CityWindow, which makes what is missing and hands over the current scenario before the call goes
 * on. The transfer and bestiary windows are built for a single showing and dropped afterwards.
 */
#include "screens/game_screen_windows.h"

#include "engine/window_system.h"
#include "screens/army_transfer_screen.h"
#include "screens/city_screen.h"
#include "screens/encyclopedia.h"
#include "screens/fight_dialog.h"
#include "screens/unit_detail.h"
#include "session/game.h"

namespace Main {

namespace {

class TGameScreenWindows final : public TGameScreens {
public:
    void MakeFightScreen(TGame& game) override { game.FightScreen.Reset(new TFightDialog(DXWin::WindowSystem)); }
    void MakeCityScreens(TGame& game) override {
        game.CityScreen.Reset(new TCityWindow(DXWin::WindowSystem));
        game.UnitDetailWindow.Reset(new TUnitDetailWindow(DXWin::WindowSystem, 0));
    }
    // A city screen that does not exist yet misses nothing here, since CityWindow sets the
    // scenario on each access.
    void AttachScenario(TGame& game, GameData::TScenario* scenario) override {
        if (game.CityScreen) game.CityScreen->SetScenario(scenario);
    }
    void RedrawBackgrounds(TGame& game) override {
        if (game.FightScreen) game.FightScreen->RedrawBackground();
        if (game.CityScreen) game.CityScreen->RedrawBackground();
    }

    // On screen, the fight is set up by StartGroupFight before Open shows the dialog; off screen,
    // QuickGroupFight is the whole call and the dialog is not opened.
    void FightGroups(TGame& game, GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen) override {
        TFightDialog* fight = game.FightScreen.get();
        if (!fight) return;
        if (onScreen) {
            fight->StartGroupFight(attacker, defender);
            fight->Open();
        } else {
            fight->QuickGroupFight(attacker, defender);
        }
    }
    void FightCity(TGame& game, GameData::TGroup* attacker, GameData::TCity* city, int32_t row,
                   bool onScreen) override {
        TFightDialog* fight = game.FightScreen.get();
        if (!fight) return;
        if (onScreen) {
            fight->StartCityFight(attacker, city, row);
            fight->Open();
        } else {
            fight->QuickCityFight(attacker, city, row);
        }
    }
    void SetFightOrders(TGame& game, int32_t flag, const int32_t* orders) override {
        if (game.FightScreen) game.FightScreen->SetOrders(flag, orders);
    }
    // Gives null when there is no fight screen, outside the order phases, and once a decision is
    // in, so a caller must be ready for null at any time.
    const GameData::TGroup* SideAwaitingOrders(const TGame& game) const override {
        const TFightDialog* fight = game.FightScreen.get();
        // Orders are waited for in the two order phases, until a side's decision is in.
        if (!fight || (fight->Phase != fpAttackerOrders && fight->Phase != fpDefenderOrders) ||
            fight->Decision != fdNone)
            return nullptr;
        return fight->OrderingGroup();
    }

    void EnterCityScreen(TGame& game, GameData::TCity* city, GameData::TGroup* group) override {
        CityWindow(game).EnterCity(city, group);
    }
    void LeaveCityScreen(TGame& game) override { CityWindow(game).LeaveCity(); }
    void MoveCityUnit(TGame& game, int32_t sourceList, int32_t unitID, int32_t targetList,
                      int32_t targetRow) override {
        CityWindow(game).MoveUnit(sourceList, unitID, targetList, targetRow);
    }
    void SelectCityMerchant(TGame& game, int32_t slot) override { CityWindow(game).SelectMerchant(slot); }
    void ExecuteMerchantDeal(TGame& game, int32_t deal, int32_t unitID, int32_t buyer, int32_t item) override {
        CityWindow(game).ExecuteMerchantAction(deal, unitID, buyer, item);
    }
    void LayoutCityBuildings(TGame& game) override { CityWindow(game).LayoutBuildings(); }

    void ShowTransferWindow(TGame& game) override {
        // The local owner ties the window's life to this function: it exists for the ShowModal
        // call and is gone on return. It works directly on game.Transfer through the pointer.
        TOwnedWindow<TTransferWindow> window;
        window.Reset(new TTransferWindow(DXWin::WindowSystem, game.Scenario.get(), &game.Transfer));
        window->ShowModal(true);
    }
    void ShowBestiaryWindow(TGame& game) override {
        TOwnedWindow<TCreaturePediaWindow> window;
        window.Reset(new TCreaturePediaWindow(DXWin::WindowSystem, game.Scenario.get()));
        window->ShowModal(true);
    }
    // Reuses the game's single detail window, so a second call replaces the unit and position of
    // the first. Nothing is made here; without the window the request is dropped.
    void ShowUnitDetail(TGame& game, GameData::TUnit* unit, int32_t x, int32_t y) override {
        TUnitDetailWindow* detail = game.UnitDetailWindow.get();
        if (!detail) return;
        detail->SetUnit(unit);
        detail->OriginX = x;
        detail->OriginY = y;
        detail->ShowModal(false);
    }

private:
    // The city screen and the unit detail window are made on first use.
    static TCityWindow& CityWindow(TGame& game) {
        if (!game.CityScreen) game.CityScreen.Reset(new TCityWindow(DXWin::WindowSystem));
        if (!game.UnitDetailWindow) game.UnitDetailWindow.Reset(new TUnitDetailWindow(DXWin::WindowSystem, 0));
        // Set on each access and not just at creation, so a kept screen follows the game when its
        // scenario is replaced.
        game.CityScreen->SetScenario(game.Scenario.get());
        return *game.CityScreen.get();
    }
};

}  // namespace

// The caller owns the result; as it holds no data, everything it works on comes in through the
// TGame argument.
std::unique_ptr<TGameScreens> MakeGameScreenWindows() { return std::make_unique<TGameScreenWindows>(); }

}  // namespace Main
