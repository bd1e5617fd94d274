#include "frontend/menu_session.h"

#include "session/game.h"

namespace Main {

TMenuSession SessionOfGame() {
    TMenuSession s;
    s.HasScenario = [] { return Game && Game->Scenario; };
    s.HasNetwork = [] { return false; };
    s.Activate = [] {
        if (Game) Game->Activate();
    };
    return s;
}

TMenuSession MenuSession = SessionOfGame();

}  // namespace Main
