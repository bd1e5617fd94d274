// The army-transfer screen driven by the pointer: its grids' cells and rows, the limit, locked
// and new units, drags and double-clicks between the two lists.
#include <gtest/gtest.h>

#include <memory>

#include "common/toolkit_harness.h"
#include "engine/scroll_bar.h"
#include "screens/army_transfer_screen.h"
#include "screens/face_grid.h"
#include "widgets/sprite_button.h"
#include "world/army_transfer.h"
#include "world/support/map_fixture.h"

using Platform::TRect;
using namespace GameData;
using Main::TTransferWindow;

namespace {

class TransferScreen : public ::testing::Test {
protected:
    ToolkitTest::Harness ui;
    std::unique_ptr<TScenario> scenario = MapTest::MakeScenario(8, 8);
    TTransfer transfer;

    TUnit* Unit(int32_t id, bool available = true, bool locked = false, bool isNew = false) {
        auto* u = new TUnit;
        u->ID = id;
        u->Name = "Vojak";
        u->TransferFlags[kTransferLocked] = locked;
        u->TransferFlags[kTransferNew] = isNew;
        (available ? transfer.AvailableUnits : transfer.TransferredUnits).List().Add(u);
        return u;
    }
    TTransferWindow* Open(int limit) {
        scenario->TransferLimit = limit;
        auto* w = new TTransferWindow(ui.system.get(), scenario.get(), &transfer);
        w->Show();
        ui.Tick();
        return w;
    }
    static DXWin::TPoint Cell(const Main::TFaceControl& grid, int index) {
        return grid.ClientToScreen({index % 3 * grid.CellWidth + 49, index / 3 * grid.CellHeight + 51});
    }
    void Drag(DXWin::TPoint from, DXWin::TPoint to) {
        ui.Press(from.x, from.y);
        ui.MoveMouse(from.x + 10, from.y, Platform::MK_LBUTTON);
        ui.MoveMouse(to.x, to.y, Platform::MK_LBUTTON);
        ui.Release(to.x, to.y);
    }
};

TEST_F(TransferScreen, GridsKeepTheirCellsAndScrollByRows) {
    for (int i = 0; i < 10; ++i) Unit(100 + i);
    TTransferWindow* w = Open(0);
    EXPECT_EQ(w->AvailableCells, 10);
    EXPECT_EQ(w->TransferCells, 0);
    EXPECT_EQ(w->AvailableGrid->RowCount, 4);
    EXPECT_TRUE(w->AvailableScrollBar->IsVisible());
    EXPECT_EQ(w->AvailableScrollBar->Maximum, 1);
    EXPECT_EQ(w->TransferredGrid->RowCount, 3);  // no cell, three empty rows
    EXPECT_FALSE(w->TransferredScrollBar->IsVisible());
    // Cells past the count answer nothing; limit 0 takes nothing in.
    int index;
    EXPECT_EQ(w->GridAt(Cell(*w->TransferredGrid, 0).x, Cell(*w->TransferredGrid, 0).y, index), nullptr);
    Drag(Cell(*w->AvailableGrid, 0), Cell(*w->TransferredGrid, 0));
    EXPECT_EQ(transfer.TransferredUnits.Count(), 0);
}

TEST_F(TransferScreen, UnitsMoveWithinTheLimitAndLockedOnesStay) {
    TUnit* a = Unit(100);
    TUnit* b = Unit(101, true, false, true);
    TUnit* c = Unit(102);
    TUnit* required = Unit(50, false, true);
    TTransferWindow* w = Open(3);
    EXPECT_EQ(w->TransferCells, 3);
    // A drop onto an empty cell of the transferred grid joins the end of the list.
    Drag(Cell(*w->AvailableGrid, 1), Cell(*w->TransferredGrid, 2));
    ASSERT_EQ(transfer.TransferredUnits.Count(), 2);
    EXPECT_EQ(transfer.TransferredUnits[1], b);
    ui.DoubleClick(Cell(*w->AvailableGrid, 0).x, Cell(*w->AvailableGrid, 0).y);
    EXPECT_EQ(transfer.TransferredUnits.Count(), 3);
    EXPECT_EQ(transfer.TransferredUnits[2], a);
    ui.DoubleClick(Cell(*w->AvailableGrid, 0).x, Cell(*w->AvailableGrid, 0).y);  // the limit is reached
    EXPECT_EQ(transfer.TransferredUnits.Count(), 3);
    EXPECT_EQ(transfer.AvailableUnits[0], c);
    // The required unit can be neither dragged nor double-clicked back.
    ui.Press(Cell(*w->TransferredGrid, 0).x, Cell(*w->TransferredGrid, 0).y);
    EXPECT_FALSE(w->Drag.Armed);
    ui.Release(Cell(*w->TransferredGrid, 0).x, Cell(*w->TransferredGrid, 0).y);
    ui.DoubleClick(Cell(*w->TransferredGrid, 0).x, Cell(*w->TransferredGrid, 0).y);
    EXPECT_EQ(transfer.TransferredUnits[0], required);
    // Another goes back by a drag onto the available grid, into a cell left empty.
    Drag(Cell(*w->TransferredGrid, 2), Cell(*w->AvailableGrid, 2));
    EXPECT_EQ(transfer.TransferredUnits.Count(), 2);
    EXPECT_EQ(transfer.AvailableUnits.Count(), 2);
    EXPECT_EQ(w->AvailableCells, 3);  // the grid keeps its cells
}

TEST_F(TransferScreen, UnitsAlreadyOnTheirWayAndFreeToComeBackHaveACellToComeBackTo) {
    Unit(100);
    Unit(101, false);  // transferred but not locked, as a saved game may hold it
    for (int i = 0; i < 4; ++i) Unit(50 + i, false, true);
    TTransferWindow* w = Open(2);
    EXPECT_EQ(w->AvailableCells, 2);
    EXPECT_EQ(w->TransferCells, 5);  // every locked unit is shown, past the limit
    ui.DoubleClick(Cell(*w->TransferredGrid, 0).x, Cell(*w->TransferredGrid, 0).y);
    EXPECT_EQ(transfer.AvailableUnits.Count(), 2);
    int index;
    EXPECT_EQ(w->GridAt(Cell(*w->AvailableGrid, 1).x, Cell(*w->AvailableGrid, 1).y, index), w->AvailableGrid);
    EXPECT_EQ(w->UnitAt(w->AvailableGrid, index)->ID, 101);
}

}  // namespace
