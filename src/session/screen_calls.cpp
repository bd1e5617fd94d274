// What the session asks of the city, army-transfer and bestiary screens: the dispatch of the city
// actions on every machine, and the two modal screens of the campaign and the command pad. The
// session owns the city screen and the unit detail window; they are made on first use.
#include "engine/dx_application.h"
#include "engine/window_system.h"
#include "screens/army_transfer_screen.h"
#include "screens/city_screen.h"
#include "screens/encyclopedia.h"
#include "screens/unit_detail.h"
#include "session/game.h"
#include "world/army_transfer.h"
#include "world/scenario.h"

namespace Main {

namespace {

TCityWindow& CityWindow(TGame& game) {
    if (!game.CityScreen) game.CityScreen.Reset(new TCityWindow(DXWin::WindowSystem));
    if (!game.UnitDetailWindow) game.UnitDetailWindow.Reset(new TUnitDetailWindow(DXWin::WindowSystem, 0));
    game.CityScreen->SetScenario(game.Scenario.get());
    return *game.CityScreen.get();
}

// A modal screen needs the application's loop and a window system to show in.
bool CanShowModal() { return DXApp::Application && DXWin::WindowSystem; }

}  // namespace

void TGame::EnterCityScreen(GameData::TCity* city, GameData::TGroup* group) { CityWindow(*this).EnterCity(city, group); }

void TGame::LeaveCityScreen() { CityWindow(*this).LeaveCity(); }

void TGame::MoveCityUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) {
    CityWindow(*this).MoveUnit(sourceList, unitID, targetList, targetRow);
}

void TGame::SelectCityMerchant(int32_t slot) { CityWindow(*this).SelectMerchant(slot); }

void TGame::ExecuteMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) {
    CityWindow(*this).ExecuteMerchantAction(deal, unitID, buyer, item);
}

void TGame::LayoutCityBuildings() { CityWindow(*this).LayoutBuildings(); }

void TGame::ShowTransferScreen() {
    if (!Scenario) return;
    if (!CanShowModal()) {
        // Nobody to choose: the carried units go on as far as the new map takes them.
        while (Transfer.AvailableUnits.Count() > 0 && Transfer.TransferredUnits.Count() < Scenario->TransferLimit)
            Transfer.TransferUnit(Transfer.AvailableUnits[0]);
        return;
    }
    TOwnedWindow<TTransferWindow> window;
    window.Reset(new TTransferWindow(DXWin::WindowSystem, Scenario.get(), &Transfer));
    window->ShowModal(true);
}

void TGame::ShowBestiaryWindow() {
    if (!Scenario || !CanShowModal()) return;
    TOwnedWindow<TCreaturePediaWindow> window;
    window.Reset(new TCreaturePediaWindow(DXWin::WindowSystem, Scenario.get()));
    window->ShowModal(true);
}

}  // namespace Main
