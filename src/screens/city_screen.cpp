/*
 * Shows a city's standing group, its defenders and the units inside it as portrait grids, with
 * buttons that open the merchants' buildings. Input from the player does not change the city
 * directly: drops and clicks post actions, while the session's calls EnterCity, LeaveCity,
 * MoveUnit and SelectMerchant carry changes out. Those four update the game state first and touch
 * pictures, music and controls only where IsViewing holds. Building says which panels show and
 * SelectedUnit whom the merchants serve; ValidateSelection keeps the latter, and any drag, in step
 * with the city. Sprites are taken in LoadResources on entry and given back in ReleaseResources on
 * leaving, on a change of scenario and in the destructor.
 */
#include "definitions/screen_size.h"
#include "screens/city_screen.h"

#include <algorithm>
#include <cstdlib>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/d3d_framework.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "engine/window_system.h"
#include "platform/messages.h"
#include "screens/face_grid.h"
#include "screens/unit_detail.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "screens/screen_art.h"
#include "session/panel_draw.h"
#include "widgets/game_widgets.h"
#include "widgets/sprite_button.h"
#include "world/city.h"
#include "world/group.h"
#include "world/merchant.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"

namespace Main {

using namespace GameData;

namespace {

constexpr int kKeyEscape = 27;
constexpr int kGridRows = 4;  // rows a list grid shows before it scrolls
constexpr int kCellW = 94, kCellH = 130;

const char* const kBuildingCaptions[kCityBuildings] = {"Krčma", "MÁG", "CVIČITEĽ", "BYLINKÁR", "", ""};
const char* const kBuildingHints[kCityBuildings] = {"Vojsť do krčmy", "Vojsť k mágovi",
                                                    "Vojsť k cvičiteľovi bojových umení", "Vojsť k bylinkárovi",
                                                    "Vojsť do domu", "Vojsť do domu"};
// Four entries, for slots 0 to 3: SelectMerchant lets no higher slot become the open Building.
const char* const kLeaveHints[4] = {"Odísť z krčmy", "Odísť od mága", "Odísť od cvičiteľa bojových umení",
                                    "Odísť od bylinkára"};

void ShowControl(DXWin::TDXControl* control, bool visible) {
    if (control) control->SetVisible(visible);
}

}  // namespace

TCityWindow::TCityWindow(DXWin::TDXWindowSystem* system) : DXWin::TDXWindow(system, DXWin::wfCentered, 0) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    OnMouseDown = [](int, uint32_t, int, int) {};
    HandleUnitDrag(*this, Drag, [this](int x, int y) { Drop(x, y); }, [this] { UpdatePanels(); });
    OnKeyDown = [this](uint32_t& key, uint32_t) {
        // Escape does what the leave button does: with a building open it closes the building,
        // otherwise it asks to leave the city.
        if (key != kKeyEscape) return;
        key = 0;
        if (LeaveButton && LeaveButton->OnClick) LeaveButton->OnClick(LeaveButton);
    };
    // Scripts can change the city between two inputs, so the selection and the drag are checked on
    // each update.
    OnUpdate = [this](DXWin::TDXControl*) { ValidateSelection(); };
    OnDraw = [this](Platform::Surface* surface, const TRect&) { DrawWindow(surface); };
    // The layout at the end works on the grids, so the controls are made first. No city is set
    // yet, and LayoutGrids then gives each list one row.
    CreateControls();
    CreateMerchantControls();
    LayoutGrids();
}

TCityWindow::~TCityWindow() {
    EndDrag();
    ReleaseResources();
}

void TCityWindow::CreateControls() {
    LeaveButton = new TMenuButton(this, this);
    LeaveButton->MenuCaption = Cp("ODÍSŤ");
    LeaveButton->SetPosition(614, 18);
    LeaveButton->OnClick = [this](DXWin::TDXControl*) {
        // A drag in progress blocks leaving, by mouse and by Escape alike.
        if (Drag.Active() || !City) return;
        // Closing a building concerns this screen alone and happens at once; leaving the city is
        // posted as an action of the current player.
        if (Building != kBuildingOverview) {
            CloseBuilding();
            return;
        }
        if (TPlayer* p = Scenario ? Scenario->GetCurrentPlayer() : nullptr) p->PostAction(true, MakeAction(paLeaveCity));
    };

    auto grid = [this](DXWin::TDXGroup* owner, int columns, const char* hint) {
        auto* g = new TFaceControl(owner, this);
        g->Columns = columns;
        g->RowCount = 1;
        g->CellWidth = kCellW;
        g->CellHeight = kCellH;
        g->Hint = Cp(hint);
        g->OnDrawCell = [this, g](int row, int column, const TRect& face, Platform::Surface* s) {
            DrawCell(g, row, column, face, s);
        };
        g->OnMouseDown = [this, g](int button, uint32_t, int x, int y) { GridMouseDown(g, button, x, y); };
        g->OnMouseUp = [](int, uint32_t, int, int) {};
        g->OnDblClick = [this, g](int button, uint32_t, int x, int y) {
            if (button == DXWin::mbLeft) GridDblClick(g, x, y);
        };
        return g;
    };
    // Makes one scrolling list with its bar and its toggle, storing them through the reference
    // parameters into the window's members. The grid and the bar belong to the panel, so
    // UpdatePanels can show or hide the whole list through it.
    auto listPanel = [&](TFaceControl*& g, TSpriteScrollBar*& bar, TSpriteButton*& toggle, bool& flag, int columns,
                         int barX, const char* hint) {
        auto* panel = new DXWin::TDXGroup(this, this, DXWin::cfEnabled | DXWin::cfVisible);
        g = grid(panel, columns, hint);
        g->MaxVisibleRows = kGridRows;
        bar = new TSpriteScrollBar(panel, true, 15, 30);
        bar->SetBounds(TRect{barX, 88, barX + 15, 88 + 472});
        bar->Hide();
        g->ScrollBar = bar;
        toggle = new TSpriteButton(panel, this);
        toggle->SetBounds(TRect{barX, 570, barX + 15, 570 + 26});
        // The capture of flag refers to the window's member behind the parameter, so it stays
        // valid after listPanel has returned.
        toggle->OnClick = [this, &flag](DXWin::TDXControl*) {
            flag = !flag;
            LayoutGrids();
            UpdatePanels();
        };
        return panel;
    };
    GroupGrid = grid(this, 3, "Vchádzajúca/Vychádzajúca skupina");
    // Made before the two lists, so that a list opened to four rows, whose top row reaches up
    // under the buttons, is drawn over them.
    BuildingPanel = new DXWin::TDXGroup(this, this, DXWin::cfEnabled | DXWin::cfVisible);
    for (int i = 0; i < kCityBuildings; ++i) {
        auto* b = new TMenuButton(BuildingPanel, this);
        b->MenuCaption = Cp(kBuildingCaptions[i]);
        b->Hint = Cp(kBuildingHints[i]);
        b->SetPosition(0, 86);
        b->OnClick = [this, i](DXWin::TDXControl*) {
            // Once this has run, a SelectedUnit that is not null stands in the city's group, which
            // also means that City is set for the call below.
            ValidateSelection();
            if (SelectedUnit)
                City->PostSelectMerchant(i);
            else
                Message(Cp("Musí byť zvolená nejaká jednotka"));
        };
        // Stays hidden until LayoutBuildings finds an enabled merchant for the slot.
        b->Hide();
        BuildingButtons[i] = b;
    }
    // The bars' x follows from the grid positions in LayoutGrids: three columns of 94 from 377 end
    // at 659 and the bar stands at 662; one column from 674 ends at 768 and the bar stands at 771.
    DefendersPanel = listPanel(DefendersGrid, DefendersScrollBar, DefendersToggle, DefendersExpanded, 3, 662, "Obrancovia");
    InsidePanel = listPanel(InsideGrid, InsideScrollBar, InsideToggle, InsideExpanded, 1, 771, "Jednotky v meste");
}

// Runs after Art.Load and again after Art.Release, so that the controls take over what Art holds
// at that moment and keep no sprite or font from before.
void TCityWindow::StyleControls() {
    for (TMenuButton* b : {LeaveButton, FirstServiceButton, SecondServiceButton}) Art.StyleButton(*b);
    for (TMenuButton* b : BuildingButtons) Art.StyleButton(*b);
    for (TIconTextButton* d : {PriceDisplay, GoldDisplay}) {
        d->Background = Art[spButton];
        d->SetFont(Art.PriceFont);
        d->AutoSize();
        d->CenterCaptionVertically();
        d->CaptionX = 60;
        // Without the sprite the control's own height is used. A height of 40 puts the icon at x
        // 30, y 20.
        const int h = Art[spButton] ? Art[spButton]->Height : d->Height;
        d->IconX = h / 2 + 10;
        d->IconY = h / 2;
    }
    GoldDisplay->Icon = Art[spGoldIcon];
    for (TSpriteScrollBar* bar : {DefendersScrollBar, InsideScrollBar, HireScrollBar, OfferScrollBars[0],
                                  OfferScrollBars[1], OfferScrollBars[2]})
        Art.StyleScrollBar(*bar);
    for (TSpriteButton* t : {DefendersToggle, InsideToggle}) Art.StyleToggle(*t);
}

// --- The session's calls ----------------------------------------------------------------------

void TCityWindow::SetScenario(TScenario* scenario) {
    // The pictures came from the old scenario's sprite list: they go back before it does.
    if (scenario != Scenario) ReleaseResources();
    Scenario = scenario;
    // The boxes keep their own scenario pointer, which has to change together with this one.
    for (TSpellListBox* box : OfferBoxes) box->Scenario = scenario;
}

// True when the player shown here is also the one whose turn is being played. The session's calls
// test it before they touch the screen. With no viewing player it is false, even if there is no
// current player either.
bool TCityWindow::IsViewing() const {
    return Scenario && Scenario->ViewingPlayer && Scenario->ViewingPlayer == Scenario->GetCurrentPlayer();
}

int32_t TCityWindow::CurrentPlayerIndex() const { return Scenario ? Scenario->CurrentPlayerIndex : -1; }

int32_t TCityWindow::CurrentGold() const {
    TPlayer* p = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    return p ? p->Gold : 0;
}

// Null without a city, so callers need to test only the result.
TMerchant* TCityWindow::Merchant(int slot) const { return City ? City->GetMerchant(slot) : nullptr; }

void TCityWindow::EnterCity(TCity* city, TGroup* group) {
    // No group enters when the player opens a city of its own again, or a computer player goes
    // in to take units out: the screen opens all the same.
    if (!city) return;
    City = city;
    // The building open is kept on every machine from here on, so that a merchant's selection
    // means the same everywhere (closing a building is local; see SelectMerchant).
    Building = kBuildingOverview;
    // Must run on every machine, hence before the IsViewing test, and before the standing group is
    // read below.
    city->GroupEnters(group);
    if (!IsViewing()) return;
    if (Game) Game->MusicRestartPending = false;
    PlayMusic(city->MusicID, GameSettings.MusicVolume, 0, false);
    TGroup* standing = city->StandingGroup.get();
    // The first unit is chosen at once, so that a building can be entered without a click on the
    // group. An empty group leaves no selection.
    SelectedUnit = standing && standing->GetUnitCount() > 0 ? standing->Units[0] : nullptr;
    EndDrag();
    DefendersExpanded = InsideExpanded = false;
    for (TSpriteScrollBar* bar : {DefendersScrollBar, InsideScrollBar}) {
        // LayoutGrid rewinds a bar only when its list is expanded and longer than four rows, so
        // the scrolling left from the last visit is cleared here.
        bar->Position = bar->Minimum;
        bar->UpdatePosition(false);
    }
    // Needs City and Scenario, from which the pictures are taken. It also styles the buttons
    // before LayoutBuildings reads their widths.
    LoadResources();
    LayoutBuildings();
    LayoutGrids();
    UpdatePanels();
    if (Game) {
        Game->StopSounds();
        Game->HideWindows();
    }
    // Must come before RedrawBackground, which does nothing while the window is hidden.
    Show();
    RedrawBackground();
}

void TCityWindow::LeaveCity() {
    if (!City) return;
    City->GroupLeaves();
    if (IsViewing()) {
        if (Game) Game->MusicRestartPending = false;
        PlayMusic(Scenario->MapMusic, GameSettings.MusicVolume, 0, false);
        EndDrag();
        Hide();
        if (Game) Game->ShowWindows();
        // The sprites go back after the window is hidden, since DrawWindow uses them for as long
        // as City is set.
        ReleaseResources();
    }
    // Reset on every machine, whether or not it showed the city.
    SelectedUnit = nullptr;
    Building = kBuildingOverview;
    City = nullptr;
}

// Carries out a move with the same four values that PostMove sends. The lists are kCityList
// values; targetRow names a defender row and is -1 for the lists without rows.
void TCityWindow::MoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) {
    if (!City) return;
    City->MoveUnit(sourceList, unitID, targetList, targetRow);
    if (!IsViewing()) return;
    // The move may have taken the chosen unit out of the group, and it may have changed the number
    // of rows, which the layout then follows.
    ValidateSelection();
    LayoutGrids();
}

void TCityWindow::SelectMerchant(int32_t index) {
    TMerchant* merchant = Merchant(index);
    // A selection from another machine or a computer player is checked like the screen's own.
    if (!merchant || !merchant->Enabled) return;
    // Selecting the building that is already open skips the screen work and goes straight to the
    // scripts.
    if (index != Building) {
        // Slots 4 and 5 have no panel of their own: Building keeps its value, while the picture
        // and the scripts still follow the selection.
        if (index <= 3) Building = index;
        if (IsViewing()) {
            Data2::TGlobalData* data = Data2::GlobalData;
            // One picture is held at a time, so the previous one is given back before the next is
            // fetched.
            if (BuildingPicture && data) data->WindowPictureList().Release(BuildingPicture);
            BuildingPicture = data ? data->WindowPictureList().TryGet(uint32_t(merchant->Picture)) : nullptr;
            if (BuildingPicture) BuildingPicture->MoveToSurface(false);
            // Slot 0 has the hiring list, slots 1 to 3 have the offer boxes 0 to 2. Each starts at
            // its top when its building is opened.
            if (index == 0) {
                HireIndex = 0;
                HireScrollBar->Position = HireScrollBar->Minimum;
                HireScrollBar->UpdatePosition(false);
            } else if (index <= 3) {
                TSpellListBox* box = OfferBoxes[index - 1];
                box->TopRow = 0;
                box->Selected = 0;
            }
            FillOpenPanel();
            UpdatePanels();
            RedrawBackground();
        }
    }
    // The scripts of the merchant run on every machine whatever each one shows: a building closed
    // on one machine only must not make the same selection mean something else elsewhere.
    if (Scenario) Scenario->TriggerConversations(CurrentPlayerIndex(), 8, merchant->ID);
}

// Spreads the buttons of the enabled merchants evenly over 740 pixels from x = 30. The first pass
// counts them, the second places them; k counts only the buttons shown, so a disabled merchant
// leaves no gap.
void TCityWindow::LayoutBuildings() {
    int n = 0;
    for (int i = 0; i < kCityBuildings; ++i)
        if (TMerchant* m = Merchant(i); m && m->Enabled) ++n;
    int k = 0;
    for (int i = 0; i < kCityBuildings; ++i) {
        TMenuButton* b = BuildingButtons[i];
        TMerchant* m = Merchant(i);
        if (!m || !m->Enabled) {
            b->Hide();
            b->Disable();
            continue;
        }
        // Reached only for an enabled merchant, so n is at least 1. With 4 merchants the span is
        // 185, and buttons 125 wide go to x = 60, 245, 430 and 615.
        const int span = 740 / n;
        b->SetPosition(30 + k * span + (span - b->Width) / 2, 86);
        b->Show();
        b->Enable();
        ++k;
    }
}

// Paints the city and the open building into Canvas once, and DrawWindow then copies the result
// each time. It has to be called again whenever either picture changes.
void TCityWindow::RedrawBackground() {
    if (!IsVisible()) return;
    if (!Canvas && D3DFrame::D3DFramework)
        Canvas = D3DFrame::D3DFramework->CreateOffscreenSurface(kScreenWidth, kScreenHeight);
    if (!Canvas) return;
    Platform::BltFx fx;
    // Clearing to black first removes the earlier picture, which would otherwise remain wherever
    // the new ones do not cover it.
    fx.fillColor = 0;
    Canvas->Blt(nullptr, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &fx);
    if (CityPicture) CityPicture->Draw(Canvas.get(), 0, 0, 0, nullptr);
    if (BuildingPicture) BuildingPicture->Draw(Canvas.get(), 0, 0, 0, nullptr);
}

// --- Resources --------------------------------------------------------------------------------

void TCityWindow::LoadResources() {
    // Gives back what is still held, so that loading twice does not take the same sprites twice.
    ReleaseResources();
    Art.Load();
    if (Scenario && Scenario->PlayerSprites && City) {
        CityPicture = Scenario->PlayerSprites->TryGet(uint32_t(City->ScreenPicture));
        if (CityPicture) CityPicture->MoveToSurface(false);
        // Disabled merchants get their portrait as well, so it is at hand if one is enabled during
        // the visit.
        for (int i = 0; i < kCityBuildings; ++i)
            if (TMerchant* m = Merchant(i))
                if ((BuildingPortraits[i] = Scenario->PlayerSprites->TryGet(uint32_t(m->Portrait))))
                    BuildingPortraits[i]->MoveToSurface(false);
    }
    // Lends the font to the global data; ReleaseResources takes it back before Art lets go of it.
    if (Data2::GlobalData) Data2::GlobalData->CityScreenFont = Art.PriceFont;
    StyleControls();
}

// Nulls each pointer once its sprite is given back, so a second call in a row releases none of
// them again.
void TCityWindow::ReleaseResources() {
    if (Scenario && Scenario->PlayerSprites) {
        if (CityPicture) Scenario->PlayerSprites->Release(CityPicture);
        for (Gfx::TSprite* p : BuildingPortraits)
            if (p) Scenario->PlayerSprites->Release(p);
    }
    CityPicture = nullptr;
    for (Gfx::TSprite*& p : BuildingPortraits) p = nullptr;
    if (BuildingPicture && Data2::GlobalData) Data2::GlobalData->WindowPictureList().Release(BuildingPicture);
    BuildingPicture = nullptr;
    // Compared while Art still holds its font, hence before Art.Release. A font set by someone
    // else is left alone.
    if (Data2::GlobalData && Data2::GlobalData->CityScreenFont == Art.PriceFont) Data2::GlobalData->CityScreenFont = nullptr;
    Art.Release();
    StyleControls();
}

// --- Grids ------------------------------------------------------------------------------------

void TCityWindow::LayoutGrid(TFaceControl* grid, TSpriteScrollBar* bar, int columns, int rows, int x, bool expanded) {
    grid->Columns = columns;
    grid->RowCount = rows;
    grid->MaxVisibleRows = kGridRows;
    // A bar is needed only when an expanded list has more than four rows: 6 rows give a Maximum of
    // 2.
    if (expanded && rows > kGridRows) {
        bar->Minimum = 0;
        bar->Maximum = rows - kGridRows;
        // Each new layout of such a list puts it back to its top.
        bar->Position = 0;
        bar->UpdatePosition(false);
        bar->Show();
    } else {
        bar->Hide();
    }
    const int visible = std::min(kGridRows, rows);
    // The bottom edge stays at 600 and the list grows upwards: one row starts at y = 470, level
    // with the group's grid, and four rows start at y = 80.
    grid->SetPosition(x, 600 - kCellH * visible);
    grid->UpdateSize();
}

void TCityWindow::LayoutGrids() {
    GroupGrid->Columns = 3;
    GroupGrid->RowCount = 1;
    GroupGrid->SetPosition(0, 470);
    GroupGrid->UpdateSize();
    const int defenderRows = City ? City->DefenderRows : 0;
    const int inside = City ? City->UnitsInside.Count() : 0;
    // A collapsed list has one row. An expanded one has at least one too, so an empty list still
    // shows a place to drop a unit.
    LayoutGrid(DefendersGrid, DefendersScrollBar, 3, DefendersExpanded ? std::max(1, defenderRows) : 1, 377,
               DefendersExpanded);
    LayoutGrid(InsideGrid, InsideScrollBar, 1, InsideExpanded ? std::max(1, inside) : 1, 674, InsideExpanded);
}

// The row counts from the top of the list, scrolling included. Null stands for an empty cell or a
// place beyond the list.
TUnit* TCityWindow::UnitAt(const TFaceControl* grid, int column, int row) const {
    if (!City || column < 0 || row < 0) return nullptr;
    if (grid == GroupGrid) {
        TGroup* g = City->StandingGroup.get();
        return g && column < g->GetUnitCount() ? g->Units[column] : nullptr;
    }
    if (grid == DefendersGrid) {
        // Defenders lie in one flat list, three to a row: row 2, column 1 is slot 7. The row and
        // the slot are both checked against the city.
        const int slot = row * 3 + column;
        return row < City->DefenderRows && slot < City->DefenderSlots.Count() ? City->DefenderSlots[slot] : nullptr;
    }
    if (grid == InsideGrid) return row < City->UnitsInside.Count() ? City->UnitsInside[row] : nullptr;
    return nullptr;
}

void TCityWindow::DrawCell(const TFaceControl* grid, int row, int column, const TRect& face,
                           Platform::Surface* surface) {
    // The row handed in is the one on screen, so the scrolling is added before the unit is looked
    // up.
    TUnit* unit = UnitAt(grid, column, row + grid->FirstRow());
    if (unit) unit->AcquireIcon();
    const int32_t current = CurrentPlayerIndex();
    const bool ownsCity = City && City->Owner == current;
    bool own = true, hot = grid->IsCellHot(row, column) && (Drag.Dragging || unit), selected = false;
    if (grid == GroupGrid) {
        selected = unit && unit == SelectedUnit;
    } else if (grid == DefendersGrid) {
        own = ownsCity;
        // Only the city's owner may move defenders, so for others the cells do not light up.
        hot = hot && ownsCity;
    } else {
        // Units inside are judged one by one by their own owner, whoever owns the city. Under a
        // drag even an empty cell lights up, as a possible target.
        TPlayer* owner = unit && City ? City->GetUnitOwner(unit) : nullptr;
        own = owner && owner->Index() == current;
        hot = grid->IsCellHot(row, column) && (Drag.Dragging || (unit && own));
    }
    int ownerIndex = current;
    // The frame shows the unit's owner; a unit without one, or an empty cell, gets the current
    // player's frame.
    if (unit && unit->OwnerIndex != kNoPlayer) ownerIndex = unit->OwnerIndex;
    DrawUnitPortrait(Art[spCellFrame], OwnerCellFrame(ownerIndex), unit, nullptr, std::string(), own,
                     !(Drag.Dragging && unit == Drag.Unit), hot, selected, face, surface);
}

void TCityWindow::GridMouseDown(TFaceControl* grid, int button, int x, int y) {
    if (Drag.Active()) return;
    int column, row;
    grid->CellAt(x, y, grid->FirstRow(), column, row);
    TUnit* unit = UnitAt(grid, column, row);
    if (!unit) return;
    if (button == DXWin::mbRight) {
        // Details open for any unit, including those the player may not move.
        ShowUnitDetail(unit);
        return;
    }
    if (button != DXWin::mbLeft) return;
    // CellAt gives the row in the whole list, the drag wants the row on screen: list row 5 with
    // first row 3 is screen row 2.
    const int visibleRow = row - grid->FirstRow();
    const DXWin::TPoint press = grid->ClientToScreen({x, y});
    if (grid == GroupGrid) {
        // A press in the group both chooses the unit for the merchants and arms a drag.
        SelectUnit(unit);
        Drag.Arm(grid, unit, visibleRow, column, press);
    } else if (grid == DefendersGrid) {
        // A drag starts only where the player has the right to move the unit: defenders by the
        // city's owner, units inside by their own. City is set here, since UnitAt found a unit.
        if (City->Owner == CurrentPlayerIndex()) Drag.Arm(grid, unit, visibleRow, column, press);
    } else if (TPlayer* owner = City->GetUnitOwner(unit); owner && owner->Index() == CurrentPlayerIndex()) {
        Drag.Arm(grid, unit, visibleRow, column, press);
    }
}

TFaceControl* TCityWindow::GridAt(int screenX, int screenY, int& column, int& row) const {
    for (TFaceControl* grid : {GroupGrid, DefendersGrid, InsideGrid}) {
        // The two lists are hidden while a building is open and must not catch a drop then. The
        // group's grid shows in both cases.
        if (grid != GroupGrid && !(grid->OwnerGroup && grid->OwnerGroup->IsVisible())) continue;
        const DXWin::TPoint p = grid->ScreenToClient({screenX, screenY});
        grid->CellAt(p.x, p.y, grid->FirstRow(), column, row);
        if (column >= 0) return const_cast<TFaceControl*>(grid);
    }
    column = row = -1;
    return nullptr;
}

// Called before the move is posted, while the unit is still in the group. With one unit the
// selection becomes empty; with A, B and C it passes to B when A leaves and to A when B leaves.
// City must be set.
void TCityWindow::KeepSelectionValid(TUnit* leaving) {
    if (!leaving || leaving != SelectedUnit) return;
    TGroup* g = City->StandingGroup.get();
    const int n = g ? g->GetUnitCount() : 0;
    if (n <= 1)
        SelectedUnit = nullptr;
    else
        SelectedUnit = g->Units[0] != leaving ? g->Units[0] : g->Units[1];
}

void TCityWindow::PostMove(int32_t sourceList, TUnit* unit, int32_t targetList, int32_t targetRow) {
    // The unit is named by its ID rather than by a pointer, in the form in which MoveUnit takes
    // it.
    City->PostMoveUnit(sourceList, unit->ID, targetList, targetRow);
}

void TCityWindow::Drop(int screenX, int screenY) {
    // The unit and its source are read first, since the drag is ended at the bottom, whether or
    // not the drop led to a move.
    TUnit* unit = Drag.Unit;
    TFaceControl* source = Drag.Source;
    int column, row;
    TFaceControl* target = GridAt(screenX, screenY, column, row);
    const bool ownsCity = City && City->Owner == CurrentPlayerIndex();
    if (unit && City && target) {
        TGroup* standing = City->StandingGroup.get();
        if (target == GroupGrid) {
            // A result of 0 from CanAddUnit means that the unit may join.
            if (standing && standing->CanAddUnit(unit) == 0 && source != GroupGrid) {
                if (standing->GetUnitCount() == 0) SelectedUnit = unit;
                PostMove(source == DefendersGrid ? kCityListDefenders : kCityListInside, unit, kCityListStandingGroup, -1);
            }
        } else if (target == DefendersGrid) {
            // The grid shows a row even when the city has none: nothing can be dropped there.
            if (ownsCity && row < City->DefenderRows && City->CanAddDefender(row, unit) == 0) {
                if (source == GroupGrid) {
                    KeepSelectionValid(unit);
                    PostMove(kCityListStandingGroup, unit, kCityListDefenders, row);
                } else if (source == DefendersGrid) {
                    // A drop on the row where the unit already stands posts nothing, so a drag
                    // cannot reorder a row.
                    if (City->GetDefenderRow(unit) != row) PostMove(kCityListDefenders, unit, kCityListDefenders, row);
                } else {
                    PostMove(kCityListInside, unit, kCityListDefenders, row);
                }
            }
        } else if (target == InsideGrid) {
            // A unit from inside dropped on its own list falls through both tests and stays where
            // it is.
            if (source == GroupGrid) {
                KeepSelectionValid(unit);
                PostMove(kCityListStandingGroup, unit, kCityListInside, -1);
            } else if (source == DefendersGrid) {
                PostMove(kCityListDefenders, unit, kCityListInside, -1);
            }
        }
    }
    EndDrag();
}

// A shortcut for two of the drags: from the group into the city and back. A double click on a
// defender does nothing.
void TCityWindow::GridDblClick(TFaceControl* grid, int x, int y) {
    if (Drag.Dragging || !City) return;
    int column, row;
    grid->CellAt(x, y, grid->FirstRow(), column, row);
    TUnit* unit = UnitAt(grid, column, row);
    if (!unit) return;
    if (grid == GroupGrid) {
        // With a building open, a double click must not send away the unit being served.
        if (Building != kBuildingOverview) return;
        // The press before the double click may have armed a drag of this unit, which must end
        // before the move is posted.
        EndDrag();
        KeepSelectionValid(unit);
        PostMove(kCityListStandingGroup, unit, kCityListInside, -1);
        UpdatePanels();
    } else if (grid == InsideGrid) {
        TPlayer* owner = City->GetUnitOwner(unit);
        TGroup* standing = City->StandingGroup.get();
        // The rules of the drag hold here too: the unit must be the player's own and the group
        // must be able to take it.
        if (!owner || owner->Index() != CurrentPlayerIndex() || !standing || standing->CanAddUnit(unit) != 0) return;
        EndDrag();
        if (standing->GetUnitCount() == 0) SelectedUnit = unit;
        PostMove(kCityListInside, unit, kCityListStandingGroup, -1);
        UpdatePanels();
    }
}

void TCityWindow::ShowUnitDetail(TUnit* unit) {
    TUnitDetailWindow* detail = Game ? Game->UnitDetailWindow.get() : nullptr;
    if (!detail) return;
    detail->SetUnit(unit);
    detail->OriginX = 130;
    detail->OriginY = 0;
    detail->ShowModal(false);
}

void TCityWindow::Message(const std::string& text) const {
    if (Game) Game->AddMessage(text);
}

// --- Selection and panels ---------------------------------------------------------------------

void TCityWindow::SelectUnit(TUnit* unit) {
    SelectedUnit = unit;
    // What the open building shows may depend on the chosen unit, so it is filled again.
    FillOpenPanel();
}

void TCityWindow::ValidateSelection() {
    // Scripts of a merchant may take the chosen unit away while others stay in the group.
    if (SelectedUnit && !InStandingGroup(SelectedUnit)) {
        SelectedUnit = nullptr;
        FillOpenPanel();
    }
    // A drag may go on while its unit is in any of the city's three places. Once it is in none,
    // the drag ends before Drop can post a move for it.
    if (Drag.Active() &&
        (!City || !Drag.Unit || !(InStandingGroup(Drag.Unit) || City->IsUnitInside(Drag.Unit) || City->IsDefender(Drag.Unit))))
        EndDrag();
}

bool TCityWindow::InStandingGroup(const TUnit* unit) const {
    TGroup* g = City ? City->StandingGroup.get() : nullptr;
    if (!g || !unit) return false;
    // Compares addresses without reading through unit, which may already have been taken away.
    for (int i = 0; i < g->GetUnitCount(); ++i)
        if (g->Units[i] == unit) return true;
    return false;
}

// Posts nothing, so other machines keep the building open. The picture is dropped before the
// redraw, which then leaves the city's picture alone in Canvas.
void TCityWindow::CloseBuilding() {
    Building = kBuildingOverview;
    if (BuildingPicture && Data2::GlobalData) Data2::GlobalData->WindowPictureList().Release(BuildingPicture);
    BuildingPicture = nullptr;
    RedrawBackground();
    LayoutGrids();
    UpdatePanels();
}

void TCityWindow::UpdatePanels() {
    // Everything is hidden first, so that no panel of the previous building stays visible when
    // another opens directly.
    for (DXWin::TDXGroup* panel : MerchantPanels) ShowControl(panel, false);
    const bool overview = Building == kBuildingOverview;
    ShowControl(DefendersPanel, overview);
    ShowControl(InsidePanel, overview);
    ShowControl(BuildingPanel, overview);
    if (overview) {
        LeaveButton->Hint = Cp("Odchod z mesta");
        for (DXWin::TDXControl* c : {static_cast<DXWin::TDXControl*>(FirstServiceButton),
                                     static_cast<DXWin::TDXControl*>(SecondServiceButton),
                                     static_cast<DXWin::TDXControl*>(PriceDisplay),
                                     static_cast<DXWin::TDXControl*>(GoldDisplay)})
            ShowControl(c, false);
        return;
    }
    // Slot 2 has neither the first service nor a price to show.
    const bool first = Building != 2;
    ShowControl(FirstServiceButton, first);
    ShowControl(PriceDisplay, first);
    ShowControl(SecondServiceButton, true);
    ShowControl(GoldDisplay, true);
    GoldDisplay->MenuCaption = std::to_string(CurrentGold());
    // The range test guards the two four-entry lookups below.
    if (Building >= 0 && Building < 4) {
        ShowControl(MerchantPanels[Building], true);
        LeaveButton->Hint = Cp(kLeaveHints[Building]);
    }
}

// --- Drawing ----------------------------------------------------------------------------------

void TCityWindow::DrawWindow(Platform::Surface* surface) {
    if (!City || !surface) return;
    if (Canvas) {
        // Canvas has the size of the screen and starts at 0, 0; the window's own position is added
        // here.
        const TRect screen{X, Y, X + kScreenWidth, Y + kScreenHeight};
        surface->Blt(&screen, Canvas.get(), nullptr, Platform::BLT_WAIT, nullptr);
    }
    std::string title = City->Name;
    if (Building != kBuildingOverview)
        if (TMerchant* m = Merchant(Building)) title = m->Name;
    Art.DrawTitle(surface, UpperCase1250(title));
    if (Building != kBuildingOverview) {
        // The frame is drawn first and the portrait over it, 9 pixels further in on both axes: 18
        // + 9 = 27 and 15 + 9 = 24.
        if (Gfx::TSprite* frame = InterfaceSprite(kBuildingPortraitFrameSprite)) frame->Draw(surface, 0, 18, 15, nullptr);
        if (Gfx::TSprite* portrait = BuildingPortraits[Building]) portrait->Draw(surface, 0, 27, 24, nullptr);
    }
}

}  // namespace Main
