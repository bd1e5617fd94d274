// TUnitDetailWindow: one unit in full over the screen that asked for it: its large picture and
// name, level and experience, the ten statistics against its base ones, the spells acting on it
// and its abilities and artefacts. Modal; Esc or any press closes it. It only reads the unit.
#pragma once

#include <string>
#include <vector>

#include "widgets/game_window.h"

namespace GameData {
class TUnit;
struct TUnitStat;
struct TUnitStats;
}  // namespace GameData

namespace Main {

// A number of a statistic line, coloured against the base block's (0 = the font's own colour).
constexpr uint32_t kDetailLower = 0xC00000;
constexpr uint32_t kDetailHigher = 0x0000C0;
uint32_t DetailColor(int32_t value, int32_t base, bool plainWhenZero);

// One piece of a statistic line and its 0x00RRGGBB colour.
struct TStatPiece {
    std::string text;
    uint32_t color = 0;
};
// value "/" maximum, and " + " DELTA "/" EVERY when the statistic grows with the level.
std::vector<TStatPiece> DetailStatPieces(const GameData::TUnitStats& effective, const GameData::TUnitStat& stat,
                                         const GameData::TUnitStats& base, const GameData::TUnitStat& baseStat);

// A line of the abilities: the skill's name and, for a timed one, its turns left, shortened to
// width in front of the bracket so that the turns stay visible.
std::string AbilityLine(const GameData::TUnit& unit, int32_t skillID, int width);

class TUnitDetailWindow : public TGameWindow {
public:
    TUnitDetailWindow(DXWin::TDXWindowSystem* system, uint32_t flags);
    ~TUnitDetailWindow() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Update() override;
    void SetUnit(GameData::TUnit* unit);
    void Close();

    // The spells acting on the unit as drawn (at most 12) and its abilities (at most 10).
    std::vector<int32_t> ActiveSpellEffects() const;  // indexes into the unit's after-effects
    std::vector<int32_t> AbilityIDs() const;
    // The tooltip for a point of the window.
    std::string HintAt(int x, int y) const;

    GameData::TUnit* Unit = nullptr;
    Gfx::TSprite* Background = nullptr;
    int32_t OriginX = 0;
    int32_t OriginY = 0;

private:
    void DrawStatistics(Platform::Surface* surface);
    void DrawSpells(Platform::Surface* surface);
    void DrawAbilities(Platform::Surface* surface);
};

}  // namespace Main
