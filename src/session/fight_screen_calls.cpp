// The session's fights: on this machine's screen when the viewing player takes part, else
// resolved at once; and the orders that the fight's sides send through the mailbox.
#include "session/game.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

void TGame::FightGroups(GameData::TGroup* attacker, GameData::TGroup* defender, bool onScreen) {
    if (screens_) screens_->FightGroups(*this, attacker, defender, onScreen);
}

void TGame::FightCity(GameData::TGroup* attacker, GameData::TCity* city, int32_t row, bool onScreen) {
    if (screens_) screens_->FightCity(*this, attacker, city, row, onScreen);
}

void TGame::SetFightOrders(int32_t flag, const int32_t* orders) {
    if (screens_) screens_->SetFightOrders(*this, flag, orders);
}

uint32_t TGame::AwaitedFightOrders() const {
    if (!screens_ || !Scenario || !Scenario->FightRunning) return 0;
    const GameData::TGroup* side = screens_->SideAwaitingOrders(*this);
    const GameData::TPlayer* owner = side ? side->GetPlayer() : nullptr;
    if (!owner) return 0;
    return owner->Controller == GameData::kControllerRemote ? owner->NetworkSender : Scenario->LocalNetworkPlayer;
}

}  // namespace Main
