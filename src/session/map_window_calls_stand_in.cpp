// Stand-in for what the session asks of the map window, the conversation runner and the talk
// dialog until they are built: without a map window there is nothing to scroll, so a centring
// that was to answer the player answers at once; queued conversations are dropped unshown.
#include "session/game.h"
#include "world/player.h"

namespace Main {

void TGame::CentreMapOn(int32_t, int32_t, int32_t, bool deliverResult) {
    if (GameData::TPlayer* player = Scenario && deliverResult ? Scenario->GetCurrentPlayer() : nullptr)
        player->SetResult(GameData::arDone);
}
bool TGame::IsOnMapScreen(int32_t, int32_t) const { return false; }
void TGame::StopMapClickMarker() {}
void TGame::MarkMapForRedraw() {}
void TGame::CloseTalkDialog(int32_t) {}
void TGame::RunPendingConversations() {
    while (Scenario && Scenario->PopConversation()) {
    }
}

}  // namespace Main
