/*
 * Builds and runs the modal book in which a unit's spell is picked. SetUnit sorts the unit's
 * listable spells into one list per school and opens the first tab that has any. Drawing, mouse
 * and keys then work through CurrentList and FirstColumn, the left one of the two columns on show.
 * A position counts places on the open spread and an index counts the whole list; they differ by
 * FirstColumn * Rows. ChooseEntry and Cancel end the dialog, setting the modal result before they
 * close it.
 */
#include "session/spell_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/codepage.h"
#include "session/game.h"
#include "session/session_hotkeys.h"
#include "widgets/game_widgets.h"
#include "world/player.h"
#include "world/unit.h"

namespace Main {

namespace {

constexpr int kIconFrameSprite = 1093;
constexpr int kPageCursor = 22;
constexpr int kNormalCursor = 1;
constexpr int kPageTurnMargin = 60;

struct TTabLayout {
    int sprite, x;
    const char* caption;
};
// Indexed by the school that SpellSchool returns, as Lists and Tabs are, so the order here must
// match it.
const TTabLayout kTabs[kSpellSchools] = {
    {1096, 337, "Druidove kúzla"},
    {1094, 375, "Kúzla bojového mága"},
    {1095, 414, "Psionikove kúzla"},
    {1097, 449, "Iné kúzla"},
};
constexpr int kTabY = 386;

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

Gfx::TSprite* CursorOf(int slot) { return Data2::MainData ? Data2::MainData->CursorSprites[slot] : nullptr; }

std::string Line(const char* label, const std::string& value) { return Cp(label) + ": " + value; }

std::string Number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

bool Contains(const TRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Spell 70 counts as 6 and gives school 0; spell 100 counts as 36, the last of school 2. There is
// no range check, but the result is a valid tab index for any ID.
int SpellSchool(int32_t spellID) {
    const int32_t s = spellID > 64 ? spellID - 64 : spellID;
    if (s <= 12) return 0;
    if (s <= 24) return 1;
    if (s <= 36) return 2;
    return 3;
}

std::string SpellTargetNames(int32_t targets) {
    static const struct {
        int32_t flag;
        const char* name;
    } names[] = {{0x10, "Sám"}, {0x01, "Priatelia"}, {0x04, "Neutráli"},
                 {0x02, "Nepriatelia"}, {0x08, "Všetko"}, {0x20, "Prázdne políčko"}};
    std::string out;
    // Names come in table order, not in the order of the bits: 0x11 gives "Sám + Priatelia".
    // Without a known flag the string is empty.
    for (const auto& n : names)
        if (targets & n.flag) out += (out.empty() ? "" : " + ") + Cp(n.name);
    return out;
}

uint32_t PulseColor(uint32_t color, int32_t pulse) {
    // The doubled remainder keeps a negative pulse within 0 to 149, so p runs from -75 to 74.
    const int32_t p = (pulse % 150 + 150) % 150 - 75;
    // k climbs from 180 at pulse 0 to 255 at pulse 75 and falls back, which scales a channel by
    // about 1.06 up to 1.5, capped at 255. A channel of 128 goes from 135 to 192.
    const int32_t k = 255 - std::abs(p);
    auto channel = [k](uint32_t c) { return uint32_t(std::min<int32_t>(255, k * int32_t(c) / 170)); };
    return channel((color >> 16) & 0xFF) << 16 | channel((color >> 8) & 0xFF) << 8 | channel(color & 0xFF);
}

TSpellBookTab::TSpellBookTab(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent, Gfx::TSprite* sprite)
    : DXWin::TDXButton(owner, parent, DXWin::cfEnabled | DXWin::cfVisible), Sprite(sprite) {
    if (Sprite) SetSize(Sprite->Width, Sprite->Height);
}

void TSpellBookTab::SetSelected(bool selected) {
    if (selected == Selected) return;
    Selected = selected;
    if (Sprite) SetSize(Sprite->Width, Selected ? std::max(0, Sprite->Height - kTabLift) : Sprite->Height);
}

void TSpellBookTab::Draw(Platform::Surface* surface, const TRect& rect) {
    if (!Sprite) return;
    const int shift = IsPressed() ? 1 : 0;
    // An unselected tab's picture starts 17 pixels above the control's top, a selected one's at
    // the top, so selecting a tab moves the picture down.
    Sprite->Draw(surface, 0, rect.left + shift, rect.top - (Selected ? 0 : kTabLift) + shift, nullptr);
}

TSpellBookTab* MakeBookTab(DXWin::TDXWindow* book, int spritePosition, int x, int y, const std::string& hint) {
    auto* tab = new TSpellBookTab(book, book, InterfaceSprite(spritePosition));
    tab->SetPosition(x, y);
    tab->Hint = hint;
    return tab;
}

TSpellSelectDialog::TSpellSelectDialog(DXWin::TDXWindowSystem* system)
    : TBookWindow(system, DXWin::wfModal | DXWin::wfCentered) {
    for (int i = 0; i < kSpellSchools; ++i) {
        Tabs[i] = MakeBookTab(this, kTabs[i].sprite, kTabs[i].x, kTabY,
                              SessionHotKey(hkBookTab1 + i).Hint(Cp(kTabs[i].caption)));
        Tabs[i]->OnClick = [this, i](DXWin::TDXControl*) { SelectTab(i); };
    }
}

// With CurrentTab at -1, as SetUnit leaves it for a unit without spells, callers get a shared
// empty list and need no check.
const std::vector<TSpellSelectDialog::TSpellInfo>& TSpellSelectDialog::CurrentList() const {
    static const std::vector<TSpellInfo> none;
    return CurrentTab >= 0 && CurrentTab < kSpellSchools ? Lists[CurrentTab] : none;
}

bool ListsSpell(const GameData::TUnit& unit, int32_t mode, const GameData::TSpellPrototype& spell) {
    if (!(mode & spell.Category)) return false;
    // Only numbers that name a bit of the 64-bit spell sets.
    if (spell.ID < 1 || spell.ID > 128) return false;
    // A combat version shares the bit of the spell 64 below it: spells 3 and 67 both give s = 3
    // and bit 61. ID 1 is the highest bit and ID 64 the lowest, so the shift stays within 0 to 63.
    const int32_t s = spell.ID > 64 ? spell.ID - 64 : spell.ID;
    const uint64_t bit = uint64_t(1) << (64 - s);
    const GameData::TUnitStats& stats = unit.Stats;
    return (stats.LearnableSpells & bit) && (stats.KnownSpells & bit) && stats.Level >= spell.Level;
}

bool HasSpellsInBook(const GameData::TUnit& unit, int32_t mode) {
    if (!Data2::GlobalData) return false;
    for (const GameData::TSpellPrototype& spell : Data2::GlobalData->SpellPrototypes)
        if (ListsSpell(unit, mode, spell)) return true;
    return false;
}

void TSpellSelectDialog::SetUnit(GameData::TUnit* unit, int32_t mode) {
    Unit = unit;
    Mode = mode;
    FirstColumn = 0;
    // No tab is current while the lists are rebuilt, so SelectTab below sees a change. If no list
    // gets an entry, this stays -1.
    CurrentTab = -1;
    for (auto& list : Lists) list.clear();
    if (Unit && Data2::GlobalData) {
        Gfx::TSpriteList& icons = Data2::GlobalData->SpellSpriteList();
        for (const GameData::TSpellPrototype& spell : Data2::GlobalData->SpellPrototypes) {
            if (!ListsSpell(*Unit, Mode, spell)) continue;
            // The entry keeps a pointer into GlobalData's prototypes, which must therefore outlive
            // the lists. The icon may be null, and Draw then leaves it out.
            Lists[SpellSchool(spell.ID)].push_back(
                {spell.IconSprite ? icons.TryGetLoaded(uint32_t(spell.IconSprite)) : nullptr, &spell});
        }
    }
    // Going from the last tab to the first leaves the lowest school with spells selected: with
    // spells in schools 1 and 3, tab 3 is selected first and tab 1 last.
    for (int tab = kSpellSchools - 1; tab >= 0; --tab) {
        Tabs[tab]->SetVisible(!Lists[tab].empty());
        if (!Lists[tab].empty()) SelectTab(tab);
    }
}

void TSpellSelectDialog::SelectTab(int tab) {
    for (int i = 0; i < kSpellSchools; ++i) Tabs[i]->SetSelected(i == tab);
    if (tab != CurrentTab) {
        FirstColumn = 0;
        CurrentTab = tab;
    }
}

void TSpellSelectDialog::PreviousPage() {
    if (FirstColumn > 0) FirstColumn -= 2;
}

void TSpellSelectDialog::NextPage() {
    // Turns only if an entry lies beyond the open spread: with 9 entries 2 * 4 < 9 moves on to
    // column 2, while 8 entries stay put.
    if ((FirstColumn + 2) * Rows < int32_t(CurrentList().size())) FirstColumn += 2;
}

void TSpellSelectDialog::LastPage() {
    FirstColumn = 0;
    // Turns pages until NextPage no longer moves: 20 entries go 0, 2, 4. Starting from -1 lets the
    // first round run.
    for (int32_t before = -1; before != FirstColumn;) {
        before = FirstColumn;
        NextPage();
    }
}

void TSpellSelectDialog::ChooseEntry(int position) {
    // Position 3 with FirstColumn 2 is index 11. A place past the end of the list, which a spell
    // key can name, or a spell the unit cannot cast leaves the book open.
    const int index = position + FirstColumn * Rows;
    const auto& list = CurrentList();
    if (!Unit || index < 0 || index >= int(list.size())) return;
    if (!Unit->CanCastSpell(*list[size_t(index)].Spell)) return;
    SetModalResult(list[size_t(index)].Spell->ID + kSpellBookResultBase);
    Close();
}

void TSpellSelectDialog::Cancel() {
    SetModalResult(kSpellBookResultBase);
    Close();
}

// With four rows the entries are 70 pixels apart: column 1, row 2 lies 298 right of and 238 below
// the client origin.
void TSpellSelectDialog::EntryPosition(int column, int row, int32_t& x, int32_t& y) const {
    const DXWin::TPoint origin = ClientToScreen({0, 0});
    x = column * 235 + origin.x + 63;
    y = row * 280 / Rows + origin.y + 98;
}

int TSpellSelectDialog::EntryAt(int32_t screenX, int32_t screenY) const {
    const int count = int(CurrentList().size());
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < Rows; ++row) {
            const int position = row + column * Rows;
            if (position + FirstColumn * Rows >= count) continue;
            int32_t x = 0, y = 0;
            EntryPosition(column, row, x, y);
            // The same 206 by 65 box that Draw frames for the hovered entry, so the two must
            // change together. Between rows 5 pixels belong to no entry.
            if (Contains(TRect{x - 11, y - 11, x + 195, y + 54}, screenX, screenY)) return position;
        }
    return -1;
}

void TSpellSelectDialog::Update() {
    TBookWindow::Update();
    ++PulseCounter;
}

void TSpellSelectDialog::Draw(Platform::Surface* surface, const TRect& rect) {
    TBookWindow::Draw(surface, rect);
    TRect clip;
    GetVisibleRect(clip);
    if (clip.IsEmpty() || !Unit) return;
    Gfx::TFont* nameFont = GlobalFont(3);
    Gfx::TFont* font = GlobalFont(2);
    const auto& list = CurrentList();
    Gfx::TSprite* iconFrame = InterfaceSprite(kIconFrameSprite);
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < Rows; ++row) {
            const int position = row + column * Rows;
            const int index = position + FirstColumn * Rows;
            if (index >= int(list.size())) continue;
            const TSpellInfo& entry = list[size_t(index)];
            const GameData::TSpellPrototype& spell = *entry.Spell;
            int32_t x = 0, y = 0;
            EntryPosition(column, row, x, y);
            if (entry.Icon) entry.Icon->Draw(surface, 0, x, y - 2, &clip);
            if (iconFrame) iconFrame->Draw(surface, 0, x - iconFrame->HotX, y - 2 - iconFrame->HotY, &clip);
            if (nameFont) nameFont->DrawText(surface, x + 55, &clip, 0, spell.Name, y - 10);
            // Black for a spell the unit can cast, dark red for one it cannot; ChooseEntry makes
            // the same test.
            const uint32_t color = Unit->CanCastSpell(spell) ? 0 : Gfx::PackRGB565(0xC00000);
            if (font && nameFont) {
                const int32_t y0 = y - 10 + nameFont->CellHeight, h = font->CellHeight;
                font->DrawText(surface, x + 55, &clip, color, Line("Úroveň", Number(spell.Level)), y0);
                font->DrawText(surface, x + 55, &clip, color, Line("AB", Number(spell.ActionPointCost)), y0 + h);
                font->DrawText(surface, x + 55, &clip, color, Line("Mana", Number(spell.ManaCost)), y0 + 2 * h);
                font->DrawText(surface, x + 110, &clip, color,
                               font->WrapText(85, Line("Cieľ", SpellTargetNames(spell.Targets))), y0);
                std::string last;
                if (spell.Category == GameData::scMap) {
                    last = Line("Dosah", Number(Unit->Stats.Level + 2));
                } else if (spell.Category == GameData::scCombat) {
                    static const char* types[4] = {"", "Neutrálne", "Útočné", "Obranné"};
                    last = Line("Typ", Cp(spell.Type >= 1 && spell.Type <= 3 ? types[spell.Type] : ""));
                }
                if (!last.empty()) font->DrawText(surface, x + 110, &clip, color, last, y0 + 2 * h);
            }
            // HoveredEntry is an index into the whole list, so it is compared with index and not
            // with position. A unit without a player gets the colour of player 0.
            if (index == HoveredEntry) {
                GameData::TPlayer* owner = Unit->GetPlayer();
                const uint32_t player = PlayerIndexColor(owner ? owner->Index() : 0);
                Gfx::FrameSurfaceRect(surface, x - 11, y - 11, 206, 65,
                                      Gfx::PackRGB565(PulseColor(player, PulseCounter)), &clip);
            }
        }
}

void TSpellSelectDialog::MouseDown(int button, uint32_t shift, int x, int y) {
    TBookWindow::MouseDown(button, shift, x, y);
    if (button == DXWin::mbRight) {
        Cancel();
        return;
    }
    if (button != DXWin::mbLeft) return;
    const DXWin::TPoint screen = ClientToScreen({x, y});
    const int entry = EntryAt(screen.x, screen.y);
    if (entry >= 0) ChooseEntry(entry);
    if (x < kPageTurnMargin) PreviousPage();
    if (Width - x < kPageTurnMargin) NextPage();
}

void TSpellSelectDialog::MouseMove(uint32_t shift, int x, int y) {
    TBookWindow::MouseMove(shift, x, y);
    MouseX = x;
    MouseY = y;
    const int old = HoveredEntry;
    const DXWin::TPoint screen = ClientToScreen({x, y});
    const int position = EntryAt(screen.x, screen.y);
    HoveredEntry = position >= 0 ? position + FirstColumn * Rows : -1;
    // The entry's hint is rebuilt only when the hovered entry changes. Its key belongs to the
    // place on the spread and its name to the list index: place 3 with FirstColumn 2 shows the
    // fourth spell key with the name of entry 11.
    if (HoveredEntry != old) {
        if (HoveredEntry < 0) {
            Hint.clear();
        } else {
            Gfx::TFont* font = GlobalFont(3);
            const std::string text =
                SessionHotKey(hkBookSpell1 + position).Hint(CurrentList()[size_t(HoveredEntry)].Spell->Name);
            Hint = font ? font->WrapText(300, text) : text;
            SetCursor(CursorOf(kNormalCursor));
        }
    }
    if (HoveredEntry >= 0) return;
    if (x <= 59 && FirstColumn >= 1) {
        Hint = SessionHotKey(hkBookPreviousPage).Hint(Cp("Predchádzajúca strana"));
        SetCursor(CursorOf(kPageCursor));
    } else if (Width - x < kPageTurnMargin && (FirstColumn + 2) * Rows < int32_t(CurrentList().size())) {
        Hint = SessionHotKey(hkBookNextPage).Hint(Cp("Nasledujúca strana"));
        SetCursor(CursorOf(kPageCursor));
    } else {
        Hint.clear();
        SetCursor(CursorOf(kNormalCursor));
    }
}

void TSpellSelectDialog::KeyDown(uint32_t& key, uint32_t shift) {
    TBookWindow::KeyDown(key, shift);
    if (key == 0 || !IsHotKeyShiftState(shift)) return;
    int32_t pressed = int32_t(key);
    if (SessionHotKey(hkBookClose).Match(pressed)) {
        Cancel();
    } else if (SessionHotKey(hkBookPreviousPage).Match(pressed)) {
        PreviousPage();
    } else if (SessionHotKey(hkBookNextPage).Match(pressed)) {
        NextPage();
    } else if (SessionHotKey(hkBookFirstPage).Match(pressed)) {
        FirstPage();
    } else if (SessionHotKey(hkBookLastPage).Match(pressed)) {
        LastPage();
    } else {
        // The tab keys and the eight spell keys are reached by adding to the first one, so their
        // constants must stay consecutive. A hidden tab, whose school is empty, does not react.
        // Both loops stop once pressed is 0, and its final value goes back to the caller through
        // key.
        for (int i = 0; i < kSpellSchools && pressed; ++i)
            if (SessionHotKey(hkBookTab1 + i).Match(pressed) && Tabs[i]->IsVisible()) SelectTab(i);
        for (int i = 0; i < 2 * Rows && pressed; ++i)
            if (SessionHotKey(hkBookSpell1 + i).Match(pressed)) ChooseEntry(i);
    }
    key = uint32_t(pressed);
}

}  // namespace Main
