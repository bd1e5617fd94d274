// What the session asks of the map window and the talk dialog.
#include "session/game.h"
#include "session/map_window.h"
#include "session/talk_dialog.h"
#include "world/player.h"

namespace Main {

void TGame::CentreMapOn(int32_t x, int32_t y, int32_t steps, bool deliverResult) {
    // Only a map window that shows this scenario ticks the scroll to its end and answers.
    if (MapWindow && Scenario && MapWindow->Scenario == Scenario.get() && MapWindow->IsVisible()) {
        MapWindow->CentreOn(x, y, steps, deliverResult);
        return;
    }
    // Without one there is nothing to scroll: a centring that was to answer the player answers at
    // once, rather than leave the player waiting for ever.
    if (GameData::TPlayer* player = Scenario && deliverResult ? Scenario->GetCurrentPlayer() : nullptr)
        player->SetResult(GameData::arDone);
}

bool TGame::IsOnMapScreen(int32_t x, int32_t y) const {
    return MapWindow && Scenario && MapWindow->Scenario == Scenario.get() && MapWindow->IsOnScreen(x, y);
}

void TGame::StopMapClickMarker() {
    if (MapWindow) MapWindow->StopClickMarker();
}

void TGame::MarkMapForRedraw() {
    if (MapWindow) MapWindow->MarkRedraw();
}

void TGame::CloseTalkDialog(int32_t answer) {
    if (TalkDialog) TalkDialog->CloseWith(answer);
}

}  // namespace Main
