// TScenarioBookWindow: the mission briefing. A full-screen picture with the title and the
// marked-up body text rising slowly through a text rectangle between two ornaments, like film
// credits. It closes when the text has left the rectangle, on a click, or on Esc, Enter or Space.
#pragma once

#include <string>

#include "engine/color_text.h"
#include "widgets/game_window.h"

namespace Gfx {
class TSprite;
}

namespace Main {

// Positions in the window-picture ID table.
constexpr int kBriefingBackgroundPicture = 8;
constexpr int kBriefingBottomOrnamentPicture = 9;
constexpr int kBriefingTopOrnamentPicture = 10;

// Fonts of the body (normal, bold, italic); the title is bold.
constexpr int32_t kBriefingNormalFont = 6;
constexpr int32_t kBriefingBoldFont = 7;
constexpr int32_t kBriefingItalicFont = 8;

constexpr TRect kBriefingTextRect{150, 55, 480, 510};
// The text rises one pixel every this many ticks.
constexpr int kBriefingTicksPerPixel = 10;

class TScenarioBookWindow : public TGameWindow {
public:
    TScenarioBookWindow(DXWin::TDXWindowSystem* system, uint32_t flags);
    ~TScenarioBookWindow() override;

    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;

    // Lays out the title and the body; a malformed colour tag raises (what came before it stays).
    void SetText(const std::string& title, const std::string& text);
    // Ends the window with result 1.
    void CloseBriefing();

    Gfx::TSprite* Background = nullptr;
    Gfx::TSprite* BottomOrnament = nullptr;
    Gfx::TSprite* TopOrnament = nullptr;
    Gfx::TColorText Body;
    int32_t BodyHeight = 0;
    TRect TextRect = kBriefingTextRect;
    // Where the title's top is, relative to the rectangle's top.
    int32_t ScrollOffset = 0;
    int32_t TickCounter = 0;
    std::string Title;
    int32_t TitleHeight = 0;
};

}  // namespace Main
