// The session's fights: on this machine's screen when the viewing player takes part, else
// resolved at once; and the orders that the fight's sides send through the mailbox.
#include "screens/fight_dialog.h"
#include "session/game.h"

namespace Main {

void TGame::FightGroups(GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen) {
    if (!FightScreen) return;
    if (onScreen) {
        FightScreen->StartGroupFight(attacker, defender);
        FightScreen->Open();
    } else {
        FightScreen->QuickGroupFight(attacker, defender);
    }
}

void TGame::FightCity(GameData::TGroup* attacker, GameData::TCity* city, int32_t row, bool onScreen) {
    if (!FightScreen) return;
    if (onScreen) {
        FightScreen->StartCityFight(attacker, city, row);
        FightScreen->Open();
    } else {
        FightScreen->QuickCityFight(attacker, city, row);
    }
}

void TGame::SetFightOrders(int32_t flag, const int32_t* orders) {
    if (FightScreen) FightScreen->SetOrders(flag, orders);
}

}  // namespace Main
