/*
 * Shows a scaled picture of the whole map and turns presses on it into scrolling. SetScenario fits
 * the picture control to the map's proportions; the control's callbacks then lead to painting,
 * pressing, dragging and hints. Two pure functions do the scaling, one for the picture's place and
 * one for the frame around the part in view. Scenario and Dragging are the state the callbacks
 * share, and without a scenario they do nothing. Scrolling goes through the game's map window, or
 * straight to the scenario when there is none.
 */
#include "definitions/screen_size.h"
#include "session/minimap_window.h"

#include <algorithm>
#include <cstdio>

#include "engine/dx_application.h"
#include "engine/font.h"
#include "engine/pixel_rows.h"
#include "engine/rect_draw.h"
#include "engine/sprite.h"
#include "platform/codepage.h"
#include "session/game.h"
#include "session/map_window.h"
#include "widgets/game_widgets.h"
#include "world/fog.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

constexpr int kMinimapBackground = 1053;
constexpr int kMinimapFont = 3;
constexpr int32_t kAreaLeft = 22, kAreaTop = 18, kAreaWidth = 137, kAreaHeight = 110;

std::string Number(int value) {
    // Large enough for any 32-bit int: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// Centres on the point (x, y): text 20 pixels wide at x = 70 starts at 60. The font must not be
// null.
void DrawCentred(Gfx::TFont* font, Platform::Surface* surface, int x, int y, const std::string& text) {
    font->DrawText(surface, x - font->GetTextWidth(text) / 2, nullptr, 0, text, y - font->CellHeight / 2);
}

// Tests no more than that the player exists and is controlled by a human.
bool IsLocalHuman(const GameData::TPlayer* p) { return p && p->Controller == GameData::kControllerHuman; }

}  // namespace

TRect MinimapPictureBounds(int32_t mapWidth, int32_t mapHeight) {
    if (mapWidth <= 0 || mapHeight <= 0) return TRect{kAreaLeft, kAreaTop, kAreaLeft, kAreaTop};
    // Full width is tried first, and full height if that comes out too tall. A map of 200 x 100
    // cells gives 137 x 68 and is centred vertically from 39; one of 100 x 100 would be 137 high,
    // so it becomes 110 x 110, starting at x = 35.
    int32_t w = kAreaWidth, h = mapHeight * kAreaWidth / mapWidth;
    if (h > kAreaHeight) {
        h = kAreaHeight;
        w = mapWidth * kAreaHeight / mapHeight;
    }
    const int32_t left = kAreaLeft + (kAreaWidth - w) / 2, top = kAreaTop + (kAreaHeight - h) / 2;
    return TRect{left, top, left + w, top + h};
}

TRect MinimapViewRect(int32_t scrollX, int32_t scrollY, int32_t viewWidth, int32_t viewHeight, int32_t mapWidth,
                      int32_t mapHeight, int32_t w, int32_t h) {
    // A cell is 40 pixels wide and high. The products are taken in 64 bits so that large maps do
    // not overflow.
    const int64_t mw = int64_t(mapWidth) * 40, mh = int64_t(mapHeight) * 40;
    if (mw <= 0 || mh <= 0) return TRect{0, 0, w, h};
    int32_t x = int32_t(scrollX * int64_t(w) / mw), y = int32_t(scrollY * int64_t(h) / mh);
    // The extra pixel makes up for rounding down and keeps the frame from vanishing. With 100
    // cells on 110 pixels, a view of 800 gives 22 + 1 = 23.
    int32_t rw = int32_t(viewWidth * int64_t(w) / mw) + 1, rh = int32_t(viewHeight * int64_t(h) / mh) + 1;
    // Because of that pixel the frame could stick out at the far end: scrolled to 3200 in the same
    // example, x would be 88 and is pulled back to 87, so the frame ends exactly at 110.
    x = std::min(x, w - rw);
    y = std::min(y, h - rh);
    // A view as wide as the map or wider makes w - rw negative; the frame then spans the whole
    // picture. The height works the same way.
    if (x < 0) x = 0, rw = w;
    if (y < 0) y = 0, rh = h;
    return TRect{x, y, x + rw, y + rh};
}

TSmallMapWindow::TSmallMapWindow(DXWin::TDXWindowSystem* system) : TGameWindow(system, 0) {
    SetBounds(TRect{617, 0, kScreenWidth, 153});
    Picture = new DXWin::TDXControl(this, this, DXWin::cfEnabled);
    Picture->Hint = Platform::Utf8ToCp1250("Mapa terénu");
    // The callbacks capture this window, so it must outlive their use by the control.
    Picture->OnDraw = [this](Platform::Surface* surface, const TRect& rect) { PaintPicture(surface, rect); };
    Picture->OnMouseDown = [this](int button, uint32_t, int x, int y) { PictureDown(button, x, y); };
    Picture->OnMouseMove = [this](uint32_t, int x, int y) {
        // Each move of a drag is handled as a new left press, so PictureDown repeats its checks
        // and a busy scenario holds the scrolling back.
        if (Scenario && IsLocalHuman(Scenario->ViewingPlayer) && Dragging) PictureDown(DXWin::mbLeft, x, y);
    };
    Picture->OnMouseUp = [this](int button, uint32_t, int, int) {
        if (Scenario && IsLocalHuman(Scenario->ViewingPlayer) && button == DXWin::mbLeft) Dragging = false;
    };
    Picture->OnUpdate = [this](DXWin::TDXControl*) { RefreshHint(); };
}

void TSmallMapWindow::SetScenario(GameData::TScenario* scenario) {
    Scenario = scenario;
    // A drag begun on the previous map must not carry over to the new one.
    Dragging = false;
    if (!Scenario) {
        Picture->Hide();
        return;
    }
    Picture->SetBounds(MinimapPictureBounds(Scenario->Width, Scenario->Height));
    Picture->Show();
}

// Called from the picture's update, though it serves the window's own hint: the mouse is compared
// with the three number fields below the picture. Outside them the text stays empty, which clears
// the hint.
void TSmallMapWindow::RefreshHint() {
    GameData::TPlayer* current = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    if (!current || !DXApp::Application) return;
    const DXWin::TPoint p = ScreenToClient({DXApp::Application->MouseX, DXApp::Application->MouseY});
    auto inside = [&p](int l, int t, int r, int b) { return p.x >= l && p.x < r && p.y >= t && p.y < b; };
    char text[96] = "";
    if (inside(39, 130, 81, 148))
        std::snprintf(text, sizeof text, "%s: %d", Platform::Utf8ToCp1250("Zlato").c_str(), int(current->Gold));
    else if (inside(91, 130, 133, 148))
        std::snprintf(text, sizeof text, "%s: %d", Platform::Utf8ToCp1250("Ťah").c_str(), int(Scenario->Day));
    else if (inside(142, 130, 184, 148))
        std::snprintf(text, sizeof text, "%s: %d", Platform::Utf8ToCp1250("Hráč").c_str(),
                      int(Scenario->CurrentPlayerIndex));
    // Assigned only on a change, so an unchanged hint is left alone at each update.
    if (Hint != text) Hint = text;
}

void TSmallMapWindow::Draw(Platform::Surface* surface, const TRect& rect) {
    GameData::TPlayer* current = Scenario ? Scenario->GetCurrentPlayer() : nullptr;
    if (current) {
        if (Gfx::TSprite* back = InterfaceSprite(kMinimapBackground)) back->Draw(surface, 0, rect.left, rect.top, nullptr);
        if (Gfx::TFont* font = GlobalFont(kMinimapFont)) {
            DrawCentred(font, surface, rect.left + 70, rect.top + 139, Number(current->Gold));
            DrawCentred(font, surface, rect.left + 122, rect.top + 139, Number(Scenario->Day));
            DrawCentred(font, surface, rect.left + 173, rect.top + 139, Number(Scenario->CurrentPlayerIndex));
        }
    }
    // The base class draws last, so that what it paints lies over the background.
    TGameWindow::Draw(surface, rect);
}

void TSmallMapWindow::PaintPicture(Platform::Surface* surface, const TRect& rect) {
    if (!Scenario) return;
    const uint32_t grey = Gfx::PackRGB565(0x606060);
    const int32_t w = rect.Width(), h = rect.Height();
    // Grey lines go just outside the picture on the sides where it does not fill its area. They
    // are drawn unclipped, since clipping to rect would remove them.
    if (h < kAreaHeight) {
        Gfx::FillSurfaceRect(surface, rect.left - 1, rect.top - 1, w + 2, 1, grey, nullptr);
        Gfx::FillSurfaceRect(surface, rect.left - 1, rect.bottom, w + 2, 1, grey, nullptr);
    }
    if (w < kAreaWidth) {
        Gfx::FillSurfaceRect(surface, rect.left - 1, rect.top, 1, h, grey, nullptr);
        Gfx::FillSurfaceRect(surface, rect.right, rect.top, 1, h, grey, nullptr);
    }
    GameData::TPlayer* viewer = Scenario->ViewingPlayer;
    // With no viewing player there is no fog to apply, so the picture is blacked out instead of
    // showing the map.
    if (!viewer) {
        Gfx::FillSurfaceRect(surface, rect.left, rect.top, w, h, 0, nullptr);
        return;
    }
    if (Scenario->ThumbNail) Scenario->ThumbNail->Draw(surface, 0, rect.left, rect.top, &rect);
    if (viewer->Fog && viewer->Fog->Minimap) {
        Gfx::TSprite* fog = viewer->Fog->Minimap.get();
        // Stretching needs the picture on video memory; in memory it is laid over unscaled.
        if (fog->DrawStretched(surface, 0, rect, &rect, true) != Platform::DD_OK) fog->Draw(surface, 0, rect.left, rect.top, &rect);
    }
    // The order matters: map, then fog, then this frame, which therefore stays visible over
    // unexplored land.
    const TRect v = MinimapViewRect(Scenario->ScrollX, Scenario->ScrollY, Scenario->ViewWidth, Scenario->ViewHeight,
                                    Scenario->Width, Scenario->Height, w, h);
    const uint32_t light = Gfx::PackRGB565(0xA0A0A0);
    const int32_t x = rect.left + v.left, y = rect.top + v.top, vw = v.Width(), vh = v.Height();
    // Four strips one pixel thick form the frame, clipped to the picture.
    Gfx::FillSurfaceRect(surface, x, y, vw, 1, light, &rect);
    Gfx::FillSurfaceRect(surface, x, y + vh - 1, vw, 1, light, &rect);
    Gfx::FillSurfaceRect(surface, x, y, 1, vh, light, &rect);
    Gfx::FillSurfaceRect(surface, x + vw - 1, y, 1, vh, light, &rect);
}

void TSmallMapWindow::PictureDown(int button, int x, int y) {
    // The viewing and the current player must both be human, so the map cannot be moved from here
    // during a computer player's turn.
    if (!Scenario || !IsLocalHuman(Scenario->ViewingPlayer) || !IsLocalHuman(Scenario->GetCurrentPlayer()) ||
        Scenario->IsBusy() || button != DXWin::mbLeft)
        return;
    Dragging = true;
    // An empty map has a picture of size 0; the minimum of 1 avoids a division by zero.
    const int32_t w = std::max(1, Picture->Width), h = std::max(1, Picture->Height);
    const int32_t viewWidth = Game && Game->MapWindow ? Game->MapWindow->ViewRect.Width() : Scenario->ViewWidth;
    const int32_t viewHeight = Game && Game->MapWindow ? Game->MapWindow->ViewRect.Height() : Scenario->ViewHeight;
    // Puts the pressed point in the middle of the view: with 100 cells on 110 pixels and a view of
    // 800, x = 55 is map pixel 2000 and gives 1600. Near the edges the result can be negative, x =
    // 0 giving -400, and is passed on as it is.
    const int32_t tx = int32_t(int64_t(x) * Scenario->Width * 40 / w) - viewWidth / 2;
    const int32_t ty = int32_t(int64_t(y) * Scenario->Height * 40 / h) - viewHeight / 2;
    if (Game && Game->MapWindow)
        Game->MapWindow->ScrollTo(tx, ty);
    else
        Scenario->JumpTo(tx, ty);
}

}  // namespace Main
