#include "engine/game_tooltip.h"

#include "engine/dx_window.h"
#include "engine/font.h"
#include "engine/game_widgets.h"
#include "engine/sprite.h"
#include "foundation/archive_set.h"
#include "foundation/main_data.h"

namespace Main {

void TGameTooltip::SetVisible(bool visible) {
    Shown = visible;
    UpdatePosition();
}

void TGameTooltip::SetText(const std::string& text) {
    Text = text;
    UpdatePosition();
}

void TGameTooltip::SetPosition(int mouseX, int mouseY) {
    MouseX = mouseX;
    MouseY = mouseY;
    UpdatePosition();
}

void TGameTooltip::UpdatePosition() {
    if (!Shown) return;
    Gfx::TFont* font = GlobalFont(3);
    const int w = font ? font->GetMaxLineWidth(Text) : 0;
    const int h = font ? font->GetTextHeight(Text) : 0;
    int displayWidth = 0, displayHeight = 0;
    DXWin::CurrentDisplaySize(displayWidth, displayHeight);

    TipX = MouseX;
    TipY = MouseY + kTooltipOffsetY;
    if (TipX + w + 2 > displayWidth - 1) TipX = displayWidth - w - 3;
    if (TipX <= 0) TipX = 1;
    // No room below the pointer: above it.
    if (TipY + h + 2 > displayHeight - 1) TipY = MouseY - h - 3;
    if (TipY <= 0) TipY = 1;
}

void TGameTooltip::Draw(Platform::Surface* surface) {
    if (!Shown) return;
    Gfx::TFont* font = GlobalFont(3);
    const int w = font ? font->GetMaxLineWidth(Text) : 0;
    const int h = font ? font->GetTextHeight(Text) : 0;
    int displayWidth = 0, displayHeight = 0;
    DXWin::CurrentDisplaySize(displayWidth, displayHeight);
    // A tip at the left edge starts its background 3 pixels off the screen, and a stretched
    // picture that does not lie wholly on the screen is not drawn at all: keep it on the screen.
    const Platform::TRect background = Platform::IntersectRect({TipX - 3, TipY, TipX + w + 2, TipY + h + 1},
                                                               {0, 0, displayWidth, displayHeight});
    Data2::TMainData* mainData = Data2::MainData;
    if (Gfx::TSprite* sprite = mainData ? mainData->CursorSprites[Data2::msTooltipBackground] : nullptr)
        sprite->DrawStretched(surface, 0, background, nullptr, true);
    if (font) font->DrawText(surface, TipX, nullptr, 0xFFFF, Text, TipY);
}

}  // namespace Main
