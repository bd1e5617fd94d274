/*
 * Shows the scrolling credits: text and picture IDs are read from an archive file, then fonts and
 * sprites are acquired for as long as the window lives. Run resets the scroll and blocks in the
 * modal loop. Meanwhile Update advances Scroll and picks the picture, and Draw places the lines
 * from Scroll. Draw is also where the end of the text is noticed; it only sets Finished, and the
 * next Update closes the window.
 */
#include "definitions/screen_size.h"
#include "frontend/credits_window.h"

#include <memory>

#include "definitions/archive_set.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "engine/window_system.h"
#include "foundation/archive.h"
#include "foundation/tokens.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "services/game_settings.h"
#include "services/game_sound.h"

namespace Main {

namespace {

constexpr const char* kCreditsFile = "credits.txt";
constexpr int32_t kFirstFontID = 28;
constexpr int32_t kSecondFontID = 29;
// The text is drawn in a column centred here, inside the band between the frame's borders.
constexpr int kTextCentreX = 200;
// Relative to the window; Draw shifts it by the window's corner.
constexpr TRect kTextClip{0, 38, kScreenWidth, 567};
// Once the line after the last would start above this, the text has gone.
constexpr int kTextGoneY = 14;

}  // namespace

void ReadCreditsText(Platform::Stream& stream, TCreditsText& text) {
    text.BackgroundIDs.clear();
    text.Lines.clear();
    const int32_t count = Data2::ReadRecordCount(stream, 1);
    for (int32_t i = 0; i < count; ++i) text.BackgroundIDs.push_back(Data::ReadTokenInt(stream));
    // Once the limit is reached reading stops without looking for the end mark, so a longer file
    // is cut off rather than refused.
    while (int(text.Lines.size()) < kCreditsMaxLines) {
        std::string token = Data::ReadTokenString(stream);
        // Tested before the line is stored, so the mark itself never shows.
        if (Platform::LowerCaseAscii(token) == "<end>") break;
        if (token.size() > kCreditsLineSize - 1) token.resize(kCreditsLineSize - 1);
        text.Lines.push_back(std::move(token));
    }
}

// "<2>Music" gives font 2 and the text "Music". "<3>Music" has no known prefix and is shown whole
// in font 1.
TCreditsLine CreditsLineOf(const std::string& line) {
    TCreditsLine shown;
    if (line == "-") {
        shown.Empty = true;
        return shown;
    }
    shown.Text = line;
    // On a line shorter than three characters compare looks at what there is, so "<1" simply does
    // not match.
    if (line.compare(0, 3, "<1>") == 0 || line.compare(0, 3, "<2>") == 0) {
        shown.Font = line[1] - '0';
        shown.Text = line.substr(3);
    }
    return shown;
}

TCreditsWindow::TCreditsWindow(DXWin::TDXWindowSystem* system)
    : TGameWindow(system, DXWin::wfModal | DXWin::wfCentered) {
    SetSize(kScreenWidth, kScreenHeight);
    OnClick = [this](DXWin::TDXControl*) { Finish(); };
    OnKeyDown = [this](uint32_t& key, uint32_t) {
        if (key == uint32_t(Platform::VK_ESCAPE)) Finish();
    };
    // Must come before LoadResources, which walks the picture list filled here.
    ReadCredits();
    LoadResources();
}

TCreditsWindow::~TCreditsWindow() { ReleaseResources(); }

void TCreditsWindow::ReadCredits() {
    // Read into a local first: if the file is refused, the window's own lists are unchanged.
    TCreditsText text;
    std::unique_ptr<Platform::Stream> stream(Data2::GlobalsArchive->Open(kCreditsFile));
    ReadCreditsText(*stream, text);
    Lines = std::move(text.Lines);
    Backgrounds.clear();
    for (int32_t id : text.BackgroundIDs) Backgrounds.push_back({id, nullptr});
}

void TCreditsWindow::LoadResources() {
    ReleaseResources();
    Data2::TGlobalData& data = *Data2::GlobalData;
    FirstFont = data.AcquireFont(kFirstFontID);
    SecondFont = data.AcquireFont(kSecondFontID);
    // A picture with ID 0 keeps its null sprite and its place in the sequence, so its stretch of
    // the scroll runs over black.
    for (TBckgInfo& b : Backgrounds)
        if (b.SpriteID != 0) b.Sprite = data.WindowPictureList().Get(uint32_t(b.SpriteID));
    CurrentBackground = Backgrounds.empty() ? nullptr : Backgrounds.front().Sprite;
}

void TCreditsWindow::ReleaseResources() {
    // The fonts and sprites go back to GlobalData; once that is gone there is nothing to give them
    // back to.
    if (!Data2::GlobalData) return;
    Data2::GlobalData->ReleaseFont(FirstFont);
    Data2::GlobalData->ReleaseFont(SecondFont);
    for (TBckgInfo& b : Backgrounds) {
        if (b.Sprite) Data2::GlobalData->WindowPictureList().Release(b.Sprite);
        // Cleared so that a second call does not release the same sprite twice.
        b.Sprite = nullptr;
    }
    CurrentBackground = nullptr;
}

void TCreditsWindow::Run() {
    GameData::PlayMusic(Data2::GlobalData->MusicIDs[Data2::muCredits], GameSettings.MusicVolume, 0, false);
    if (DXWin::WindowSystem && Data2::MainData)
        DXWin::WindowSystem->SetCursor(Data2::MainData->CursorSprites[Data2::msWaitCursor]);
    // Reset before the modal loop starts, so the same window can be run again from the first line.
    Scroll = 0;
    Finished = false;
    ShowModal(false);
    if (DXWin::WindowSystem) DXWin::WindowSystem->SetCursor(nullptr);
    GameData::StopMusic();
}

void TCreditsWindow::Finish() {
    SetModalResult(1);
    Close();
}

void TCreditsWindow::Update() {
    TGameWindow::Update();
    const int32_t ticks = DXApp::Application ? DXApp::Application->TickCount.load() : 0;
    // One pixel for each Update that finds the tick count divisible by 5. Without an application
    // the count is 0 and each Update scrolls.
    if (ticks % kCreditsTicksPerPixel == 0) ++Scroll;
    // With three pictures, Scroll 500 gives 500 / 240 = 2, the third; at 720 the sequence starts
    // over.
    if (!Backgrounds.empty())
        CurrentBackground = Backgrounds[size_t(Scroll / kCreditsPixelsPerPicture) % Backgrounds.size()].Sprite;
    if (Finished) Finish();
}

void TCreditsWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    // A file may name no picture, or 0 for one: then the text runs over black.
    if (CurrentBackground) CurrentBackground->Draw(surface, 0, rect.left, rect.top, nullptr);
    TRect clip{rect.left + kTextClip.left, rect.top + kTextClip.top, rect.left + kTextClip.right,
               rect.top + kTextClip.bottom};
    // The first line starts below the text band and rises with Scroll. At Scroll 100 the lines
    // stand at 500, 531, 562 and so on.
    int y = rect.top + 600 - Scroll;
    for (const std::string& line : Lines) {
        const TCreditsLine shown = CreditsLineOf(line);
        Gfx::TFont* font = shown.Font == 2 ? SecondFont : FirstFont;
        // A line partly inside the band is still drawn, and the clip trims it. Skipped lines still
        // advance y below, which keeps the spacing.
        if (!shown.Empty && font && y + font->CellHeight > clip.top && y < clip.bottom) {
            const int width = font->GetTextWidth(shown.Text);
            font->DrawText(surface, rect.left + kTextCentreX - width / 2, &clip, 0, shown.Text, y);
        }
        y += kCreditsLineHeight;
    }
    // y is now where one more line would start. For ten lines that is 910 - Scroll, so the text is
    // gone at Scroll 897.
    if (y - rect.top < kTextGoneY) Finished = true;
    TGameWindow::Draw(surface, rect);
}

}  // namespace Main
