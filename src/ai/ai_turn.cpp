// The computer turn.
#include "ai/ai_handler.h"
#include "world/player.h"

namespace AIHandler {

// A stand-in until the computer players think: it does only what every computer turn does at its
// two ends (announce the turn, forget the notifications, end the turn), so that a game with
// computer players goes on from turn to turn.
void TAIHandler::PlayTurn() {
    PostTurnStart();
    Player->ClearNotifications();
    PostEndTurn();
}

}  // namespace AIHandler
