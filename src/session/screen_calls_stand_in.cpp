// Stand-in for what the session asks of the fight, city, army-transfer and bestiary screens
// until they are built: fights are not fought, no city screen opens (so nothing is done inside
// one), and the transfer screen takes the carried units up to the scenario's limit.
#include "session/game.h"
#include "world/army_transfer.h"

namespace Main {

void TGame::FightGroups(GameData::TGroup*, GameData::TGroup*, bool) {}
void TGame::FightCity(GameData::TGroup*, GameData::TCity*, int32_t, bool) {}
void TGame::SetFightOrders(int32_t, const int32_t*) {}
void TGame::EnterCityScreen(GameData::TCity*, GameData::TGroup*) {}
void TGame::LeaveCityScreen() {}
void TGame::MoveCityUnit(int32_t, int32_t, int32_t, int32_t) {}
void TGame::SelectCityMerchant(int32_t) {}
void TGame::ExecuteMerchantDeal(int32_t, int32_t, int32_t, int32_t) {}
void TGame::LayoutCityBuildings() {}
void TGame::ShowTransferScreen() {
    while (Transfer.AvailableUnits.Count() > 0 && Transfer.TransferredUnits.Count() < Scenario->TransferLimit)
        Transfer.TransferUnit(Transfer.AvailableUnits[0]);
}
void TGame::ShowBestiaryWindow() {}

}  // namespace Main
