/*
 * Shows two scrolling grids of unit portraits side by side and moves units between the two lists
 * of one TTransfer, which is edited in place. The constructor fixes the number of cells for both
 * grids, makes the controls, loads the art and lays the grids out. Mouse handlers turn a point
 * into a list index with IndexAt and into a unit with UnitAt, then open the unit's details, arm a
 * drag or, on a double click, move the unit at once. A finished drag goes through Drop, which ends
 * in the same TransferUnit and ReturnUnit calls.
 */
#include "definitions/screen_size.h"
#include "screens/army_transfer_screen.h"

#include <algorithm>
#include <cstdlib>

#include "engine/scroll_bar.h"
#include "engine/sprite.h"
#include "engine/window_system.h"
#include "screens/city_screen.h"
#include "screens/face_grid.h"
#include "screens/unit_detail.h"
#include "session/game.h"
#include "screens/screen_art.h"
#include "session/panel_draw.h"
#include "widgets/sprite_button.h"
#include "world/army_transfer.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

using namespace GameData;

namespace {

constexpr int kColumns = 3;
constexpr int kVisibleRows = 3;
constexpr int kCellW = 103, kCellH = 132;

// An empty cell (null) counts as not locked.
bool IsLocked(const TUnit* unit) { return unit && unit->TransferFlags[kTransferLocked] != 0; }

}  // namespace

TTransferWindow::TTransferWindow(DXWin::TDXWindowSystem* system, TScenario* scenario, TTransfer* transfer)
    : TGameWindow(system, DXWin::wfModal | DXWin::wfCentered), Scenario(scenario), Transfer(transfer) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    // Every unit the record holds gets a cell: those already on their way but free to come back
    // count among the available ones, and locked units past the limit are shown too.
    int unlockedTransferred = 0;
    for (TUnit* u : transfer->TransferredUnits) unlockedTransferred += IsLocked(u) ? 0 : 1;
    // Leaves room for every unlocked unit to come back: 10 available units and 4 transferred ones,
    // 1 of them locked, give 13 cells.
    AvailableCells = transfer->AvailableUnits.Count() + unlockedTransferred;
    // A limit of 6 with 2 units gives 6 cells, with 8 units it gives 8. CanTransferMore still goes
    // by the limit, not by this count.
    TransferCells = std::max<int32_t>(scenario ? scenario->TransferLimit : 0, transfer->TransferredUnits.Count());

    auto grid = [this](int x) {
        auto* g = new TFaceControl(this, this);
        g->Columns = kColumns;
        g->MaxVisibleRows = kVisibleRows;
        g->CellWidth = kCellW;
        g->CellHeight = kCellH;
        g->SetPosition(x, 125);
        g->OnDrawCell = [this, g](int row, int column, const TRect& face, Platform::Surface* s) {
            DrawCell(g, row, column, face, s);
        };
        g->OnMouseDown = [this, g](int button, uint32_t, int mx, int my) { GridMouseDown(g, button, mx, my); };
        g->OnDblClick = [this, g](int button, uint32_t, int mx, int my) {
            if (button == DXWin::mbLeft) GridDblClick(g, mx, my);
        };
        auto* bar = new TSpriteScrollBar(this, true, 15, 30);
        g->ScrollBar = bar;
        return g;
    };
    AvailableGrid = grid(55);
    AvailableScrollBar = static_cast<TSpriteScrollBar*>(AvailableGrid->ScrollBar);
    TransferredGrid = grid(430);
    TransferredScrollBar = static_cast<TSpriteScrollBar*>(TransferredGrid->ScrollBar);

    DoneButton = new TMenuButton(this, this);
    DoneButton->MenuCaption = Cp("Hotovo");
    DoneButton->Hint = Cp("Ukončiť prenášanie");
    DoneButton->SetPosition(614, 18);
    DoneButton->OnClick = [this](DXWin::TDXControl*) {
        SetModalResult(1);
        Close();
    };
    const char* headings[2] = {"Dostupné:", "Presunuté:"};
    const int headingX[2] = {127, 502};
    for (int i = 0; i < 2; ++i) {
        Headings[i] = new TMenuButton(this, this);
        Headings[i]->MenuCaption = Cp(headings[i]);
        Headings[i]->SetPosition(headingX[i], 84);
    }

    HandleUnitDrag(*this, Drag, [this](int x, int y) { Drop(x, y); }, [this] { LayoutGrids(); });

    // Styling needs both the loaded art and the finished controls, so it waits until here.
    Art.Load();
    CellFrame = Art[spCellFrame];
    for (TMenuButton* b : {DoneButton, Headings[0], Headings[1]}) Art.StyleButton(*b);
    for (TSpriteScrollBar* bar : {AvailableScrollBar, TransferredScrollBar}) Art.StyleScrollBar(*bar);
    LayoutGrids();
}

TTransferWindow::~TTransferWindow() {
    EndDrag();
    Art.Release();
}

int TTransferWindow::CellCount(const TFaceControl* grid) const {
    return grid == AvailableGrid ? AvailableCells : TransferCells;
}

void TTransferWindow::LayoutGrid(TFaceControl* grid, TSpriteScrollBar* bar, int cells) {
    // Rounds up to full rows, with three as the minimum: 9 cells give 8 / 3 + 1 = 3 rows, 10 cells
    // give 4.
    const int rows = cells == 0 ? kVisibleRows : std::max(kVisibleRows, (cells - 1) / kColumns + 1);
    grid->RowCount = rows;
    if (rows < 4) {
        bar->Hide();
    } else {
        bar->Minimum = 0;
        // The highest first row: with 5 rows it is 2, which shows rows 2 to 4. Position is not
        // reset, so a move does not send the list back to the top.
        bar->Maximum = rows - kVisibleRows;
        bar->UpdatePosition(false);
        bar->Show();
    }
    // The bar is placed by the grid's width, so the grid is sized first.
    grid->UpdateSize();
    bar->SetBounds(TRect{grid->X + grid->Width - 1, grid->Y + 8, grid->X + grid->Width - 1 + 15, grid->Y + 8 + 382});
}

void TTransferWindow::LayoutGrids() {
    LayoutGrid(AvailableGrid, AvailableScrollBar, AvailableCells);
    LayoutGrid(TransferredGrid, TransferredScrollBar, TransferCells);
}

// Units fill the cells from the front without gaps. An index past the list is an empty cell and
// gives null, as does the -1 that IndexAt returns for a miss.
TUnit* TTransferWindow::UnitAt(const TFaceControl* grid, int index) const {
    const Data::TDataList<TUnit>& list = grid == AvailableGrid ? Transfer->AvailableUnits : Transfer->TransferredUnits;
    return index >= 0 && index < list.Count() ? list[index] : nullptr;
}

int TTransferWindow::IndexAt(const TFaceControl* grid, int x, int y) const {
    int column, row;
    grid->CellAt(x, y, grid->FirstRow(), column, row);
    if (column < 0) return -1;
    // The row already includes the scrolling: row 4, column 1 is index 13. Cells of the last row
    // beyond the count are a miss.
    const int index = row * kColumns + column;
    return index < CellCount(grid) ? index : -1;
}

// An empty cell is a hit too, so a unit can be dropped on one.
TFaceControl* TTransferWindow::GridAt(int screenX, int screenY, int& index) const {
    for (TFaceControl* grid : {AvailableGrid, TransferredGrid}) {
        const DXWin::TPoint p = grid->ScreenToClient({screenX, screenY});
        index = IndexAt(grid, p.x, p.y);
        if (index >= 0) return grid;
    }
    index = -1;
    return nullptr;
}

// Locked units count towards the limit; without a scenario the limit is 0 and nothing can be
// added.
bool TTransferWindow::CanTransferMore() const {
    return Transfer->TransferredUnits.Count() < (Scenario ? Scenario->TransferLimit : 0);
}

void TTransferWindow::DrawCell(TFaceControl* grid, int row, int column, const TRect& face, Platform::Surface* surface) {
    // Here the row is the one on screen: with first row 2, screen row 1 and column 0 give (1 + 2)
    // * 3 + 0 = 9.
    const int index = (row + grid->FirstRow()) * kColumns + column;
    if (index >= CellCount(grid)) return;
    TUnit* unit = UnitAt(grid, index);
    // While a unit is being dragged, its own cell is drawn as empty.
    if (Drag.Dragging && unit == Drag.Unit) unit = nullptr;
    if (unit) unit->AcquireIcon();
    const bool cellHot = grid->IsCellHot(row, column) && (unit || Drag.Dragging);
    bool own = true, hot = cellHot;
    if (grid == TransferredGrid) {
        own = !IsLocked(unit);
        // A locked unit's cell lights up only during a drag, when it serves as a place to drop on.
        hot = cellHot && !(IsLocked(unit) && !Drag.Dragging);
    }
    const std::string caption = unit && unit->TransferFlags[kTransferNew] ? Cp("NOVÁ") : std::string();
    DrawUnitPortrait(CellFrame, nullptr, unit, Art.PriceFont, caption, own, true, hot, false, face, surface);
}

void TTransferWindow::GridMouseDown(TFaceControl* grid, int button, int x, int y) {
    if (Drag.Active()) return;
    const int index = IndexAt(grid, x, y);
    TUnit* unit = UnitAt(grid, index);
    if (!unit) return;
    if (button == DXWin::mbRight) {
        if (TUnitDetailWindow* detail = Game ? Game->UnitDetailWindow.get() : nullptr) {
            detail->SetUnit(unit);
            detail->OriginX = 130;
            detail->OriginY = 0;
            detail->ShowModal(false);
        }
        return;
    }
    if (button != DXWin::mbLeft || IsLocked(unit)) return;
    // The drag wants the row on screen: index 13 with first row 2 gives 13 / 3 - 2 = 2, column 1.
    Drag.Arm(grid, unit, index / kColumns - grid->FirstRow(), index % kColumns, grid->ClientToScreen({x, y}));
}

// Only a drop on the opposite grid moves a unit; one outside both grids or back on its source
// changes nothing. Returning needs no check for room, as AvailableCells already allows for it.
void TTransferWindow::Drop(int screenX, int screenY) {
    int index;
    TFaceControl* target = GridAt(screenX, screenY, index);
    if (target == AvailableGrid && Drag.Source == TransferredGrid)
        Transfer->ReturnUnit(Drag.Unit);
    else if (target == TransferredGrid && Drag.Source == AvailableGrid && CanTransferMore())
        Transfer->TransferUnit(Drag.Unit);
    EndDrag();
}

void TTransferWindow::GridDblClick(TFaceControl* grid, int x, int y) {
    if (Drag.Dragging) return;
    TUnit* unit = UnitAt(grid, IndexAt(grid, x, y));
    if (!unit || IsLocked(unit)) return;
    // The press before the double click may have armed a drag of this unit; it must end before the
    // unit changes lists.
    EndDrag();
    if (grid == AvailableGrid) {
        if (CanTransferMore()) Transfer->TransferUnit(unit);
    } else {
        Transfer->ReturnUnit(unit);
    }
    LayoutGrids();
}

void TTransferWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    // The background goes first, because the title and the base class's drawing come on top of it.
    if (Gfx::TSprite* background = Art[spTransferBackground]) background->Draw(surface, 0, X, Y, nullptr);
    Art.DrawTitle(surface, Cp("Prenos jednotiek"));
    TGameWindow::Draw(surface, rect);
}

}  // namespace Main
