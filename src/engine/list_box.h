// TDXListBox: a fixed number of equal rows over a list of items, with a selection, and an
// attached scroll bar shown beside it when the list is longer than its rows. The items belong
// to the subclass; each visible row is painted by DrawItem (or the OnDrawItem closure).
#pragma once

#include "engine/dx_control.h"

namespace DXWin {

class TDXScrollBar;

using TDrawItemEvent =
    std::function<void(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index)>;

class TDXListBox : public TDXControl {
public:
    TDXListBox(TDXGroup* owner, int itemWidth, int rowHeight, TDXScrollBar* scrollBar);

    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void MouseWheelUp() override;
    void MouseWheelDown() override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    virtual void DrawItem(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int index);

    // Keeps the selection and the top row valid and places the bar; run after every change of
    // rows, items, visibility or enabled state.
    void UpdateLayout();
    // The item at a point in list coordinates, or -1.
    int ItemAt(int x, int y) const;

    TDrawItemEvent OnDrawItem;
    int32_t Rows = 0;
    int32_t ItemCount = 0;
    int32_t Selected = 0;
    int32_t TopRow = 0;
    int32_t ItemWidth;
    int32_t RowHeight;
    TDXScrollBar* ScrollBar;

private:
    void ScrollBy(int delta);
};

}  // namespace DXWin
