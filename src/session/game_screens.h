// What the game asks of the screens it opens over the map: the fight screen, the city screen, the
// unit detail window, and the modal army transfer and bestiary. The screens implement it; whoever
// makes the game hands it over. Without one the game opens none of them: fights and city visits
// sent to it change nothing, as on a machine without a window system.
#pragma once

#include <cstdint>

namespace GameData {
class TCity;
class TGroup;
class TScenario;
class TUnit;
}  // namespace GameData

namespace Main {

class TGame;

class TGameScreens {
public:
    virtual ~TGameScreens() = default;

    // The game's own windows, made by its Init in the window order: the fight screen after the
    // minimap, the city screen and the unit detail window after the group panel.
    virtual void MakeFightScreen(TGame& game) = 0;
    virtual void MakeCityScreens(TGame& game) = 0;
    virtual void AttachScenario(TGame& game, GameData::TScenario* scenario) = 0;
    // The display lost or got back the screens' pictures.
    virtual void RedrawBackgrounds(TGame& game) = 0;

    virtual void FightGroups(TGame& game, GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen) = 0;
    virtual void FightCity(TGame& game, GameData::TGroup* attacker, GameData::TCity* city, int32_t row,
                           bool onScreen) = 0;
    virtual void SetFightOrders(TGame& game, int32_t flag, const int32_t* orders) = 0;
    // The side of the running fight whose orders the screen waits for now; null when it waits for
    // none.
    virtual const GameData::TGroup* SideAwaitingOrders(const TGame& game) const = 0;

    // The city screen, made on first use.
    virtual void EnterCityScreen(TGame& game, GameData::TCity* city, GameData::TGroup* group) = 0;
    virtual void LeaveCityScreen(TGame& game) = 0;
    virtual void MoveCityUnit(TGame& game, int32_t sourceList, int32_t unitID, int32_t targetList,
                              int32_t targetRow) = 0;
    virtual void SelectCityMerchant(TGame& game, int32_t slot) = 0;
    virtual void ExecuteMerchantDeal(TGame& game, int32_t deal, int32_t unitID, int32_t buyer, int32_t item) = 0;
    virtual void LayoutCityBuildings(TGame& game) = 0;

    // Modal, on the application's loop.
    virtual void ShowTransferWindow(TGame& game) = 0;
    virtual void ShowBestiaryWindow(TGame& game) = 0;
    // The game's unit detail window on the unit, laid out from the point; not modal.
    virtual void ShowUnitDetail(TGame& game, GameData::TUnit* unit, int32_t x, int32_t y) = 0;
};

}  // namespace Main
