/*
 * Takes pictures and fonts out of the game definitions into a TScreenArt and hands them to widgets
 * as their look. Load fills the pointers by way of WindowPictureEntry, Release gives the taken
 * pictures and fonts back, and the Style methods and DrawTitle just read the pointers. Load
 * therefore has to come before styling, since a button styled earlier receives null pointers. Both
 * Load and Release go through Data2::GlobalData; without it the pointers end up null.
 */
#include "screens/screen_art.h"

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/codepage.h"
#include "session/panel_sprites.h"
#include "widgets/game_widgets.h"
#include "widgets/sprite_button.h"

namespace Main {

namespace {
constexpr int kGlyphSpacing = -3;
}

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

Gfx::TSprite* OwnerCellFrame(int playerIndex) {
    // An index outside 0 .. 4, negative ones included, falls back to the first frame, so 7 gives
    // kOwnerFrames + 0.
    if (playerIndex < 0 || playerIndex > 4) playerIndex = 0;
    return InterfaceSprite(kOwnerFrames + playerIndex);
}

int WindowPictureEntry(TScreenPicture picture) {
    // The enum is dense but the table entries have gaps, so each run has its own offset:
    // spSecondArrow is 9 and gives 20, spManaIcon is two past spGoldIcon and gives 51. A new enum
    // value needs its place here too.
    if (picture <= spTrack) return 11 + int(picture);
    if (picture == spButton) return 46;
    if (picture == spBanner) return 48;
    if (picture == spTransferBackground) return 56;
    return 49 + int(picture - spGoldIcon);
}

void TScreenArt::Load() {
    // Giving back the earlier set first lets Load be called again; it also leaves null in the slot
    // of a picture that TryGet does not find.
    Release();
    Data2::TGlobalData* data = Data2::GlobalData;
    if (!data) return;
    for (int i = 0; i < kScreenPictures; ++i) {
        const int32_t id = data->WindowPictureIDs[WindowPictureEntry(TScreenPicture(i))];
        if (Gfx::TSprite* sprite = data->WindowPictureList().TryGet(uint32_t(id))) {
            sprite->MoveToSurface(false);
            Pictures[i] = sprite;
        }
    }
    // The interface's own pictures of the cells and offers are stretched or blended: both are
    // drawn from video memory.
    for (int position : {kShadedPanelSprite, kSchoolFrameSprites, kSchoolFrameSprites + 1,
                         kSchoolFrameSprites + 2, kSchoolFrameSprites + 3})
        if (Gfx::TSprite* sprite = InterfaceSprite(position)) sprite->MoveToSurface(false);
    // Parallel to ids below, index by index. PriceFont must stay last, because the i < 5 test
    // leaves out just that one from the tighter glyph spacing.
    Gfx::TFont** fonts[] = {&NormalFont, &HoverFont, &PressedFont, &DisabledFont, &TitleFont, &PriceFont};
    const int ids[] = {kButtonNormalFont, kButtonHoverFont, kButtonPressedFont, kButtonDisabledFont, kTitleFontID,
                       kPriceFontID};
    for (int i = 0; i < 6; ++i) {
        *fonts[i] = data->AcquireFont(ids[i]);
        if (i < 5) (*fonts[i])->GlyphSpacing = kGlyphSpacing;
    }
}

void TScreenArt::Release() {
    Data2::TGlobalData* data = Data2::GlobalData;
    for (Gfx::TSprite*& sprite : Pictures) {
        // Without definitions there is nothing to return the sprite to, so the pointer is just
        // cleared.
        if (sprite && data) data->WindowPictureList().Release(sprite);
        sprite = nullptr;
    }
    for (Gfx::TFont** font : {&NormalFont, &HoverFont, &PressedFont, &DisabledFont, &TitleFont, &PriceFont}) {
        if (data) data->ReleaseFont(*font);
        *font = nullptr;
    }
}

void TScreenArt::StyleButton(TMenuButton& button) const {
    button.Background = Pictures[spButton];
    button.SetFonts(NormalFont, HoverFont, PressedFont, DisabledFont);
    button.AutoSize();
    button.CenterCaptionHorizontally();
    button.CenterCaptionVertically();
}

void TScreenArt::StyleScrollBar(TSpriteScrollBar& bar) const {
    Gfx::TSprite* const* p = Pictures;
    // Relies on the four states of a part being consecutive in the enum: spThumb + 3 is the
    // disabled thumb.
    bar.SetSprites(p[spFirstArrow], p[spFirstArrow + 1], p[spFirstArrow + 2], p[spFirstArrow + 3], p[spSecondArrow],
                   p[spSecondArrow + 1], p[spSecondArrow + 2], p[spSecondArrow + 3], p[spThumb], p[spThumb + 1],
                   p[spThumb + 2], p[spThumb + 3], p[spTrack]);
}

void TScreenArt::StyleToggle(TSpriteButton& toggle) const {
    toggle.SetSprites(Pictures[spSecondArrow], Pictures[spSecondArrow + 1], Pictures[spSecondArrow + 2],
                      Pictures[spSecondArrow + 3]);
}

void TScreenArt::DrawTitle(Platform::Surface* surface, const std::string& title) const {
    // Half the width is taken off 400, so a banner 300 wide starts at x 250. It goes first to lie
    // under the text.
    if (Gfx::TSprite* banner = Pictures[spBanner]) banner->Draw(surface, 0, 400 - banner->Width / 2, 15, nullptr);
    if (TitleFont) TitleFont->DrawText(surface, 400 - TitleFont->GetTextWidth(title) / 2, nullptr, 0, title, 19);
}

}  // namespace Main
