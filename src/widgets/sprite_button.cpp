/*
 * Draws the interactive widgets from sprites and fonts picked anew on each Draw by whether the
 * widget is enabled, hot or pressed. The base classes supply that state and handle the clicks; the
 * code here adds the pictures and the click sound. The setters only store pointers, so a change
 * shows at the next draw. What a widget draws is cut to its own screen rectangle, or to the part's
 * rectangle in the scroll bar, and an OnDraw closure can then paint on top.
 */
#include "widgets/sprite_button.h"

#include "engine/font.h"
#include "widgets/game_widgets.h"
#include "engine/sprite.h"
#include "widgets/text_button.h"

namespace Main {

using DXWin::cfEnabled;
using DXWin::cfVisible;
using DXWin::psHot;
using DXWin::psPressed;

// --- TSpriteButton ---

TSpriteButton::TSpriteButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXButton(owner, parent, cfEnabled | cfVisible) {}

void TSpriteButton::SetSprites(Gfx::TSprite* normal, Gfx::TSprite* hover, Gfx::TSprite* pressed,
                               Gfx::TSprite* disabled) {
    NormalSprite = normal;
    HoverSprite = hover;
    PressedSprite = pressed;
    DisabledSprite = disabled;
}

// Disabled outranks everything, and a button that is not hot shows the normal sprite even while it
// is held down. There is no fallback: a state whose sprite is null draws nothing but what OnDraw
// adds.
void TSpriteButton::Draw(Platform::Surface* surface, const TRect& rect) {
    Gfx::TSprite* sprite = NormalSprite;
    int frame = 0;
    if (!IsEnabled()) {
        sprite = DisabledSprite;
    } else if (!IsHot()) {
        sprite = NormalSprite;
    } else if (LooksPressed(*this)) {
        sprite = PressedSprite;
    } else {
        sprite = HoverSprite;
        // Only the hover sprite is animated; the other states stay on frame 0.
        frame = HoverFrame;
    }
    const TRect screen = GetScreenRect();
    if (sprite) sprite->Draw(surface, frame, screen.left, screen.top, &screen);
    if (OnDraw) OnDraw(surface, rect);
}

void TSpriteButton::Update() {
    ++TickCounter;
    const int n = AnimationFrameCount(HoverSprite);
    // The test of n comes first because it guards the modulo. With 4 frames the cycle 0, 1, 2, 3
    // takes 40 ticks. The frame advances whether or not the pointer is over the button.
    if (n > 0 && TickCounter % kHoverTicksPerFrame == 0) HoverFrame = (HoverFrame + 1) % n;
    if (OnUpdate) OnUpdate(this);
}

void TSpriteButton::MouseEnter() {
    // Each entry starts the animation at its first frame. TickCounter runs on, so that frame lasts
    // between 1 and 10 ticks.
    HoverFrame = 0;
    DXWin::TDXButton::MouseEnter();
}

void TSpriteButton::Click() {
    PlayInterfaceSound(isClick);
    DXWin::TDXButton::Click();
}

// --- TSpriteScrollBar ---

TSpriteScrollBar::TSpriteScrollBar(DXWin::TDXGroup* owner, bool vertical, int arrowSize, int thumbSize)
    : DXWin::TDXScrollBar(owner, vertical, thumbSize, arrowSize) {}

// Four states each for the first arrow, the second arrow and the thumb, then the track. All the
// arguments have one type, so the compiler does not notice two that are swapped.
void TSpriteScrollBar::SetSprites(Gfx::TSprite* firstNormal, Gfx::TSprite* firstHover, Gfx::TSprite* firstPressed,
                                  Gfx::TSprite* firstDisabled, Gfx::TSprite* secondNormal, Gfx::TSprite* secondHover,
                                  Gfx::TSprite* secondPressed, Gfx::TSprite* secondDisabled,
                                  Gfx::TSprite* thumbNormal, Gfx::TSprite* thumbHover, Gfx::TSprite* thumbPressed,
                                  Gfx::TSprite* thumbDisabled, Gfx::TSprite* track) {
    FirstNormal = firstNormal;
    FirstHover = firstHover;
    FirstPressed = firstPressed;
    FirstDisabled = firstDisabled;
    SecondNormal = secondNormal;
    SecondHover = secondHover;
    SecondPressed = secondPressed;
    SecondDisabled = secondDisabled;
    ThumbNormal = thumbNormal;
    ThumbHover = thumbHover;
    ThumbPressed = thumbPressed;
    ThumbDisabled = thumbDisabled;
    Track = track;
}

void TSpriteScrollBar::PartPressed() { PlayInterfaceSound(isClick); }

void TSpriteScrollBar::DrawPart(Platform::Surface* surface, Gfx::TSprite* sprite, const TRect& part) {
    if (!sprite) return;
    // From the part's start along the bar, centred across it.
    int x = part.left, y = part.top;
    // A sprite 16 wide in a part 20 wide moves in by 2. One 24 wide starts 2 before the part, and
    // the clip cuts both its sides.
    if (Vertical)
        x = part.left + (part.Width() - sprite->Width) / 2;
    else
        y = part.top + (part.Height() - sprite->Height) / 2;
    sprite->Draw(surface, 0, x, y, &part);
}

void TSpriteScrollBar::Draw(Platform::Surface* surface, const TRect& rect) {
    // These choices stand for a disabled bar: disabled arrows and no thumb.
    Gfx::TSprite* first = FirstDisabled;
    Gfx::TSprite* second = SecondDisabled;
    Gfx::TSprite* thumb = nullptr;
    if (IsEnabled()) {
        auto arrow = [this](uint32_t state, Gfx::TSprite* normal, Gfx::TSprite* hover, Gfx::TSprite* pressed) {
            // Both tests are needed: the arrow's own hot flag counts only while the bar itself is
            // hot. A pressed arrow that the pointer has left goes back to its normal sprite.
            const bool hot = (state & psHot) && IsHot();
            if (state & psPressed) return hot ? pressed : normal;
            return hot ? hover : normal;
        };
        first = arrow(FirstArrowState, FirstNormal, FirstHover, FirstPressed);
        second = arrow(SecondArrowState, SecondNormal, SecondHover, SecondPressed);
        // Unlike the arrows, a pressed thumb keeps its pressed sprite when the pointer leaves the
        // bar.
        if (ThumbState & psPressed)
            thumb = ThumbPressed;
        else if ((ThumbState & psHot) && IsHot())
            thumb = ThumbHover;
        else
            thumb = ThumbNormal;
    }
    // The track comes first, since the arrows and the thumb are painted over it.
    DrawPart(surface, Track, TrackRect());
    DrawPart(surface, first, FirstArrowRect());
    DrawPart(surface, second, SecondArrowRect());
    DrawPart(surface, thumb, ThumbRect());
    if (OnDraw) OnDraw(surface, rect);
}

// --- TMenuButton ---

TMenuButton::TMenuButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent)
    : DXWin::TDXButton(owner, parent, cfEnabled | cfVisible) {}

void TMenuButton::SetFonts(Gfx::TFont* normal, Gfx::TFont* hover, Gfx::TFont* pressed, Gfx::TFont* disabled) {
    NormalFont = normal;
    HoverFont = hover;
    PressedFont = pressed;
    DisabledFont = disabled;
}

// Measures once, so the background, or the font and MenuCaption, must be set before the call.
void TMenuButton::AutoSize() {
    if (Background)
        SetSize(Background->Width, Background->Height);
    else if (NormalFont)
        SetSize(NormalFont->GetTextWidth(MenuCaption), NormalFont->CellHeight);
    else
        SetSize(100, 30);
}

void TMenuButton::CenterCaptionHorizontally() {
    // Uses the current Width, so the button has to have its final size and caption by now: a
    // caption 60 wide in a button of 100 gets CaptionX 20. Without a normal font the offset stays
    // as it was.
    if (NormalFont) CaptionX = Width / 2 - NormalFont->GetTextWidth(MenuCaption) / 2;
}

void TMenuButton::CenterCaptionVertically() {
    // Centres the font's cell and not the letters: a cell of 16 in a height of 30 gives 7.
    if (NormalFont) CaptionY = Height / 2 - NormalFont->CellHeight / 2;
}

void TMenuButton::Draw(Platform::Surface* surface, const TRect& rect) {
    const TRect screen = GetScreenRect();
    if (Background) Background->Draw(surface, 0, screen.left, screen.top, &screen);
    // The hover font is what remains when the button is enabled, hot and not pressed.
    Gfx::TFont* font = HoverFont;
    if (!IsEnabled())
        font = DisabledFont;
    else if (!IsHot())
        font = NormalFont;
    else if (LooksPressed(*this))
        font = PressedFont;
    if (font) font->DrawText(surface, screen.left + CaptionX, &screen, 0, MenuCaption, screen.top + CaptionY);
    if (OnDraw) OnDraw(surface, rect);
}

void TMenuButton::Click() {
    PlayInterfaceSound(isClick);
    DXWin::TDXButton::Click();
}

// --- TIconTextButton ---

TIconTextButton::TIconTextButton(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent) : TMenuButton(owner, parent) {
    Disable();
}

void TIconTextButton::Draw(Platform::Surface* surface, const TRect& rect) {
    TMenuButton::Draw(surface, rect);
    if (!Icon) return;
    const TRect screen = GetScreenRect();
    // The icon's hot spot, not its corner, lands on IconX, IconY: with IconX 40 and HotX 8 the
    // picture starts 32 pixels in. Drawn after the base class, it covers the caption and anything
    // OnDraw painted.
    Icon->Draw(surface, 0, screen.left + IconX - Icon->HotX, screen.top + IconY - Icon->HotY, &screen);
}

// --- TMenuCheckBox ---

TMenuCheckBox::TMenuCheckBox(DXWin::TDXGroup* owner, DXWin::TDXWindow* parent) : DXWin::TDXCheckBox(owner, parent) {}

void TMenuCheckBox::SetSprites(Gfx::TSprite* checkedNormal, Gfx::TSprite* checkedHover, Gfx::TSprite* checkedPressed,
                               Gfx::TSprite* uncheckedNormal, Gfx::TSprite* uncheckedHover,
                               Gfx::TSprite* uncheckedPressed) {
    CheckedNormal = checkedNormal;
    CheckedHover = checkedHover;
    CheckedPressed = checkedPressed;
    UncheckedNormal = uncheckedNormal;
    UncheckedHover = uncheckedHover;
    UncheckedPressed = uncheckedPressed;
}

void TMenuCheckBox::SetFonts(Gfx::TFont* normal, Gfx::TFont* hover, Gfx::TFont* pressed, Gfx::TFont* disabled) {
    NormalFont = normal;
    HoverFont = hover;
    PressedFont = pressed;
    DisabledFont = disabled;
}

void TMenuCheckBox::AutoSize() {
    // Does nothing unless both the font and the checked sprite are set. A caption of 80 and a box
    // of 16 give a width of 101; the 5 is the same gap that Draw leaves.
    if (NormalFont && CheckedNormal)
        SetSize(NormalFont->GetTextWidth(MenuCaption) + CheckedNormal->Width + 5, NormalFont->CellHeight);
}

void TMenuCheckBox::Draw(Platform::Surface* surface, const TRect& rect) {
    // There are no disabled sprites, so a disabled box keeps the normal one for its checked state.
    Gfx::TSprite* sprite = Checked ? CheckedNormal : UncheckedNormal;
    if (IsEnabled() && IsHot()) {
        if (LooksPressed(*this))
            sprite = Checked ? CheckedPressed : UncheckedPressed;
        else
            sprite = Checked ? CheckedHover : UncheckedHover;
    }
    // The box and its caption appear together or not at all.
    if (NormalFont && sprite) {
        const TRect screen = GetScreenRect();
        // The box is centred in the height, while the caption starts at the top, which fits the
        // height AutoSize gives.
        sprite->Draw(surface, 0, screen.left, screen.top + (Height - sprite->Height) / 2, &screen);
        NormalFont->DrawText(surface, screen.left + sprite->Width + 5, &screen, 0, MenuCaption, screen.top);
    }
    if (OnDraw) OnDraw(surface, rect);
}

void TMenuCheckBox::Click() {
    PlayInterfaceSound(isClick);
    DXWin::TDXCheckBox::Click();
}

}  // namespace Main
