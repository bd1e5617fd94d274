/*
 * Lays out a grid of portrait cells, finds the cell under a point and carries a picked-up unit
 * from press to drop. Drawing and hit testing share GetFaceRect, so what is seen and what answers
 * the mouse agree. A drag runs from Arm through Move, which hooks the cursor, to End, which
 * unhooks it. Its positions are screen coordinates, so HandleUnitDrag adds the window's origin to
 * each mouse event.
 */
#include "screens/face_grid.h"

#include <algorithm>
#include <cstdlib>

#include "engine/dx_window.h"
#include "engine/scroll_bar.h"
#include "engine/sprite.h"
#include "engine/window_system.h"
#include "world/unit.h"

namespace Main {

TFaceControl::TFaceControl(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXControl(owner, parent, DXWin::cfEnabled | DXWin::cfVisible) {}

int TFaceControl::VisibleRows() const { return std::max(0, std::min(MaxVisibleRows, RowCount)); }

// Must be called again after the columns, rows or cell size change. Three columns of 94 and two
// visible rows of 130 give 282 x 260.
void TFaceControl::UpdateSize() { SetSize(Columns * CellWidth, VisibleRows() * CellHeight); }

TRect TFaceControl::GetFaceRect(int row, int column) const {
    // With the default cell size, row 1, column 2 gives left 2 * 94 + 9 = 197 and top 130 + 11 =
    // 141.
    const int left = column * CellWidth + kFaceOffsetX, top = row * CellHeight + kFaceOffsetY;
    return TRect{left, top, left + kFaceSize, top + kFaceSize};
}

void TFaceControl::CellAt(int x, int y, int firstRow, int& column, int& row) const {
    // Stays -1 for a point in the gaps between faces, so callers must test before using the cell.
    column = row = -1;
    for (int i = 0; i < VisibleRows(); ++i)
        for (int j = 0; j < Columns; ++j) {
            const TRect face = GetFaceRect(i, j);
            if (x >= face.left && x < face.right && y >= face.top && y < face.bottom) {
                column = j;
                row = firstRow + i;
                return;
            }
        }
}

bool TFaceControl::IsCellHot(int row, int column) const {
    if (!IsHot() || !DXWin::WindowSystem) return false;
    const DXWin::TPoint p = ScreenToClient({DXWin::WindowSystem->MouseX, DXWin::WindowSystem->MouseY});
    int c, r;
    // First row 0 keeps the result a visible row, the same count that Draw passes to OnDrawCell.
    CellAt(p.x, p.y, 0, c, r);
    return c == column && r == row;
}

// A hidden bar may still hold an old position, which is ignored.
int TFaceControl::FirstRow() const { return ScrollBar && ScrollBar->IsVisible() ? ScrollBar->Position : 0; }

void TFaceControl::Draw(Platform::Surface* surface, const TRect& rect) {
    if (!OnDrawCell) return;
    for (int i = 0; i < VisibleRows(); ++i)
        for (int j = 0; j < Columns; ++j) {
            TRect face = GetFaceRect(i, j);
            face.left += rect.left;
            face.right += rect.left;
            face.top += rect.top;
            face.bottom += rect.top;
            // The row excludes the scroll offset; a handler that needs the list row adds
            // FirstRow().
            OnDrawCell(i, j, face, surface);
        }
}

void TFaceControl::MouseWheelUp() {
    if (ScrollBar && ScrollBar->IsVisible()) {
        ScrollBar->Position = std::max(ScrollBar->Minimum, ScrollBar->Position - 1);
        ScrollBar->UpdatePosition(false);
    }
    DXWin::TDXControl::MouseWheelUp();
}

void TFaceControl::MouseWheelDown() {
    if (ScrollBar && ScrollBar->IsVisible()) {
        ScrollBar->Position = std::min(ScrollBar->Maximum, ScrollBar->Position + 1);
        ScrollBar->UpdatePosition(false);
    }
    DXWin::TDXControl::MouseWheelDown();
}

void TUnitDrag::Arm(TFaceControl* grid, GameData::TUnit* unit, int visibleRow, int column, DXWin::TPoint press) {
    Armed = true;
    Unit = unit;
    Source = grid;
    PressX = press.x;
    PressY = press.y;
    const TRect face = grid->GetFaceRect(visibleRow, column);
    const DXWin::TPoint corner = grid->ClientToScreen({face.left, face.top});
    // Keeps the spot where the face was gripped, so the picture does not jump when the drag
    // starts.
    GrabX = PressX - corner.x;
    GrabY = PressY - corner.y;
}

void TUnitDrag::Move(int mouseX, int mouseY) {
    if (!Armed) return;
    // A move of 5 pixels on both axes still counts as a click; 6 on either one starts the drag.
    if (std::abs(mouseX - PressX) <= kUnitDragThreshold && std::abs(mouseY - PressY) <= kUnitDragThreshold) return;
    Dragging = true;
    Armed = false;
    if (!DXWin::WindowSystem) return;
    // The hook holds this object's address, so End must remove it before the object goes; the
    // destructor sees to that.
    DXWin::WindowSystem->CursorHook = [this](Platform::Surface* surface, int x, int y) {
        if (!Unit) return;
        Unit->AcquireIcon();
        if (Gfx::TSprite* icon = Unit->Sprites.Icon) icon->Draw(surface, 0, x - GrabX, y - GrabY, nullptr);
    };
}

void TUnitDrag::End() {
    // Remembered before the flags are cleared, so that ending an idle drag leaves a hook set by
    // another one alone.
    const bool hooked = Dragging;
    Armed = Dragging = false;
    Unit = nullptr;
    Source = nullptr;
    PressX = PressY = GrabX = GrabY = 0;
    if (hooked && DXWin::WindowSystem) DXWin::WindowSystem->CursorHook = nullptr;
}

void HandleUnitDrag(DXWin::TDXWindow& window, TUnitDrag& drag, std::function<void(int x, int y)> drop,
                    std::function<void()> layOut) {
    // The handlers keep references to the window and the drag, so both must outlive them.
    window.OnMouseMove = [&window, &drag](uint32_t, int x, int y) { drag.Move(x + window.X, y + window.Y); };
    window.OnMouseUp = [&window, &drag, drop = std::move(drop), layOut = std::move(layOut)](int button, uint32_t,
                                                                                          int x, int y) {
        if (button != DXWin::mbLeft) return;
        // A drop does not end the drag here; the drop callback has to call End itself.
        if (drag.Dragging)
            drop(x + window.X, y + window.Y);
        else if (drag.Armed)
            drag.End();
        layOut();
    };
}

}  // namespace Main
