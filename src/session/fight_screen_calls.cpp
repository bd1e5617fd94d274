// The session's fights: on this machine's screen when the viewing player takes part, else
// resolved at once; and the orders that the fight's sides send through the mailbox.
#include "screens/fight_dialog.h"
#include "session/game.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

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

uint32_t TGame::AwaitedFightOrders() const {
    const TFightDialog* fight = FightScreen.get();
    if (!fight || !Scenario || !Scenario->FightRunning) return 0;
    // Orders are waited for in the two order phases, until a side's decision is in.
    if ((fight->Phase != fpAttackerOrders && fight->Phase != fpDefenderOrders) || fight->Decision != fdNone) return 0;
    const GameData::TGroup* side = fight->OrderingGroup();
    const GameData::TPlayer* owner = side ? side->GetPlayer() : nullptr;
    if (!owner) return 0;
    return owner->Controller == GameData::kControllerRemote ? owner->NetworkSender : Scenario->LocalNetworkPlayer;
}

}  // namespace Main
