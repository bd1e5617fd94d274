// TCreditsWindow: the list of authors scrolling upward over a sequence of full-screen pictures
// with the credits music, until the last line has left the screen or the player clicks or presses
// Escape. Text and pictures come from "credits.txt" in the globals archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "widgets/game_window.h"

namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx

namespace Main {

constexpr int kCreditsMaxLines = 1024;
constexpr int kCreditsLineSize = 128;  // a stored line keeps at most 127 characters
constexpr int kCreditsLineHeight = 31;
constexpr int kCreditsTicksPerPixel = 5;
constexpr int kCreditsPixelsPerPicture = 240;

// What "credits.txt" holds: the number of pictures, their sprite IDs in the window-picture list
// (0: none), then one token a line until "<end>" in any case, at most 1024 lines. "-" is an empty
// line; "<1>" and "<2>" at the start of a line choose the first or second font.
struct TCreditsText {
    std::vector<int32_t> BackgroundIDs;
    std::vector<std::string> Lines;
};
// Raises the token reader's errors: a count or ID that is not a number, a file that ends before
// "<end>" while fewer than 1024 lines are read; a negative count, or one larger than the file
// could hold, is invalid data.
void ReadCreditsText(Platform::Stream& stream, TCreditsText& text);

// How a line is shown: which font (1 or 2) and what text; an empty line draws nothing.
struct TCreditsLine {
    int Font = 1;
    std::string Text;
    bool Empty = false;
};
TCreditsLine CreditsLineOf(const std::string& line);

class TCreditsWindow : public TGameWindow {
public:
    struct TBckgInfo {
        int32_t SpriteID = 0;
        Gfx::TSprite* Sprite = nullptr;
    };

    // Reads "credits.txt" and takes its fonts and pictures; raises what reading them raises.
    explicit TCreditsWindow(DXWin::TDXWindowSystem* system);
    ~TCreditsWindow() override;

    // Shows the window with the credits music and returns once it is finished.
    void Run();
    void Finish();

    void Update() override;
    void Draw(Platform::Surface* surface, const TRect& rect) override;

    std::vector<std::string> Lines;
    int32_t Scroll = 0;
    bool Finished = false;
    Gfx::TFont* FirstFont = nullptr;
    Gfx::TFont* SecondFont = nullptr;
    std::vector<TBckgInfo> Backgrounds;
    Gfx::TSprite* CurrentBackground = nullptr;

private:
    void ReadCredits();
    void LoadResources();
    void ReleaseResources();
};

}  // namespace Main
