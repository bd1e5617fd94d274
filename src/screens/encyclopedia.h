// TCreaturePediaWindow: the bestiary, one creature kind per page, every kind that player 1 has
// seen: its picture, name, hero mark, description and statistics at level 1, sorted into animals
// and monsters, humans and undead. Modal; it changes nothing in the game.
#pragma once

#include <string>
#include <vector>

#include "engine/color_text.h"
#include "widgets/game_window.h"

namespace DXWin {
class TDXButton;
}
namespace GameData {
class TScenario;
struct TUnitPrototype;
struct TUnitStat;
}  // namespace GameData

namespace Main {

// The categories, in the order their buttons stand and the first non-empty one is opened.
constexpr int kAnimalsAndMonsters = 0;
constexpr int kHumans = 1;
constexpr int kUndead = 2;
constexpr int kCreatureCategories = 3;

// A statistic's value at its prototype's level: the maximum, then " + DELTA/EVERY" when it grows.
std::string CreatureStatValue(int level, const GameData::TUnitStat& stat);
// Where a long description's rest begins: the wrapped text less the shortened one's text before
// its "...", without the line breaks and spaces that start it.
std::string DescriptionOverflow(const std::string& wrapped, const std::string& shortened);

class TCreaturePediaWindow : public TGameWindow {
public:
    struct TCategory {
        std::vector<const GameData::TUnitPrototype*> Items;
        int32_t Page = 0;
    };

    TCreaturePediaWindow(DXWin::TDXWindowSystem* system, GameData::TScenario* scenario);
    ~TCreaturePediaWindow() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    void BuildCategories();
    void ShowCreature(int category, int index);
    void UpdateButtons();
    void NextPage();
    void PreviousPage();
    void FirstPage();
    void LastPage();
    void ShowCategory(int category);
    void Close();
    // The creature shown, null for none.
    const GameData::TUnitPrototype* Shown() const;

    GameData::TScenario* Scenario;
    Gfx::TSprite* Picture = nullptr;
    Gfx::TFont* NameFont = nullptr;
    TCategory Categories[kCreatureCategories];
    int32_t Current = kUndead;
    Gfx::TColorText Description;
    TRect DescriptionRect{420, 65, 730, 475};
    std::string OverflowText;
    DXWin::TDXButton* CloseButton = nullptr;
    DXWin::TDXButton* NextButton = nullptr;
    DXWin::TDXButton* PreviousButton = nullptr;
    DXWin::TDXButton* CategoryButtons[kCreatureCategories] = {};

private:
    void ReleasePicture();
    void DrawStatistics(Platform::Surface* surface, const GameData::TUnitPrototype& creature);
};

}  // namespace Main
