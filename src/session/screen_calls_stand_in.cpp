// Stand-in for what the session asks of the fight screen until it is built: fights are not
// fought. (The city, army-transfer and bestiary screens answer in src/screens/.)
#include "session/game.h"

namespace Main {

void TGame::FightGroups(GameData::TGroup*, GameData::TGroup*, bool) {}
void TGame::FightCity(GameData::TGroup*, GameData::TCity*, int32_t, bool) {}
void TGame::SetFightOrders(int32_t, const int32_t*) {}

}  // namespace Main
