// The spell book in which the player picks a spell for one unit: a book whose open pages list the
// unit's spells of one school, four to a page, with their costs and targets, and four tabs for the
// schools. Its modal result is the chosen spell's ID + 1000, or 1000 when none was chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dx_button.h"
#include "widgets/book_window.h"

namespace GameData {
class TUnit;
struct TSpellPrototype;
}  // namespace GameData
namespace Gfx {
class TSprite;
}

namespace Main {

constexpr int32_t kSpellBookMapMode = 1;
constexpr int32_t kSpellBookCombatMode = 2;
constexpr int32_t kSpellBookResultBase = 1000;
constexpr int kSpellSchools = 4;
// A selected tab is this much shorter: its top stays hidden under the book.
constexpr int kTabLift = 17;

// The school (tab) of a spell by its ID: 0 druid (1-12), 1 battle mage (13-24), 2 psionic
// (25-36), 3 other; combat versions 65-128 count as ID - 64.
int SpellSchool(int32_t spellID);
// "Sám + Priatelia + ..." for a spell's target flags (code page 1250).
std::string SpellTargetNames(int32_t targets);
// Whether the book lists the spell for the unit in a mode (1 map, 2 combat): a spell of that
// category whose bit the unit can learn and knows, at a level it has reached.
bool ListsSpell(const GameData::TUnit& unit, int32_t mode, const GameData::TSpellPrototype& spell);
// Whether the book of that mode would list any spell for the unit: a button that opens it shows
// only then, so that it never opens on empty pages.
bool HasSpellsInBook(const GameData::TUnit& unit, int32_t mode);
// The pulse of the hovered entry's frame: the colour 0x00RRGGBB brightened and dimmed over 150 ticks.
uint32_t PulseColor(uint32_t color, int32_t pulse);

class TSpellBookTab : public DXWin::TDXButton {
public:
    TSpellBookTab(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, Gfx::TSprite* sprite);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void SetSelected(bool selected);

    Gfx::TSprite* Sprite = nullptr;
    bool Selected = false;
};

// A book tab's size and hint, shared by the spell book and the diary.
TSpellBookTab* MakeBookTab(DXWin::TDXWindow* book, int spritePosition, int x, int y, const std::string& hint);

class TSpellSelectDialog : public TBookWindow {
public:
    struct TSpellInfo {
        Gfx::TSprite* Icon = nullptr;
        const GameData::TSpellPrototype* Spell = nullptr;
    };

    explicit TSpellSelectDialog(DXWin::TDXWindowSystem* system);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void MouseMove(uint32_t shift, int x, int y) override;
    void KeyDown(uint32_t& key, uint32_t shift) override;
    void Update() override;

    void SetUnit(GameData::TUnit* unit, int32_t mode);
    void SelectTab(int tab);
    void PreviousPage();
    void NextPage();
    void FirstPage() { FirstColumn = 0; }
    void LastPage();
    void ChooseEntry(int position);
    void Cancel();

    // The list of the current tab (empty without one).
    const std::vector<TSpellInfo>& CurrentList() const;
    // Screen position of an entry of the open spread (column 0 left, 1 right; row 0..3).
    void EntryPosition(int column, int row, int32_t& x, int32_t& y) const;
    // The position on the spread (0..7) of the existing entry under a screen point; -1 none.
    int EntryAt(int32_t screenX, int32_t screenY) const;

    GameData::TUnit* Unit = nullptr;
    int32_t Mode = 0;
    int32_t FirstColumn = 0;
    int32_t CurrentTab = 0;
    int32_t MouseX = 0, MouseY = 0;
    int32_t PulseCounter = 0;
    int32_t HoveredEntry = -1;
    int32_t Rows = 4;
    std::vector<TSpellInfo> Lists[kSpellSchools];
    TSpellBookTab* Tabs[kSpellSchools] = {};
};

}  // namespace Main
