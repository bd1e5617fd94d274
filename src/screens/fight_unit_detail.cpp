// The unit detail window that a right click on one of the fight screen's unit panels opens: the
// session's own window, made on first use, laid over the side of the screen away from the panel.
#include "engine/dx_application.h"
#include "engine/window_system.h"
#include "screens/fight_dialog.h"
#include "screens/unit_detail.h"
#include "session/game.h"

namespace Main {

void ShowFightUnitDetail(GameData::TUnit* unit, int32_t x, int32_t y) {
    if (!Game || !unit || !DXWin::WindowSystem || !DXApp::Application) return;
    if (!Game->UnitDetailWindow) Game->UnitDetailWindow.Reset(new TUnitDetailWindow(DXWin::WindowSystem, 0));
    TUnitDetailWindow* detail = Game->UnitDetailWindow.get();
    detail->SetUnit(unit);
    detail->OriginX = x;
    detail->OriginY = y;
    detail->ShowModal(false);
}

}  // namespace Main
