// TUnitInfoControl: one unit's panel: its portrait button with the name below, four vertical
// gauges (health, action points, mana, experience), its main numbers, a tooltip that explains the
// number under the mouse, and a small spell-book button. The group panel of the map stacks three
// (side 0); the fight screen uses one for each side (1 left, 2 right), each with its own layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/dx_button.h"
#include "engine/dx_group.h"
#include "session/panel_slide.h"

namespace GameData {
class TUnit;
}

namespace Main {

using Platform::TRect;

constexpr int kUnitPanelSideMap = 0;
constexpr int kUnitPanelSideFightLeft = 1;
constexpr int kUnitPanelSideFightRight = 2;

// Hint rectangles, in this order.
enum TUnitHintArea {
    uhActionPoints = 0,
    uhHealth,
    uhMana,
    uhExperience,
    uhMorale,
    uhSight,
    uhAttack,
    uhCounterAttack,
    uhDefence,
    uhLevel,
    uhCount
};

// The tooltip of a hint area for a unit (code page 1250).
std::string UnitHintText(const GameData::TUnit& unit, int area);

class TUnitInfoControl : public DXWin::TDXGroup {
public:
    TUnitInfoControl(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, int side, uint32_t flags);
    ~TUnitInfoControl() override;

    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void MouseMove(uint32_t shift, int x, int y) override;

    void SetUnit(GameData::TUnit* unit);
    void SlideTo(int32_t x, int32_t y, int32_t duration);
    void SetDetailPosition(int32_t x, int32_t y) { DetailX = x, DetailY = y; }
    void SetOnPaint(DXWin::TDrawEvent paint) { OnPortraitPaint = std::move(paint); }

    GameData::TUnit* Unit = nullptr;
    TPanelSlide Slide;
    bool ActiveFrame = false;
    bool Marked = false;
    bool Highlight = true;
    int32_t MouseX = 0, MouseY = 0;
    int32_t DetailX = 0, DetailY = 0;
    int32_t Side = kUnitPanelSideMap;
    TRect HintRects[uhCount] = {};
    DXWin::TDrawEvent OnPortraitPaint;
    DXWin::TDXButton* SpellBookButton = nullptr;
    DXWin::TDXButton* PortraitButton = nullptr;

private:
    void PaintPortrait(Platform::Surface* surface, const TRect& rect);
    void PaintSpellBookButton(Platform::Surface* surface, const TRect& rect);
};

}  // namespace Main
