// Stand-in for the session's frame update, action dispatch, turns and message log until they are
// built: a session without them keeps its log empty and takes no actions.
#include "session/game.h"

namespace Main {

void TGame::Update() {}
void TGame::ProcessPlayerAction() {}
void TGame::BeginTurn(int32_t) {}
void TGame::DrawMessages(Platform::Surface*) {}

}  // namespace Main
