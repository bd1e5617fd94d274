// TTransferWindow: between two campaign missions, the player moves its surviving units between
// those it may take along and those that go into the next mission, up to the next scenario's
// limit. Units the next mission requires are already on their way and stay there. Modal; the
// transfer record's two lists are its result.
#pragma once

#include "screens/face_grid.h"
#include "screens/screen_art.h"
#include "widgets/game_window.h"

namespace GameData {
class TScenario;
class TTransfer;
class TUnit;
}  // namespace GameData

namespace Main {

class TMenuButton;
class TSpriteScrollBar;

class TTransferWindow : public TGameWindow {
public:
    TTransferWindow(DXWin::TDXWindowSystem* system, GameData::TScenario* scenario, GameData::TTransfer* transfer);
    ~TTransferWindow() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void LayoutGrids();
    // The grid and the cell index (0 .. its cell count - 1) under a screen point; null for none.
    TFaceControl* GridAt(int screenX, int screenY, int& index) const;
    GameData::TUnit* UnitAt(const TFaceControl* grid, int index) const;
    int CellCount(const TFaceControl* grid) const;
    void EndDrag() { Drag.End(); }
    bool CanTransferMore() const;

    GameData::TScenario* Scenario;
    GameData::TTransfer* Transfer;
    int32_t AvailableCells = 0;
    int32_t TransferCells = 0;
    TUnitDrag Drag;
    TScreenArt Art;
    Gfx::TSprite* CellFrame = nullptr;

    TFaceControl* AvailableGrid = nullptr;
    TSpriteScrollBar* AvailableScrollBar = nullptr;
    TFaceControl* TransferredGrid = nullptr;
    TSpriteScrollBar* TransferredScrollBar = nullptr;
    TMenuButton* DoneButton = nullptr;
    TMenuButton* Headings[2] = {};

private:
    void LayoutGrid(TFaceControl* grid, TSpriteScrollBar* bar, int cells);
    void DrawCell(TFaceControl* grid, int row, int column, const TRect& face, Platform::Surface* surface);
    void GridMouseDown(TFaceControl* grid, int button, int x, int y);
    void GridDblClick(TFaceControl* grid, int x, int y);
    void Drop(int screenX, int screenY);
    int IndexAt(const TFaceControl* grid, int x, int y) const;
};

}  // namespace Main
