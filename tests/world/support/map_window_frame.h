// One frame of the adventure-map window as the scenario's layers make it (the window itself is the
// session's): the kept map surface brought up to date and copied into the window, then straight
// onto the window the spell being cast, the weather, the fog edges, the black strip beyond the
// map's last column and the selection overlays. Without a spell or weather between them the fog
// edges are kept with the map instead.
#pragma once

#include "platform/surface.h"
#include "world/scenario.h"

namespace WorldTest {

inline void DrawMapWindowFrame(GameData::TScenario& s, Platform::Surface& map, Platform::Surface& window,
                               bool force) {
    const Platform::TRect view{0, 0, window.Width(), window.Height()};
    const int32_t x = s.ScrollX, y = s.ScrollY;
    const bool fogKept = s.FogFitsKeptSurface();
    s.Draw(&map, x, force, GameData::kDrawAll | (fogKept ? GameData::kDrawFog : 0), view, y);
    s.CopyKeptView(&window, view, &map, view);
    s.DrawCastingSpell(&window, x, view, y);
    s.DrawWeather(&window, x, view, y);
    if (!fogKept) s.DrawFog(&window, x, view, y);
    const Platform::TRect strip =
        Platform::IntersectRect(Platform::TRect{s.Width * 40 - x, 0, s.Width * 40 - x + GameData::kSidePanelWidth,
                                                view.bottom},
                                view);
    if (!strip.IsEmpty()) {
        Platform::BltFx black;
        window.Blt(&strip, nullptr, nullptr, Platform::BLT_COLORFILL | Platform::BLT_WAIT, &black);
    }
    s.DrawSelectionOverlays(&window, x, view, y);
}

}  // namespace WorldTest
