/*
 * Shows a window of rows over a longer list and keeps it in step with a selection and an optional
 * scroll bar. UpdateLayout clamps the selection and top row and passes size and range to the bar;
 * while the bar is visible, Update takes the top row back from it. Hit testing and drawing both
 * add a row number to TopRow to get the item.
 */
#include "engine/list_box.h"

#include <algorithm>

#include "engine/dx_application.h"
#include "engine/scroll_bar.h"

namespace DXWin {

TDXListBox::TDXListBox(TDXGroup* owner, int itemWidth, int rowHeight, TDXScrollBar* scrollBar)
    : TDXControl(owner, nullptr, cfEnabled | cfVisible), ItemWidth(itemWidth), RowHeight(rowHeight),
      ScrollBar(scrollBar) {
    UpdateLayout();
}

void TDXListBox::UpdateLayout() {
    // The order matters for an empty list: Selected is raised to 0, then lowered to -1, meaning no
    // selection.
    if (Selected < 0) Selected = 0;
    if (Selected >= ItemCount) Selected = ItemCount - 1;
    if (Rows < ItemCount) {
        if (TopRow > ItemCount - Rows) TopRow = ItemCount - Rows;
    } else {
        TopRow = 0;
    }
    Width = ItemWidth;
    Height = RowHeight * Rows;
    if (!ScrollBar) return;
    if (IsEnabled())
        ScrollBar->Enable();
    else
        ScrollBar->Disable();
    if (!IsVisible() || Rows >= ItemCount) {
        ScrollBar->Hide();
        return;
    }
    ScrollBar->Show();
    ScrollBar->SetSize(ScrollBar->Width, Height);
    ScrollBar->SetPosition(X + Width + 1, Y);
    ScrollBar->Minimum = 0;
    ScrollBar->UpdatePosition(false);
    // The last top row that still fills the list: 10 items in 4 rows scroll from 0 to 6.
    ScrollBar->Maximum = ItemCount - Rows;
    ScrollBar->UpdatePosition(false);
    ScrollBar->Position = TopRow;
    ScrollBar->UpdatePosition(false);
}

int TDXListBox::ItemAt(int x, int y) const {
    if (RowHeight <= 0 || !ContainsPoint(x, y)) return -1;
    // With TopRow 3 and rows of 20 pixels, y 45 is item 5. Blank rows below the last item give -1,
    // so a click there keeps the selection.
    const int index = TopRow + y / RowHeight;
    return index < ItemCount ? index : -1;
}

void TDXListBox::MouseDown(int button, uint32_t shift, int x, int y) {
    if (button == mbLeft) {
        const int index = ItemAt(x, y);
        if (index != -1) Selected = index;
    }
    TDXControl::MouseDown(button, shift, x, y);
}

void TDXListBox::Update() {
    if (ScrollBar && ScrollBar->IsVisible()) TopRow = ScrollBar->Position;
    if (OnUpdate) OnUpdate(this);
}

void TDXListBox::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    const int mx = DXApp::Application ? DXApp::Application->MouseX : 0;
    const int my = DXApp::Application ? DXApp::Application->MouseY : 0;
    const int n = std::min(Rows, ItemCount);
    for (int i = 0; i < n && TopRow + i < ItemCount; ++i) {
        const TRect row{rect.left, rect.top + i * RowHeight, rect.left + ItemWidth, rect.top + (i + 1) * RowHeight};
        const bool hot = mx >= row.left && mx < row.right && my >= row.top && my < row.bottom;
        const int index = TopRow + i;
        DrawItem(surface, row, hot, index == Selected, index);
    }
}

void TDXListBox::DrawItem(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index) {
    if (OnDrawItem) OnDrawItem(surface, rect, hot, selected, index);
}

// Position is read back after the bar has updated itself, so list and bar agree on the row.
void TDXListBox::ScrollBy(int delta) {
    if (!ScrollBar || !ScrollBar->IsVisible()) return;
    ScrollBar->Position += delta;
    ScrollBar->UpdatePosition(false);
    TopRow = ScrollBar->Position;
}

void TDXListBox::MouseWheelUp() {
    ScrollBy(-1);
    if (OnMouseWheelUp) OnMouseWheelUp(this);
}

void TDXListBox::MouseWheelDown() {
    ScrollBy(+1);
    if (OnMouseWheelDown) OnMouseWheelDown(this);
}

void TDXListBox::SetVisible(bool visible) {
    // The base call comes first because UpdateLayout reads the new visibility.
    TDXControl::SetVisible(visible);
    UpdateLayout();
}

void TDXListBox::SetEnabled(bool enabled) {
    TDXControl::SetEnabled(enabled);
    UpdateLayout();
}

}  // namespace DXWin
