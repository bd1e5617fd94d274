// What the session asks of the city, army-transfer and bestiary screens: the dispatch of the city
// actions on every machine, and the two modal screens of the campaign and the command pad. The
// game's screens own how each is shown.
#include "engine/dx_application.h"
#include "engine/window_system.h"
#include "session/game.h"
#include "world/army_transfer.h"
#include "world/scenario.h"

namespace Main {

namespace {

// A modal screen needs the application's loop and a window system to show in.
bool CanShowModal() { return DXApp::Application && DXWin::WindowSystem; }

}  // namespace

void TGame::EnterCityScreen(GameData::TCity* city, GameData::TGroup* group) {
    if (screens_) screens_->EnterCityScreen(*this, city, group);
}

void TGame::LeaveCityScreen() {
    if (screens_) screens_->LeaveCityScreen(*this);
}

void TGame::MoveCityUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) {
    if (screens_) screens_->MoveCityUnit(*this, sourceList, unitID, targetList, targetRow);
}

void TGame::SelectCityMerchant(int32_t slot) {
    if (screens_) screens_->SelectCityMerchant(*this, slot);
}

void TGame::ExecuteMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) {
    if (screens_) screens_->ExecuteMerchantDeal(*this, deal, unitID, buyer, item);
}

void TGame::LayoutCityBuildings() {
    if (screens_) screens_->LayoutCityBuildings(*this);
}

void TGame::ShowTransferScreen() {
    if (!Scenario) return;
    if (!CanShowModal() || !screens_) {
        // Nobody to choose: the carried units go on as far as the new map takes them.
        while (Transfer.AvailableUnits.Count() > 0 && Transfer.TransferredUnits.Count() < Scenario->TransferLimit)
            Transfer.TransferUnit(Transfer.AvailableUnits[0]);
        return;
    }
    screens_->ShowTransferWindow(*this);
}

void TGame::ShowBestiaryWindow() {
    if (!Scenario || !CanShowModal() || !screens_) return;
    screens_->ShowBestiaryWindow(*this);
}

void TGame::ShowUnitDetail(GameData::TUnit* unit, int32_t x, int32_t y) {
    if (screens_) screens_->ShowUnitDetail(*this, unit, x, y);
}

}  // namespace Main
