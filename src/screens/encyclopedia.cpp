/*
 * Builds a book of creature pages from the prototypes in the player's seen list and draws the
 * current one. BuildCategories sorts them into three lists and opens the first that is not empty.
 * From then on paging and category changes go through ShowCreature, which loads the picture, fits
 * the description and records Current and Page. Those two fields decide what Shown returns and so
 * what Draw paints. The buttons do not follow by themselves, so UpdateButtons runs after each page
 * change. Hot areas and keys call the same methods.
 */
#include "definitions/rule_ids.h"
#include "definitions/screen_size.h"
#include "screens/encyclopedia.h"

#include <algorithm>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_button.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "screens/screen_art.h"
#include "session/game.h"
#include "session/hotkeys.h"
#include "widgets/game_widgets.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace Main {

using namespace GameData;

namespace {

constexpr int kTextFont = 4;
constexpr int kNameFontID = 27;
// The text box fits the default DescriptionRect: drawn at 429, 285, it ends at 429 + 288 = 717,
// inside the right edge 730, and at 285 + 190 = 475, the bottom edge. Change these together with
// the rectangle and the offsets in Draw.
constexpr int kDescriptionWidth = 288;
constexpr int kDescriptionHeight = 190;

// The session's key table, or the game's own bindings while no session runs.
const THotKey* HotKeys() {
    // The fallback table is static because callers get a pointer into it. It is filled on the
    // first call without a session; Game is tested on each call, so a session's own bindings take
    // over as soon as one exists.
    static THotKey own[kHotKeyCount];
    static bool made = false;
    if (Game) return Game->HotKeys;
    if (!made) {
        InitHotKeys(own);
        made = true;
    }
    return own;
}

// Makes a button over part of the page, with bounds in window coordinates. The hint is built from
// the key's current binding at creation and is not refreshed later.
DXWin::TDXButton* HotArea(TCreaturePediaWindow* window, int x, int y, int w, int h, const char* hint, int key,
                          std::function<void()> action) {
    auto* b = new DXWin::TDXButton(window, window, DXWin::cfEnabled | DXWin::cfVisible);
    b->SetBounds(TRect{x, y, x + w, y + h});
    b->Hint = HotKeys()[key].Hint(Cp(hint));
    b->OnClick = [action](DXWin::TDXControl*) { action(); };
    return b;
}

}  // namespace

std::string CreatureStatValue(int level, const TUnitStat& stat) {
    // The division is whole, so growth comes in steps: with Base 10, Delta 2 and Every 2, level 4
    // gives 10 + (3 / 2) * 2 = 12 and level 5 gives 14, shown as "14 + 2/2". Every 0 means no
    // growth and must not reach the division.
    const int max = stat.Every != 0 ? stat.Base + ((level - 1) / stat.Every) * stat.Delta : stat.Base;
    std::string text = std::to_string(max);
    if (stat.Delta > 0 && stat.Every > 0) text += " + " + std::to_string(stat.Delta) + "/" + std::to_string(stat.Every);
    return text;
}

// Relies on the shortened text being a prefix of the wrapped one plus three dots, so its length
// less 3 is where the rest starts. For "abc\rdef" shortened to "abc..." it keeps 3 characters,
// cuts "\rdef" and returns "def".
std::string DescriptionOverflow(const std::string& wrapped, const std::string& shortened) {
    // The shortened text ends in "..."; a text shorter than that leaves nothing to drop.
    const size_t kept = shortened.size() >= 3 ? shortened.size() - 3 : 0;
    std::string rest = kept < wrapped.size() ? wrapped.substr(kept) : std::string();
    const size_t start = rest.find_first_not_of("\r\n ");
    return start == std::string::npos ? std::string() : rest.substr(start);
}

TCreaturePediaWindow::TCreaturePediaWindow(DXWin::TDXWindowSystem* system, TScenario* scenario)
    : TGameWindow(system, DXWin::wfModal | DXWin::wfCentered), Scenario(scenario) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    NameFont = GlobalFont(kNameFontID);  // one of the fonts the definitions hold throughout
    CloseButton = HotArea(this, 0, 525, 494, 75, "Zavrieť", hkBestiaryClose, [this] { Close(); });
    NextButton = HotArea(this, 744, 57, 40, 432, "Nasledujúca strana", hkBestiaryNextPage, [this] { NextPage(); });
    PreviousButton =
        HotArea(this, 23, 59, 40, 422, "Predchádzajúca strana", hkBestiaryPreviousPage, [this] { PreviousPage(); });
    // Names, positions and hot keys are all indexed by the category constants, so their order must
    // agree, and the tab keys must be consecutive ids from hkBestiaryTab1.
    const char* names[kCreatureCategories] = {"Zvieratá/Obludy", "Ľudia", "Nemŕtvi"};
    const int xs[kCreatureCategories] = {518, 598, 668};
    for (int c = 0; c < kCreatureCategories; ++c)
        CategoryButtons[c] =
            HotArea(this, xs[c], 513, 30, 62, names[c], hkBestiaryTab1 + c, [this, c] { ShowCategory(c); });
    OnKeyDown = [this](uint32_t& key, uint32_t shift) {
        if (!IsHotKeyShiftState(shift)) return;
        const THotKey* keys = HotKeys();
        // Match is given a signed copy of the key, which is written back at the end so that the
        // caller sees whatever value it then holds. With a shift state that is not accepted, the
        // key stays untouched.
        int32_t k = int32_t(key);
        if (keys[hkBestiaryClose].Match(k))
            Close();
        else if (keys[hkBestiaryPreviousPage].Match(k))
            PreviousPage();
        else if (keys[hkBestiaryNextPage].Match(k))
            NextPage();
        else if (keys[hkBestiaryFirstPage].Match(k))
            FirstPage();
        else if (keys[hkBestiaryLastPage].Match(k))
            LastPage();
        else
            for (int c = 0; c < kCreatureCategories; ++c)
                if (keys[hkBestiaryTab1 + c].Match(k)) {
                    ShowCategory(c);
                    break;
                }
        key = uint32_t(k);
    };
    OnMouseDown = [this](int button, uint32_t, int, int) {
        if (button == DXWin::mbRight) Close();
    };
    OnUpdate = [this](DXWin::TDXControl*) {
        // Without an application the pointer counts as 0, 0, which lies outside the default
        // description rectangle, so no hint appears.
        const int mx = DXApp::Application ? DXApp::Application->MouseX : 0;
        const int my = DXApp::Application ? DXApp::Application->MouseY : 0;
        const bool inside = mx >= DescriptionRect.left && mx < DescriptionRect.right && my >= DescriptionRect.top &&
                            my < DescriptionRect.bottom;
        // Outside the rectangle the hint is empty, which also clears the text left from the last
        // visit. The conditional yields a temporary string, kept alive by the const reference
        // until the handler ends.
        const std::string& wanted = inside ? OverflowText : std::string();
        if (Hint != wanted) Hint = wanted;
    };
    // The first page is chosen before the buttons are updated, since their state is read from
    // Current and Page. UpdateButtons also needs all the buttons to have been created.
    BuildCategories();
    UpdateButtons();
}

TCreaturePediaWindow::~TCreaturePediaWindow() {
    ReleasePicture();
}

void TCreaturePediaWindow::ReleasePicture() {
    // Gives back the picture obtained by TryGet in ShowCreature. Clearing the pointer afterwards
    // makes a repeated call do nothing.
    if (Picture && Data2::GlobalData) Data2::GlobalData->WindowPictureList().Release(Picture);
    Picture = nullptr;
}

void TCreaturePediaWindow::BuildCategories() {
    for (TCategory& c : Categories) c.Items.clear();
    // Index 1 is read only when the list holds at least two players; otherwise the lists stay
    // empty and the window opens without a page.
    TPlayer* player = Scenario && Scenario->Players.Count() > 1 ? Scenario->Players[1] : nullptr;
    Data2::TGlobalData* data = Data2::GlobalData;
    if (player && data)
        for (int32_t id : player->SeenPrototypes) {
            const int index = data->IndexOfUnitPrototype(id);
            // Ids without a prototype and prototypes without a picture get no page. The lists keep
            // pointers into the global definitions, which must therefore stay in place while the
            // window lives.
            if (index < 0) continue;
            const TUnitPrototype& p = data->UnitPrototypes[index];
            if (p.EncyclopediaPicture == 0) continue;
            // Any type other than human or undead falls into the animals and monsters.
            const int category = p.UnitType == utHuman ? kHumans : p.UnitType == utUndead ? kUndead
                                                                                                         : kAnimalsAndMonsters;
            Categories[category].Items.push_back(&p);
        }
    // Current must index a valid category even when all of them are empty; Shown then returns
    // null.
    Current = kUndead;
    for (int c = 0; c < kCreatureCategories; ++c)
        if (!Categories[c].Items.empty()) {
            Current = c;
            break;
        }
    if (!Categories[Current].Items.empty()) ShowCreature(Current, Categories[Current].Page);
}

const TUnitPrototype* TCreaturePediaWindow::Shown() const {
    const TCategory& c = Categories[Current];
    return c.Page >= 0 && c.Page < int(c.Items.size()) ? c.Items[size_t(c.Page)] : nullptr;
}

void TCreaturePediaWindow::ShowCreature(int category, int index) {
    TCategory& c = Categories[category];
    // A bad index is refused before anything is released, so the page on show stays intact.
    if (c.Items.empty() || index < 0 || index >= int(c.Items.size())) return;
    const TUnitPrototype& creature = *c.Items[size_t(index)];
    ReleasePicture();
    if (Data2::GlobalData) {
        Picture = Data2::GlobalData->WindowPictureList().TryGet(uint32_t(creature.EncyclopediaPicture));
        if (Picture) Picture->MoveToSurface(false);
    }
    Description.Clear();
    OverflowText.clear();
    if (Gfx::TFont* font = GlobalFont(kTextFont)) {
        const std::string wrapped = font->WrapText(kDescriptionWidth, creature.Description);
        std::string shortened = wrapped;
        font->ShortenToSize(shortened, kDescriptionWidth, -1, kDescriptionHeight);
        if (shortened != wrapped) {
            // The part cut off goes into the hint, shown while the pointer is over the
            // description. The comparison must come before the '\r' is added, or every text would
            // count as shortened.
            OverflowText = "..." + DescriptionOverflow(wrapped, shortened);
            shortened += '\r';  // its last line is justified too
        }
        Description.Add(font, 0, 0, 0, shortened, Gfx::ctkLastPiece);
        Description.Layout(kDescriptionWidth);
    }
    Current = category;
    c.Page = index;
}

void TCreaturePediaWindow::UpdateButtons() {
    const TCategory& c = Categories[Current];
    PreviousButton->SetVisible(c.Page > 0 && !c.Items.empty());
    // The size is cast to int before subtracting: an empty list gives -1 and hides the button,
    // where an unsigned size would wrap to a huge number.
    NextButton->SetVisible(c.Page < int(c.Items.size()) - 1);
    for (int i = 0; i < kCreatureCategories; ++i) CategoryButtons[i]->SetEnabled(!Categories[i].Items.empty());
}

void TCreaturePediaWindow::NextPage() {
    const TCategory& c = Categories[Current];
    if (c.Page < int(c.Items.size()) - 1) ShowCreature(Current, c.Page + 1);
    UpdateButtons();
}

void TCreaturePediaWindow::PreviousPage() {
    const TCategory& c = Categories[Current];
    if (c.Page > 0) ShowCreature(Current, c.Page - 1);
    UpdateButtons();
}

void TCreaturePediaWindow::FirstPage() {
    // Needs no check for an empty category, because ShowCreature refuses index 0 there.
    ShowCreature(Current, 0);
    UpdateButtons();
}

void TCreaturePediaWindow::LastPage() {
    const TCategory& c = Categories[Current];
    if (!c.Items.empty()) ShowCreature(Current, int(c.Items.size()) - 1);
    UpdateButtons();
}

void TCreaturePediaWindow::ShowCategory(int category) {
    DXWin::TDXButton* button = CategoryButtons[category];
    // Keys arrive here without passing through the button, so its state is tested to keep an empty
    // category closed. Each category reopens at the page it was left on.
    if (!button->IsVisible() || !button->IsEnabled()) return;
    if (category != Current) ShowCreature(category, Categories[category].Page);
    UpdateButtons();
}

void TCreaturePediaWindow::Close() {
    SetModalResult(1);
    // The qualified call reaches the base class; a plain Close() would call this method again
    // without end.
    TDXWindow::Close();
}

void TCreaturePediaWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    if (const TUnitPrototype* creature = Shown()) {
        if (Picture) Picture->Draw(surface, 0, X, Y, nullptr);
        if (NameFont) NameFont->DrawText(surface, X + 429, nullptr, 0, creature->Name, Y + 72);
        if (Gfx::TFont* font = GlobalFont(kTextFont)) {
            if (creature->Hero) font->DrawText(surface, X + 429, nullptr, 0, Cp("(hrdina)"), Y + 95);
            // The clip is moved by the window's position because drawing uses screen coordinates.
            const TRect clip{X + DescriptionRect.left, Y + DescriptionRect.top, X + DescriptionRect.right,
                             Y + DescriptionRect.bottom};
            Description.Draw(surface, X + 429, &clip, Y + 285);
            font->DrawText(surface, X + 429, nullptr, 0,
                           Cp(creature->Hero ? "Vlastnosti na úrovni 1:" : "Typické vlastnosti na úrovni 1:"), Y + 122);
            DrawStatistics(surface, *creature);
        }
    }
    // Drawn after the page, so that what the base class paints lies over the picture.
    TGameWindow::Draw(surface, rect);
}

// Uses the text font without a null check, so it may be called only where the font is known to
// exist, as in Draw.
void TCreaturePediaWindow::DrawStatistics(Platform::Surface* surface, const TUnitPrototype& creature) {
    Gfx::TFont* font = GlobalFont(kTextFont);
    const TUnitStats& s = creature.Stats;
    const int level = s.Level;
    auto grows = [](const TUnitStat& stat) { return stat.Base > 0 || stat.Delta > 0; };
    // The left column has at most seven lines of 16 pixels, from 152 to 264, which keeps it above
    // the description at 285. Regeneration lines that are left out take no space.
    int y = Y + 152;
    auto line = [&](const char* label, const std::string& value, bool indented) {
        font->DrawText(surface, X + (indented ? 439 : 429), nullptr, 0, Cp(label), y);
        font->DrawText(surface, X + 519, nullptr, 0, value, y);
        y += 16;
    };
    line("Zdravie:", CreatureStatValue(level, s.HitPoints), false);
    if (grows(s.HPRegenerate)) line("regenerácia", CreatureStatValue(level, s.HPRegenerate), true);
    line("Akčné body:", CreatureStatValue(level, s.ActionPoints), false);
    line("Mana:", CreatureStatValue(level, s.Mana), false);
    if (grows(s.ManaRegenerate)) line("regenerácia", CreatureStatValue(level, s.ManaRegenerate), true);
    // Morale comes from a rule constant and is the same for all creatures; only its regeneration
    // belongs to the prototype.
    const int morale = RuleConstant(Data2::rcDefaultMorale);
    line("Morálka:", std::to_string(morale), false);
    if (grows(s.MoraleRegenerate)) line("regenerácia", CreatureStatValue(level, s.MoraleRegenerate), true);
    // The right column starts again at the height of the first left line.
    y = Y + 152;
    const std::pair<const char*, const TUnitStat*> right[] = {
        {"Dohľad:", &s.Sight}, {"Útok:", &s.Attack}, {"Protiútok:", &s.CounterAttack}, {"Obrana:", &s.Defence}};
    for (const auto& [label, stat] : right) {
        font->DrawText(surface, X + 590, nullptr, 0, Cp(label), y);
        font->DrawText(surface, X + 670, nullptr, 0, CreatureStatValue(level, *stat), y);
        y += 16;
    }
}

}  // namespace Main
