// Where the network pages join the main menu: the multiplayer button, and leaving a network
// session when the menu opens without a game or closes for good.
#include "frontend/main_menu.h"

namespace Main {

// The connection, session browser, host and lobby pages fill these; until they exist there is
// no network session to open or to leave, and the button opens no page.
void TMainMenu::MultiplayerClick() {}
void TMainMenu::LeaveNetwork() {}

}  // namespace Main
