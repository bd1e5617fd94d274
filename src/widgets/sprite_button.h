// The game's sprite-drawn widgets: TSpriteButton (a sprite per state, the hover sprite animated),
// TSpriteScrollBar (thirteen sprites), TMenuButton (a background sprite and a caption in a font
// per state) with its icon variant TIconTextButton, and TMenuCheckBox. Sprites and fonts are
// borrowed; a null one is simply not drawn. Clicking any of them plays the click sound.
#pragma once

#include <string>

#include "engine/check_box.h"
#include "engine/dx_button.h"
#include "engine/scroll_bar.h"

namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx

namespace Main {

using Platform::TRect;

// The hover animation advances every this many ticks.
constexpr int kHoverTicksPerFrame = 10;

class TSpriteButton : public DXWin::TDXButton {
public:
    TSpriteButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Update() override;
    void MouseEnter() override;
    void Click() override;

    void SetSprites(Gfx::TSprite* normal, Gfx::TSprite* hover, Gfx::TSprite* pressed, Gfx::TSprite* disabled);

    int32_t HoverFrame = 0;
    int32_t TickCounter = 0;
    Gfx::TSprite* NormalSprite = nullptr;
    Gfx::TSprite* HoverSprite = nullptr;
    Gfx::TSprite* PressedSprite = nullptr;
    Gfx::TSprite* DisabledSprite = nullptr;
};

class TSpriteScrollBar : public DXWin::TDXScrollBar {
public:
    TSpriteScrollBar(DXWin::TDXGroup* owner, bool vertical, int arrowSize, int thumbSize);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void PartPressed() override;

    void SetSprites(Gfx::TSprite* firstNormal, Gfx::TSprite* firstHover, Gfx::TSprite* firstPressed,
                    Gfx::TSprite* firstDisabled, Gfx::TSprite* secondNormal, Gfx::TSprite* secondHover,
                    Gfx::TSprite* secondPressed, Gfx::TSprite* secondDisabled, Gfx::TSprite* thumbNormal,
                    Gfx::TSprite* thumbHover, Gfx::TSprite* thumbPressed, Gfx::TSprite* thumbDisabled,
                    Gfx::TSprite* track);

    Gfx::TSprite* FirstNormal = nullptr;
    Gfx::TSprite* FirstHover = nullptr;
    Gfx::TSprite* FirstPressed = nullptr;
    Gfx::TSprite* FirstDisabled = nullptr;
    Gfx::TSprite* SecondNormal = nullptr;
    Gfx::TSprite* SecondHover = nullptr;
    Gfx::TSprite* SecondPressed = nullptr;
    Gfx::TSprite* SecondDisabled = nullptr;
    Gfx::TSprite* ThumbNormal = nullptr;
    Gfx::TSprite* ThumbHover = nullptr;
    Gfx::TSprite* ThumbPressed = nullptr;
    // Kept for completeness: a disabled bar shows no thumb at all.
    Gfx::TSprite* ThumbDisabled = nullptr;
    Gfx::TSprite* Track = nullptr;

private:
    void DrawPart(Platform::Surface* surface, Gfx::TSprite* sprite, const TRect& part);
};

class TMenuButton : public DXWin::TDXButton {
public:
    TMenuButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Click() override;

    void SetFonts(Gfx::TFont* normal, Gfx::TFont* hover, Gfx::TFont* pressed, Gfx::TFont* disabled);
    void SetFont(Gfx::TFont* font) { SetFonts(font, font, font, font); }
    // The background's size; else the caption's in the normal font; else 100 x 30.
    void AutoSize();
    void CenterCaptionHorizontally();
    void CenterCaptionVertically();

    Gfx::TSprite* Background = nullptr;
    Gfx::TFont* NormalFont = nullptr;
    Gfx::TFont* HoverFont = nullptr;
    Gfx::TFont* PressedFont = nullptr;
    Gfx::TFont* DisabledFont = nullptr;
    // Offset of the caption inside the button.
    int32_t CaptionX = 0;
    int32_t CaptionY = 0;
    // The text drawn (the control's own Caption is not).
    std::string MenuCaption;
};

class TIconTextButton : public TMenuButton {
public:
    // Starts disabled: its owner enables it.
    TIconTextButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;

    Gfx::TSprite* Icon = nullptr;
    // Where the icon's hot spot goes inside the button.
    int32_t IconX = 0;
    int32_t IconY = 0;
};

class TMenuCheckBox : public DXWin::TDXCheckBox {
public:
    TMenuCheckBox(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent);

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void Click() override;

    void SetSprites(Gfx::TSprite* checkedNormal, Gfx::TSprite* checkedHover, Gfx::TSprite* checkedPressed,
                    Gfx::TSprite* uncheckedNormal, Gfx::TSprite* uncheckedHover, Gfx::TSprite* uncheckedPressed);
    void SetFonts(Gfx::TFont* normal, Gfx::TFont* hover, Gfx::TFont* pressed, Gfx::TFont* disabled);
    // The caption and the box side by side, as high as the normal font.
    void AutoSize();

    Gfx::TSprite* CheckedNormal = nullptr;
    Gfx::TSprite* CheckedHover = nullptr;
    Gfx::TSprite* CheckedPressed = nullptr;
    Gfx::TSprite* UncheckedNormal = nullptr;
    Gfx::TSprite* UncheckedHover = nullptr;
    Gfx::TSprite* UncheckedPressed = nullptr;
    Gfx::TFont* NormalFont = nullptr;
    Gfx::TFont* HoverFont = nullptr;
    Gfx::TFont* PressedFont = nullptr;
    Gfx::TFont* DisabledFont = nullptr;
    std::string MenuCaption;
};

}  // namespace Main
