// What the city screen and the army-transfer screen borrow from the game definitions while they
// are open: their pictures from the window-picture table, the button, title and price fonts, and
// the one look of their buttons, scroll bars and list toggles.
#pragma once

#include <string>

namespace Platform {
class Surface;
}
namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx

namespace Main {

class TMenuButton;
class TSpriteButton;
class TSpriteScrollBar;

// A Slovak text of the screens, in the game's code page.
std::string Cp(const char* utf8);

// Pictures by their entry in the definitions' window-picture table.
enum TScreenPicture {
    spCellFrame,       // entry 11: the frame every portrait cell sits in
    spThumb,           // entries 12 .. 15: the scroll bar's thumb (normal, hover, pressed, disabled)
    spFirstArrow = spThumb + 4,    // 16 .. 19
    spSecondArrow = spFirstArrow + 4,  // 20 .. 23; also the list toggles
    spTrack = spSecondArrow + 4,   // 24
    spButton,          // 46: every button's background
    spBanner,          // 48: the title banner
    spGoldIcon,        // 49 .. 53: gold, beer, mana, morale and healing
    spBeerIcon,
    spManaIcon,
    spMoraleIcon,
    spHealingIcon,
    spTransferBackground,  // 56
    kScreenPictures
};
int WindowPictureEntry(TScreenPicture picture);

// Interface sprite positions of the screens' own pictures (the cells' frames, dimming and hover
// come from the panels' positions, session/panel_sprites.h).
constexpr int kShadedPanelSprite = 1102;            // the rows of a merchant's offers
constexpr int kBuildingPortraitFrameSprite = 1103;  // round a merchant's portrait
constexpr int kUnitPictureFrameSprite = 1104;       // round a unit's large picture
constexpr int kUnitDetailBackgroundSprite = 1105;   // the unit detail panel
constexpr int kSchoolFrameSprites = 1132;           // + school 0 .. 3 (the effect icons' frames)

// The cell frame in the colour of a player index (above 4 as 0); null without definitions.
Gfx::TSprite* OwnerCellFrame(int playerIndex);

// Button caption fonts by state, and the title and price fonts.
constexpr int kButtonNormalFont = 25, kButtonHoverFont = 24, kButtonPressedFont = 23, kButtonDisabledFont = 22;
constexpr int kTitleFontID = 26;
constexpr int kPriceFontID = 21;

struct TScreenArt {
    Gfx::TSprite* Pictures[kScreenPictures] = {};
    Gfx::TFont* NormalFont = nullptr;
    Gfx::TFont* HoverFont = nullptr;
    Gfx::TFont* PressedFont = nullptr;
    Gfx::TFont* DisabledFont = nullptr;
    Gfx::TFont* TitleFont = nullptr;
    Gfx::TFont* PriceFont = nullptr;

    ~TScreenArt() { Release(); }
    // Takes every picture (moved to video memory) and font; without definitions nothing.
    void Load();
    void Release();
    Gfx::TSprite* operator[](TScreenPicture p) const { return Pictures[p]; }

    void StyleButton(TMenuButton& button) const;
    void StyleScrollBar(TSpriteScrollBar& bar) const;
    void StyleToggle(TSpriteButton& toggle) const;
    // The title banner at the top centre, the title centred on x 400 in the title font.
    void DrawTitle(Platform::Surface* surface, const std::string& title) const;
};

}  // namespace Main
