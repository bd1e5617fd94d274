// The four-line message log at the top of the map: what the game tells the player. A new log
// fills from the bottom; a line stands for a second, then the log creeps upwards and the oldest
// line leaves (Update does the creeping).
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "definitions/archive_set.h"
#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "session/game.h"

namespace Main {

namespace {

constexpr int kMessageFont = 2;  // font 3 of the definitions
constexpr int32_t kLogWidth = 620;
constexpr int32_t kLineX = 10;
constexpr uint16_t kLineColor = 0xFFFF;
// A line height for a log drawn without the definitions' fonts.
constexpr int32_t kFallbackLineHeight = 16;

Gfx::TFont* MessageFont() { return Data2::GlobalData ? Data2::GlobalData->Fonts[kMessageFont] : nullptr; }

}  // namespace

int32_t TGame::MessageLineHeight() const {
    const Gfx::TFont* font = MessageFont();
    // Never 0: the creeping log counts its offset up to one line.
    return font && font->CellHeight > 0 ? font->CellHeight : kFallbackLineHeight;
}

void TGame::AddMessage(const std::string& text) {
    const size_t maximum = size_t(MaximumLines > 0 ? MaximumLines : kMaximumMessageLines);
    while (MessageLines.size() + 1 < maximum) MessageLines.emplace_back();
    if (ScrollOffset != 0 && MessageLines.size() < maximum) MessageLines.emplace_back();
    MessageLines.push_back(text);
    ScrollOffset = 0;
    while (MessageLines.size() > maximum) MessageLines.erase(MessageLines.begin());
    LastMessageTick = DXApp::Application ? uint32_t(DXApp::Application->TickCount) : 0;
}

void TGame::DrawMessages(Platform::Surface* surface) {
    if (!Active || !ShowMessages || MessageLines.empty() || !surface) return;
    const int32_t height = MessageLineHeight();
    const Platform::TRect area{0, 0, kLogWidth, height * MaximumLines};
    if (Gfx::TSprite* backdrop = Data2::MainData ? Data2::MainData->CursorSprites[Data2::msTooltipBackground] : nullptr)
        backdrop->DrawStretched(surface, 0, area, nullptr, true);
    Gfx::TFont* font = MessageFont();
    if (!font) return;
    for (size_t i = 0; i < MessageLines.size(); ++i)
        font->DrawText(surface, kLineX, &area, kLineColor, MessageLines[i], int32_t(i) * height - ScrollOffset);
}

}  // namespace Main
