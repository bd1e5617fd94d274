// The player's diary: a book with four tabs, the player's objectives, the quests of the player's
// heroes, the notes and the log of conversations. Each tab's text is built once into a colour text
// 196 pixels wide and cut into pages of whole lines; the open book shows two pages of it. Objective
// and quest descriptions may colour spans by the state of a variable of their condition script:
// "<N>text<N>" is black while variable N is 0, dark blue when it is positive, dark red when negative.
#pragma once

#include <cstdint>
#include <string>

#include "engine/color_text.h"
#include "widgets/book_window.h"

namespace GameData {
class TScenario;
class TQuestObjective;
}  // namespace GameData

namespace Main {

class TSpellBookTab;

constexpr int32_t kDiaryPageWidth = 196;
constexpr int kDiaryTabs = 4;

// The height of a page that holds whole lines of a font with this cell height (at least one line).
int32_t DiaryPageHeight(int32_t cellHeight);
// Styles of the conditional spans and their colours (0x00RRGGBB).
uint32_t DiaryStyleColor(int style);

class TDiaryDialog : public TBookWindow {
public:
    explicit TDiaryDialog(DXWin::TDXWindowSystem* system);
    ~TDiaryDialog() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void MouseDown(int button, uint32_t shift, int x, int y) override;
    void MouseMove(uint32_t shift, int x, int y) override;
    void KeyDown(uint32_t& key, uint32_t shift) override;

    void Build(GameData::TScenario* scenario);
    void SelectTab(int tab);
    void PreviousPage();
    void NextPage();
    void FirstPage() { Spread = 0; }
    void LastPage();
    void CloseDiary();

    static std::string StripTags(const std::string& text);
    // Takes one element from the front of the text: its piece and its style 0, 1 or 2.
    static int EvaluateCondition(const GameData::TQuestObjective& objective, std::string& text, std::string& piece);
    static void FormatObjective(const GameData::TQuestObjective& objective, Gfx::TColorText& text, int32_t y,
                                int32_t x);
    // The order of the lists: by type, heroes' quests by hero name, then by state and serial.
    static bool CompareQuests(const GameData::TQuestObjective* a, const GameData::TQuestObjective* b);

    // The index of the last page of the current tab.
    int32_t LastPageIndex() const;
    int32_t PageHeight() const;

    GameData::TScenario* Scenario = nullptr;
    Gfx::TColorText Pages[kDiaryTabs];
    int32_t Spread = 0;
    int32_t CurrentTab = 0;
    TSpellBookTab* Tabs[kDiaryTabs] = {};
};

}  // namespace Main
