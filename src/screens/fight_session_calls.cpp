// What the session asks of the fight screen: a fight played on the screen when a viewing player
// takes part, else the quick fight, and the orders of a fight-orders action handed to it. The
// screen is made on first use and kept for every later fight.
#include "engine/window_system.h"
#include "screens/fight_dialog.h"
#include "session/game.h"
#include "world/city.h"

namespace Main {

namespace {

TFightDialog* FightDialogOf(TGame& game) {
    if (!game.FightScreen) game.FightScreen.Reset(new TFightDialog(DXWin::WindowSystem));
    return game.FightScreen.get();
}

}  // namespace

void TGame::FightGroups(GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen) {
    TFightDialog* dialog = FightDialogOf(*this);
    if (!onScreen) {
        dialog->QuickGroupFight(attacker, defender);
        return;
    }
    dialog->StartGroupFight(attacker, defender);
    dialog->Open();
}

void TGame::FightCity(GameData::TGroup* attacker, GameData::TCity* city, int32_t row, bool onScreen) {
    TFightDialog* dialog = FightDialogOf(*this);
    if (!onScreen) {
        dialog->QuickCityFight(attacker, city, row);
        return;
    }
    dialog->StartCityFight(attacker, city, row);
    dialog->Open();
}

void TGame::SetFightOrders(int32_t flag, const int32_t* orders) {
    if (FightScreen) FightScreen->SetOrders(flag, orders);
}

}  // namespace Main
