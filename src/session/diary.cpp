/*
 * Shows the current player's goals, tasks, notes and conversations as an open book with one tab
 * for each. Build writes each tab's text as one long column in Pages, and drawing cuts that column
 * into pages of whole text lines, two side by side. CurrentTab and Spread, the number of the open
 * pair of pages, are the whole reading position: mouse, keys and tabs change them and Draw only
 * reads them. Build has to run before the dialog is shown and may be repeated.
 */
#include "session/diary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "engine/pixel_rows.h"
#include "foundation/tokens.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "session/game.h"
#include "session/session_hotkeys.h"
#include "session/spell_book.h"
#include "widgets/game_widgets.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

constexpr int kDiaryFont = 4;
constexpr int kPageCursor = 22;
constexpr int kNormalCursor = 1;
// Offsets from the window's top-left corner; both pages are kDiaryPageWidth wide.
constexpr int32_t kLeftPageX = 58, kRightPageX = 293, kPageY = 88;
// Width in pixels of the strips along the left and right window edges where a click turns the
// page.
constexpr int kPageTurnMargin = 60;
const char* const kSeparator = "\n*************************\n";

struct TTabLayout {
    int sprite, x;
    const char* caption;
};
// The row number is the tab number everywhere: it also selects the entry of Pages and the hot key
// counted from hkDiaryTab1. The sprite numbers follow no such order.
const TTabLayout kTabs[kDiaryTabs] = {
    {1099, 337, "Ciele"},
    {1100, 375, "Úlohy"},
    {1098, 414, "Poznámky"},
    {1101, 453, "Rozhovory"},
};
constexpr int kTabY = 386;

// For the literals of this file only; texts from the scenario are used as they come.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

Gfx::TSprite* CursorOf(int slot) { return Data2::MainData ? Data2::MainData->CursorSprites[slot] : nullptr; }

Gfx::TFont* DiaryFont() { return GlobalFont(kDiaryFont); }

// Without a font the text stays unwrapped, so the diary can still be built.
std::string Wrap(const std::string& text) {
    Gfx::TFont* font = DiaryFont();
    return font ? font->WrapText(kDiaryPageWidth, text) : text;
}

// Starts at the column's present height, so lines appear in the order of the calls. Callers end
// the text with a line break.
void AddLine(Gfx::TColorText& page, uint32_t color, const std::string& text) {
    page.Add(DiaryFont(), color, 0, page.GetHeight(), Wrap(text), Gfx::ctkLastPiece);
}

int32_t ParseIndex(const std::string& digits) {
    // A number that is not a decimal integer raises the platform's conversion error.
    return Data::StrToInt(digits);
}

}  // namespace

// The height is a whole number of text lines, so no line is cut at the bottom edge: a cell height
// of 20 gives 274 - 14 = 260, or 13 lines. The result is never 0, which matters because
// LastPageIndex divides by it.
int32_t DiaryPageHeight(int32_t cellHeight) {
    // A font taller than a page (or of no height) still gets one line per page.
    if (cellHeight <= 0) return 274;
    if (cellHeight > 274) return cellHeight;
    return 274 - 274 % cellHeight;
}

// Style 1 marks a done objective or a positive variable, 2 a failed one or a negative variable;
// everything else is 0, plain text.
uint32_t DiaryStyleColor(int style) {
    if (style == 1) return 0x000080;
    if (style == 2) return 0x800000;
    return 0;
}

TDiaryDialog::TDiaryDialog(DXWin::TDXWindowSystem* system) : TBookWindow(system, DXWin::wfModal | DXWin::wfCentered) {
    for (int i = 0; i < kDiaryTabs; ++i) {
        Tabs[i] = MakeBookTab(this, kTabs[i].sprite, kTabs[i].x, kTabY,
                              SessionHotKey(hkDiaryTab1 + i).Hint(Cp(kTabs[i].caption)));
        Tabs[i]->OnClick = [this, i](DXWin::TDXControl*) { SelectTab(i); };
    }
    // Puts the middle of the window at (400, 300).
    SetPosition(400 - Width / 2, 300 - Height / 2);
    Tabs[0]->SetSelected(true);
}

TDiaryDialog::~TDiaryDialog() {
    for (auto& page : Pages) page.Clear();
}

// "Find <2>keys<2> now" becomes "Find keys now". What stands in a tag is not checked, and a '<'
// that is never closed drops the rest of the text.
std::string TDiaryDialog::StripTags(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        i = close + 1;
    }
    return out;
}

// Takes one piece off the front of the text and returns its style. "Find <2>keys<2> now" takes
// three calls: "Find " in style 0, "keys" in the style of variable 2, " now" in style 0. Each call
// on a text that is not empty removes at least one character, so the caller's loop ends.
int TDiaryDialog::EvaluateCondition(const GameData::TQuestObjective& objective, std::string& text, std::string& piece) {
    if (text.empty() || text[0] != '<') {
        // Without a further '<' find returns npos, and the minimum makes the piece the whole rest.
        const size_t next = std::min(text.find('<'), text.size());
        piece = text.substr(0, next);
        text.erase(0, next);
        return 0;
    }
    size_t e = text.find('>');
    if (e == std::string::npos) throw Platform::Exception("TDiaryDialog: Could not find '>'!");
    const int32_t n = ParseIndex(text.substr(1, e - 1));
    // Must stand before Locals is indexed below; the closing number needs no range check because
    // it has to equal this one.
    if (n < 0 || n >= GameData::kCheckLocals) throw Platform::Exception("TDiaryDialog: Index out of range!");
    text.erase(0, e + 1);
    const size_t c = text.find('<');
    if (c == std::string::npos) throw Platform::Exception("TDiaryDialog: Could not find '<'!");
    piece = text.substr(0, c);
    // Removes the '<' of the closing tag too, so its digits start at position 0.
    text.erase(0, c + 1);
    const size_t d = text.find('>');
    if (d == std::string::npos) throw Platform::Exception("TDiaryDialog: Could not find '>'!");
    const int32_t m = ParseIndex(text.substr(0, d));
    text.erase(0, d + 1);
    if (m != n) throw Platform::Exception("TDiaryDialog: Variables don't match!");
    // Only the sign counts: 5 gives style 1, -1 gives style 2 and 0 leaves the piece plain.
    const int32_t v = objective.Check.Locals[n];
    return v == 0 ? 0 : v > 0 ? 1 : 2;
}

void TDiaryDialog::FormatObjective(const GameData::TQuestObjective& objective, Gfx::TColorText& text, int32_t y,
                                   int32_t x) {
    text.Clear();
    Gfx::TFont* font = DiaryFont();
    const std::string source = "-" + objective.Text + "\n";
    // A finished objective is one block in one colour and its variables no longer matter, so its
    // tags are stripped without the checks that raise for an open one.
    if (objective.State == GameData::kQuestDone || objective.State == GameData::kQuestFailed) {
        const int style = objective.State == GameData::kQuestDone ? 1 : 2;
        text.Add(font, Gfx::PackRGB565(DiaryStyleColor(style)), x, y, Wrap(StripTags(source)), Gfx::ctkLastPiece);
        return;
    }
    std::string rest = source;
    int penX = 0, penY = 0;
    while (!rest.empty()) {
        std::string piece;
        const int style = EvaluateCondition(objective, rest, piece);
        // Copied before wrapping, because the pen is handed to WrapTextFrom and then stands where
        // the next piece begins; this piece belongs at the old place.
        const int nodeX = penX, nodeY = penY;
        const std::string wrapped = font ? font->WrapTextFrom(kDiaryPageWidth, piece, penX, penY) : piece;
        text.Add(font, Gfx::PackRGB565(DiaryStyleColor(style)), x + nodeX, y + nodeY, wrapped, Gfx::ctkLastPiece);
    }
}

// Ordering by hero keeps the tasks of one hero together, which Build relies on to write each name
// once. The serial number settles what is equal otherwise.
bool TDiaryDialog::CompareQuests(const GameData::TQuestObjective* a, const GameData::TQuestObjective* b) {
    if (a->Type != b->Type) return a->Type < b->Type;
    if (a->Type == 1 && a->HeroName != b->HeroName) return a->HeroName < b->HeroName;
    if (a->State != b->State) return a->State < b->State;
    return a->Serial < b->Serial;
}

void TDiaryDialog::Build(GameData::TScenario* scenario) {
    for (auto& page : Pages) page.Clear();
    Scenario = scenario;
    if (scenario) {
        GameData::TPlayer* player = scenario->GetCurrentPlayer();
        const uint32_t color = Gfx::PackRGB565(PlayerIndexColor(scenario->CurrentPlayerIndex));
        Gfx::TFont* font = DiaryFont();
        // Picks the current player's visible objectives of one type with a state above 0, sorted.
        // The pointers still belong to the scenario.
        auto listed = [&](int type) {
            std::vector<const GameData::TQuestObjective*> out;
            for (const GameData::TQuestObjective* q : scenario->Quests)
                if (q && q->Type == type && !q->Hidden && q->State > 0 && q->Player == scenario->CurrentPlayerIndex)
                    out.push_back(q);
            std::stable_sort(out.begin(), out.end(), CompareQuests);
            return out;
        };
        Pages[0].Add(font, color, 0, 0, Cp("Ciele") + "\n", Gfx::ctkLastPiece);
        for (const GameData::TQuestObjective* q : listed(2)) {
            Gfx::TColorText entry;
            // The entry is placed at the column's present height and then moved in, so the height
            // read for the next entry already includes it.
            FormatObjective(*q, entry, Pages[0].GetHeight(), 0);
            Pages[0].MoveFrom(entry);
        }
        Pages[1].Add(font, color, 0, 0, Cp("Úlohy") + "\n", Gfx::ctkLastPiece);
        std::string hero;
        for (const GameData::TQuestObjective* q : listed(1)) {
            // The heading appears when the name changes. The name starts empty, so tasks without a
            // hero, which sort first, stand directly under the title.
            if (q->HeroName != hero) AddLine(Pages[1], color, q->HeroName + "\n");
            hero = q->HeroName;
            Gfx::TColorText entry;
            FormatObjective(*q, entry, Pages[1].GetHeight(), 0);
            Pages[1].MoveFrom(entry);
        }
        Pages[2].Add(font, 0, 0, 0, Cp("Poznámky") + "\n", Gfx::ctkLastPiece);
        if (player) {
            for (const std::string& note : player->Notes) AddLine(Pages[2], 0, "-" + note + "\n");
            // Unlike the other three columns this one has no title; each conversation is followed
            // by the separator, the last one too.
            for (const std::string& talk : player->ConversationTexts) AddLine(Pages[3], 0, talk + kSeparator);
        }
    }
    // Every build goes back to the first opening of the first tab, also when there is no scenario
    // and the columns stay empty.
    Spread = 0;
    CurrentTab = 0;
    for (int i = 0; i < kDiaryTabs; ++i) Tabs[i]->SetSelected(i == 0);
    for (auto& page : Pages) page.Layout(kDiaryPageWidth);
}

int32_t TDiaryDialog::PageHeight() const {
    Gfx::TFont* font = DiaryFont();
    return DiaryPageHeight(font ? font->CellHeight : 0);
}

// Counts from 0: a column 600 high with pages of 260 gives 2, so there are three pages.
int32_t TDiaryDialog::LastPageIndex() const { return Pages[CurrentTab].GetHeight() / PageHeight(); }

void TDiaryDialog::SelectTab(int tab) {
    if (tab < 0 || tab >= kDiaryTabs) return;
    // The marks are set even for the tab already open, before the early return that keeps its
    // reading position.
    for (int i = 0; i < kDiaryTabs; ++i) Tabs[i]->SetSelected(i == tab);
    if (tab == CurrentTab) return;
    CurrentTab = tab;
    Spread = 0;
    // The newest notes and conversations stand at the end.
    if (tab == 2 || tab == 3) LastPage();
}

void TDiaryDialog::PreviousPage() {
    if (Spread > 0) --Spread;
}

// Two pages share an opening, so half the last page index is the last opening: index 2 or 3 allows
// Spread up to 1, index 4 up to 2.
void TDiaryDialog::NextPage() {
    if (Spread < LastPageIndex() / 2) ++Spread;
}

void TDiaryDialog::LastPage() { Spread = LastPageIndex() / 2; }

void TDiaryDialog::CloseDiary() {
    SetModalResult(1);
    Close();
}

void TDiaryDialog::Draw(Platform::Surface* surface, const TRect& rect) {
    TBookWindow::Draw(surface, rect);
    TRect visible;
    GetVisibleRect(visible);
    if (visible.IsEmpty()) return;
    const int32_t bx = rect.left, by = rect.top, p = PageHeight();
    const int32_t last = LastPageIndex();
    const Gfx::TColorText& text = Pages[CurrentTab];
    Gfx::TFont* font = DiaryFont();
    const TRect left = Platform::IntersectRect(visible, TRect{bx + kLeftPageX, by + kPageY, bx + kLeftPageX + kDiaryPageWidth, by + kPageY + p});
    // The whole column is drawn shifted up and clipped to the page. With p = 260 and Spread = 1
    // the left page moves it up 520 and shows 520 to 779; the right one moves it 780 and continues
    // from there.
    if (!left.IsEmpty()) text.Draw(surface, bx + kLeftPageX, &left, by + kPageY - 2 * Spread * p);
    const bool conversations = CurrentTab == 3;
    if (conversations && font) {
        // Two ints with sign, the slash and the end mark need at most 24 characters.
        char number[32];
        std::snprintf(number, sizeof number, "%d/%d", int(2 * Spread + 1), int(last + 1));
        font->DrawText(surface, bx + kLeftPageX, &rect, 0, number, by + 68);
    }
    const TRect right = Platform::IntersectRect(visible, TRect{bx + kRightPageX, by + kPageY, bx + kRightPageX + kDiaryPageWidth, by + kPageY + p});
    if (!right.IsEmpty()) text.Draw(surface, bx + kRightPageX, &right, by + kPageY - (2 * Spread + 1) * p);
    // The right page has a number only if it exists. With last = 4 the openings 0 and 1 show 2/5
    // and 4/5 on the right, while opening 2 has only 5/5 on the left. An odd last fills the right
    // side of every opening.
    if (conversations && font && (last % 2 == 1 || Spread < last / 2)) {
        char number[32];
        std::snprintf(number, sizeof number, "%d/%d", int(2 * Spread + 2), int(last + 1));
        // The text width is subtracted so that the number ends at the page's right edge.
        font->DrawText(surface, bx + kRightPageX + kDiaryPageWidth - font->GetTextWidth(number), &rect, 0, number,
                       by + 63);
    }
}

void TDiaryDialog::MouseDown(int button, uint32_t shift, int x, int y) {
    TBookWindow::MouseDown(button, shift, x, y);
    // The right button closes the diary wherever it is pressed; the left one acts only in the edge
    // strips.
    if (button == DXWin::mbRight) {
        CloseDiary();
    } else if (button == DXWin::mbLeft) {
        if (x < kPageTurnMargin) PreviousPage();
        else if (x > Width - kPageTurnMargin) NextPage();
    }
}

void TDiaryDialog::MouseMove(uint32_t shift, int x, int y) {
    TBookWindow::MouseMove(shift, x, y);
    if (x < kPageTurnMargin && Spread > 0) {
        Hint = SessionHotKey(hkDiaryPreviousPage).Hint(Cp("Predchádzajúca strana"));
        SetCursor(CursorOf(kPageCursor));
    } else if (x > Width - kPageTurnMargin && (Spread + 1) * 2 * PageHeight() < Pages[CurrentTab].GetHeight()) {
        Hint = SessionHotKey(hkDiaryNextPage).Hint(Cp("Nasledujúca strana"));
        SetCursor(CursorOf(kPageCursor));
    } else {
        Hint.clear();
        SetCursor(CursorOf(kNormalCursor));
    }
}

void TDiaryDialog::KeyDown(uint32_t& key, uint32_t shift) {
    TBookWindow::KeyDown(key, shift);
    // A key of 0 was already used up by the base class.
    if (key == 0 || !IsHotKeyShiftState(shift)) return;
    int32_t pressed = int32_t(key);
    // The first match wins, and the tab keys are tried only when none of the five keys before them
    // fits.
    if (SessionHotKey(hkDiaryClose).Match(pressed)) CloseDiary();
    else if (SessionHotKey(hkDiaryPreviousPage).Match(pressed)) PreviousPage();
    else if (SessionHotKey(hkDiaryNextPage).Match(pressed)) NextPage();
    else if (SessionHotKey(hkDiaryFirstPage).Match(pressed)) FirstPage();
    else if (SessionHotKey(hkDiaryLastPage).Match(pressed)) LastPage();
    else
        for (int i = 0; i < kDiaryTabs && pressed; ++i)
            if (SessionHotKey(hkDiaryTab1 + i).Match(pressed)) SelectTab(i);
    // Hands back what the matching left in pressed, so the caller sees whether the key was used;
    // the tab loop above stops on 0 for the same reason.
    key = uint32_t(pressed);
}

}  // namespace Main
