#include "widgets/game_tooltip.h"

#include "engine/dx_window.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "widgets/game_widgets.h"
#include "engine/sprite.h"
#include "definitions/archive_set.h"
#include "definitions/main_data.h"

namespace Main {

namespace {

// The text's extent in font 3 and the display's size, which place the tip and its background.
struct TTipMetrics {
    Gfx::TFont* font;
    int w, h;
    int displayWidth, displayHeight;
};
TTipMetrics MetricsOf(const std::string& text) {
    TTipMetrics m{GlobalFont(3), 0, 0, 0, 0};
    if (m.font) {
        m.w = m.font->GetMaxLineWidth(text);
        m.h = m.font->GetTextHeight(text);
    }
    DXWin::CurrentDisplaySize(m.displayWidth, m.displayHeight);
    return m;
}

}  // namespace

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
    const TTipMetrics m = MetricsOf(Text);
    TipX = MouseX;
    TipY = MouseY + kTooltipOffsetY;
    if (TipX + m.w + 2 > m.displayWidth - 1) TipX = m.displayWidth - m.w - 3;
    // The background starts 3 pixels left of the text: at the left edge it stays on the screen.
    if (TipX < kTooltipMargin) TipX = kTooltipMargin;
    // No room below the pointer: above it.
    if (TipY + m.h + 2 > m.displayHeight - 1) TipY = MouseY - m.h - 3;
    if (TipY <= 0) TipY = 1;
}

void TGameTooltip::Draw(Platform::Surface* surface) {
    if (!Shown) return;
    const TTipMetrics m = MetricsOf(Text);
    // A stretched picture that does not lie wholly on the screen is not drawn at all.
    const Platform::TRect background = Platform::IntersectRect(
        {TipX - kTooltipMargin, TipY, TipX + m.w + 2, TipY + m.h + 1}, {0, 0, m.displayWidth, m.displayHeight});
    Data2::TMainData* mainData = Data2::MainData;
    if (Gfx::TSprite* sprite = mainData ? mainData->CursorSprites[Data2::msTooltipBackground] : nullptr) {
        sprite->DrawStretched(surface, 0, background, nullptr, true);
        // A picture shrunk to a short tip loses the columns of its edges: the frame is drawn
        // round it, so that every tip shows its whole frame whatever its width.
        Gfx::FrameSurfaceRect(surface, background.left, background.top, background.Width(), background.Height(),
                              Gfx::PackRGB565(kTooltipFrameColor), nullptr);
    }
    if (m.font) m.font->DrawText(surface, TipX, nullptr, 0xFFFF, Text, TipY);
}

}  // namespace Main
