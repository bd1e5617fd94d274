/*
 * Shows a full-screen text that scrolls upward and closes itself at the end. The constructor
 * fetches the pictures and sets the click and key handlers; SetText measures title and body and
 * places them below the rectangle; Update raises them, and Draw places both from the same
 * ScrollOffset. SetText must come before the first Update: while the offset and both heights are
 * zero, the end test in Update already holds and the window would close at once.
 */
#include "definitions/screen_size.h"
#include "widgets/briefing.h"

#include "engine/font.h"
#include "widgets/game_widgets.h"
#include "engine/graphics_state.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/messages.h"

namespace Main {

namespace {

Gfx::TSprite* FetchPicture(Data2::TGlobalData& data, int position) {
    return data.WindowPictureList().TryGet(uint32_t(data.WindowPictureIDs[position]));
}

// Blended ornaments are drawn as textures.
void MoveBlendedToSurface(Gfx::TSprite* sprite) {
    if (sprite && sprite->IsBlended() && !sprite->OnVideoMemory()) sprite->MoveToSurface(true);
}

}  // namespace

TScenarioBookWindow::TScenarioBookWindow(DXWin::TDXWindowSystem* system, uint32_t flags)
    : TGameWindow(system, flags, 0) {
    // GlobalData may be null; the pictures then stay null and Draw leaves them out.
    if (Data2::TGlobalData* data = Data2::GlobalData) {
        Background = FetchPicture(*data, kBriefingBackgroundPicture);
        // Compressed textures would blur the ornaments' fine lines.
        Gfx::TextureFormatChooser = Gfx::ChooseUncompressedTextureFormat;
        try {
            BottomOrnament = FetchPicture(*data, kBriefingBottomOrnamentPicture);
            MoveBlendedToSurface(BottomOrnament);
            TopOrnament = FetchPicture(*data, kBriefingTopOrnamentPicture);
            MoveBlendedToSurface(TopOrnament);
        } catch (...) {
            // The chooser is global: left in place after a failure, it would affect textures made
            // later elsewhere.
            Gfx::TextureFormatChooser = Gfx::ChooseTextureFormat;
            throw;
        }
        Gfx::TextureFormatChooser = Gfx::ChooseTextureFormat;
    }
    SetSize(kScreenWidth, kScreenHeight);
    OnClick = [this](DXWin::TDXControl*) { CloseBriefing(); };
    OnKeyDown = [this](uint32_t& key, uint32_t shift) {
        const bool closes = key == Platform::VK_ESCAPE || key == Platform::VK_RETURN || key == Platform::VK_SPACE;
        // Combinations such as Alt+Enter do not close the briefing.
        if (closes && !(shift & (DXWin::ssShift | DXWin::ssCtrl | DXWin::ssAlt))) CloseBriefing();
    };
}

TScenarioBookWindow::~TScenarioBookWindow() {
    if (Data2::TGlobalData* data = Data2::GlobalData) {
        Gfx::TSpriteList& list = data->WindowPictureList();
        list.Release(Background);
        list.Release(BottomOrnament);
        list.Release(TopOrnament);
    }
    Body.Clear();
}

void TScenarioBookWindow::CloseBriefing() {
    SetModalResult(1);
    Close();
}

void TScenarioBookWindow::SetText(const std::string& title, const std::string& text) {
    TextRect = kBriefingTextRect;
    // 455 for the rectangle from 55 to 510, so the title starts at its bottom edge, just out of
    // sight.
    ScrollOffset = TextRect.Height();
    Gfx::TFont* bold = GlobalFont(kBriefingBoldFont);
    Gfx::ParseColorText(text, Body, TextRect.Width(), GlobalFont(kBriefingNormalFont), bold,
                        GlobalFont(kBriefingItalicFont));
    Body.Layout(TextRect.Width());
    BodyHeight = Body.GetHeight();
    TickCounter = 0;
    Title = bold ? bold->WrapText(TextRect.Width(), title) : title;
    // One extra line height separates the title from the body; without a bold font no title is
    // drawn and it takes no room.
    TitleHeight = bold ? bold->GetTextHeight(Title) + bold->CellHeight : 0;
}

void TScenarioBookWindow::Update() {
    TDXGroup::Update();
    ++TickCounter;
    // With a title of 40 and a body of 600 pixels the offset runs from 455 to -640: 1095 pixels,
    // or 10950 updates.
    if (TickCounter % kBriefingTicksPerPixel == 0) --ScrollOffset;
    // Title and body have risen out of the rectangle's top.
    if (ScrollOffset + TitleHeight <= -BodyHeight) CloseBriefing();
}

void TScenarioBookWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    TGameWindow::Draw(surface, rect);
    if (Background) Background->Draw(surface, 0, rect.left, rect.top, &rect);
    // TextRect is relative to the window, so it is moved by the window's place on the surface
    // before it serves as the clip.
    const TRect text{rect.left + TextRect.left, rect.top + TextRect.top, rect.left + TextRect.right,
                     rect.top + TextRect.bottom};
    if (Gfx::TFont* bold = GlobalFont(kBriefingBoldFont))
        bold->DrawText(surface, text.left, &text, 0, Title, text.top + ScrollOffset);
    Body.Draw(surface, text.left, &text, text.top + ScrollOffset + TitleHeight);
    // The ornaments cover the rectangle's edges: the text rises from behind one and goes behind
    // the other.
    if (TopOrnament) TopOrnament->Draw(surface, 0, rect.left + 140, rect.top + 44, &rect);
    if (BottomOrnament) BottomOrnament->Draw(surface, 0, rect.left + 140, rect.top + 461, &rect);
}

}  // namespace Main
