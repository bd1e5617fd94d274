// TCityWindow: the screen of a city that a group has entered: its standing group, defender rows
// and garrison in three grids between which units are dragged, the buildings of its merchants,
// and the way out. Every change it makes to the world is posted as a player action and happens
// when the session dispatches it, on every machine alike; the entry points below are that
// dispatch, and touch the screen only where the current player is the viewing player.
#pragma once

#include <cstdint>
#include <string>

#include "platform/surface.h"
#include "screens/face_grid.h"
#include "screens/merchant_offer_list.h"
#include "screens/screen_art.h"
#include "widgets/game_window.h"

namespace DXWin {
class TDXGroup;
class TDXWindowSystem;
}  // namespace DXWin
namespace GameData {
class TCity;
class TMerchant;
class TGroup;
class TScenario;
class TUnit;
}  // namespace GameData

namespace Main {

class TIconTextButton;
class TMenuButton;
class TSpriteButton;
class TSpriteScrollBar;

constexpr int kCityBuildings = 6;
constexpr int kBuildingOverview = -1;

class TCityWindow : public DXWin::TDXWindow {
public:
    explicit TCityWindow(DXWin::TDXWindowSystem* system);
    ~TCityWindow() override;

    // The session's calls (every machine).
    void SetScenario(GameData::TScenario* scenario);
    void EnterCity(GameData::TCity* city, GameData::TGroup* group);
    void LeaveCity();
    void MoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow);
    void SelectMerchant(int32_t index);
    void ExecuteMerchantAction(int32_t deal, int32_t unitID, int32_t buyer, int32_t item);
    void LayoutBuildings();
    void RedrawBackground();

    // State.
    GameData::TCity* City = nullptr;
    GameData::TScenario* Scenario = nullptr;
    bool DefendersExpanded = false;
    bool InsideExpanded = false;
    TUnitDrag Drag;
    GameData::TUnit* SelectedUnit = nullptr;
    int32_t Building = kBuildingOverview;
    int32_t HireIndex = 0;
    TOfferList MageOffers, BattleMasterOffers, HerbalistOffers;
    Gfx::TSprite* CityPicture = nullptr;
    Gfx::TSprite* BuildingPicture = nullptr;
    Gfx::TSprite* BuildingPortraits[kCityBuildings] = {};
    TScreenArt Art;
    // The canvas the pictures are drawn into once and blitted from every frame.
    Platform::SurfacePtr Canvas;

    // Controls.
    TMenuButton* LeaveButton = nullptr;
    TFaceControl* GroupGrid = nullptr;
    DXWin::TDXGroup* DefendersPanel = nullptr;
    TFaceControl* DefendersGrid = nullptr;
    TSpriteScrollBar* DefendersScrollBar = nullptr;
    TSpriteButton* DefendersToggle = nullptr;
    DXWin::TDXGroup* InsidePanel = nullptr;
    TFaceControl* InsideGrid = nullptr;
    TSpriteScrollBar* InsideScrollBar = nullptr;
    TSpriteButton* InsideToggle = nullptr;
    DXWin::TDXGroup* BuildingPanel = nullptr;
    TMenuButton* BuildingButtons[kCityBuildings] = {};
    // The merchants' panels: tavern, mage, battle master, herbalist.
    DXWin::TDXGroup* MerchantPanels[4] = {};
    TFaceControl* HireGrid = nullptr;
    TSpriteScrollBar* HireScrollBar = nullptr;
    TSpellListBox* OfferBoxes[3] = {};  // mage, battle master, herbalist
    TSpriteScrollBar* OfferScrollBars[3] = {};
    TIconTextButton* PriceDisplay = nullptr;
    TMenuButton* FirstServiceButton = nullptr;
    TIconTextButton* GoldDisplay = nullptr;
    TMenuButton* SecondServiceButton = nullptr;

    // Internal operations, public for the screen's tests.
    void LoadResources();
    void ReleaseResources();
    void LayoutGrids();
    void UpdatePanels();
    void SelectUnit(GameData::TUnit* unit);
    void ValidateSelection();
    void CloseBuilding();
    void EndDrag() { Drag.End(); }
    // The grid and its cell (list rows, with the scroll offset) under a screen point.
    TFaceControl* GridAt(int screenX, int screenY, int& column, int& row) const;
    bool IsViewing() const;
    bool InStandingGroup(const GameData::TUnit* unit) const;
    // The unit a grid shows at a cell (row counted with the scroll offset); null for none.
    GameData::TUnit* UnitAt(const TFaceControl* grid, int column, int row) const;

    // The merchants' panels (merchant_panels.cpp).
    void FillTavernPanel();
    void FillMagePanel();
    void FillBattleMasterPanel();
    void FillHerbalistPanel();
    void FillOpenPanel();
    void BeerClick();
    void HireClick();
    void ManaClick();
    void SpellClick();
    void HealClick();
    void SkillClick();
    void AbilityClick();

private:
    void CreateControls();
    void CreateMerchantControls();
    void StyleControls();
    void DrawCell(const TFaceControl* grid, int row, int column, const TRect& face, Platform::Surface* surface);
    void DrawHireCell(int row, int column, const TRect& face, Platform::Surface* surface);
    void GridMouseDown(TFaceControl* grid, int button, int x, int y);
    void GridDblClick(TFaceControl* grid, int x, int y);
    void HireGridMouseDown(int button, int x, int y);
    void Drop(int screenX, int screenY);
    void KeepSelectionValid(GameData::TUnit* leaving);
    void PostMove(int32_t sourceList, GameData::TUnit* unit, int32_t targetList, int32_t targetRow);
    void ShowUnitDetail(GameData::TUnit* unit);
    void Message(const std::string& text) const;
    void LayoutGrid(TFaceControl* grid, TSpriteScrollBar* bar, int columns, int rows, int x, bool expanded);
    void DrawWindow(Platform::Surface* surface);
    int32_t CurrentPlayerIndex() const;
    int32_t CurrentGold() const;
    GameData::TMerchant* Merchant(int slot) const;
};

}  // namespace Main
