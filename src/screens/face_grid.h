// TFaceControl: a grid of unit portraits with a fixed cell size, scrolled by whole rows through a
// scroll bar its owner keeps. It draws nothing itself: its owner draws each cell in OnDrawCell.
// Only the 80 x 80 face square of a cell answers the mouse.
#pragma once

#include <functional>

#include "engine/dx_control.h"

namespace DXWin {
class TDXScrollBar;
}
namespace GameData {
class TUnit;
}

namespace Main {

using Platform::TRect;

// A cell's face square: 80 x 80 pixels at (+9, +11) from the cell's corner, whatever its size.
constexpr int kFaceOffsetX = 9;
constexpr int kFaceOffsetY = 11;
constexpr int kFaceSize = 80;

// visible row, column, face rectangle in screen coordinates, target.
using TDrawCellEvent = std::function<void(int row, int column, const TRect& face, Platform::Surface* surface)>;

class TFaceControl : public DXWin::TDXControl {
public:
    TFaceControl(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void MouseWheelUp() override;
    void MouseWheelDown() override;

    // Width: every column; height: the visible rows (no more than maxVisibleRows).
    void UpdateSize();
    int VisibleRows() const;
    // The face square of a visible cell, in control coordinates.
    TRect GetFaceRect(int row, int column) const;
    // The cell whose face square holds the point (control coordinates): column and firstRow +
    // visible row; both -1 when no face square does.
    void CellAt(int x, int y, int firstRow, int& column, int& row) const;
    // The pointer lies on the face square of that visible cell (and over the control).
    bool IsCellHot(int row, int column) const;
    // The bar's position when it is shown, else 0: the first row a scrolled grid shows.
    int FirstRow() const;

    int32_t RowCount = 0;
    int32_t Columns = 0;
    int32_t MaxVisibleRows = 999;
    int32_t CellWidth = 94;
    int32_t CellHeight = 130;
    DXWin::TDXScrollBar* ScrollBar = nullptr;
    TDrawCellEvent OnDrawCell;
};

// A press must move further than this (in x or y) to start dragging a unit.
constexpr int kUnitDragThreshold = 5;

// A unit picked up from a face grid: armed by a press, dragging once the pointer has moved past
// the threshold, its picture drawn under the pointer by the window system's cursor hook until the
// drag ends.
struct TUnitDrag {
    bool Armed = false;
    bool Dragging = false;
    GameData::TUnit* Unit = nullptr;
    int32_t PressX = 0, PressY = 0;
    int32_t GrabX = 0, GrabY = 0;  // the press less the top-left of the unit's face square
    TFaceControl* Source = nullptr;

    TUnitDrag() = default;
    TUnitDrag(const TUnitDrag&) = delete;
    TUnitDrag& operator=(const TUnitDrag&) = delete;
    ~TUnitDrag() { End(); }

    void Arm(TFaceControl* grid, GameData::TUnit* unit, int visibleRow, int column, DXWin::TPoint press);
    // Starts the drag once the pointer is far enough from the press.
    void Move(int mouseX, int mouseY);
    void End();
    bool Active() const { return Armed || Dragging; }
};

// The mouse of a window whose face grids hand units about: a move starts an armed drag, a left
// release drops the dragged unit at that point of the screen or lets an armed one go, and then
// the window lays itself out again.
void HandleUnitDrag(DXWin::TDXWindow& window, TUnitDrag& drag, std::function<void(int x, int y)> drop,
                    std::function<void()> layOut);

}  // namespace Main
