// Stand-in for what the session asks of the map window, the conversation runner and the talk
// dialog until they are built: without a map window there is nothing to scroll, so a centring
// that was to answer the player answers at once; queued conversations run their scripts with
// every page closed unread, and a script fault is a line in the log.
#include "script/conversation_runner.h"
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
    struct TUnread : GameData::TTalkSequence {
        TGame& game;
        explicit TUnread(TGame& g) : game(g) {}
        int32_t ShowPage(GameData::TConversation&, const std::string&) override { return GameData::kTalkClosed; }
        void ReportError(const std::string& error) override { game.AddMessage(error); }
    } talk(*this);
    if (Scenario) GameData::RunPendingConversations(*Scenario, talk);
}

}  // namespace Main
