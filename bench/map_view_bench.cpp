// The adventure map of the 128 x 128 sample map drawn while the view scrolls, as the map window
// makes its frames: full frames (the kept map surface drawn anew) and partial ones (a scroll of
// a few pixels: two narrow bands on the kept ring and the changed objects), each with the fog
// edges and overlays drawn over the window; and the fog edges alone. Each is set against a warm copy of the
// frame in the same run (frame_baseline.h); the goals are a full frame within 10 copies and a
// partial one within 3.
#include <benchmark/benchmark.h>

#include "../tests/world/support/map_window_frame.h"
#include "frame_baseline.h"
#include "sample_set.h"
#include "world/player.h"

namespace {

// The sample map seen by its current player from (1200, 1200), with the kept map surface and the
// window it is copied into.
struct MapView {
    std::unique_ptr<GameData::TScenario> scenario;
    Platform::SurfacePtr map, window;

    MapView() {
        BenchSupport::SampleSet& set = BenchSupport::SampleSet::Get();
        scenario = set.Load("bench128.scn");
        scenario->ViewingPlayer = scenario->GetCurrentPlayer();
        map = set.Display().CreateOffscreenSurface(800, 600, Platform::SCAPS_3DDEVICE);
        window = set.Display().GetBackBuffer();
        scenario->JumpTo(1200, 1200);
    }
};

void Frames(benchmark::State& state, bool full) {
    MapView view;
    auto& scenario = view.scenario;
    Platform::SurfacePtr map = view.map, window = view.window;
    WorldTest::DrawMapWindowFrame(*scenario, *map, *window, true);
    int step = 0;
    BenchSupport::AgainstFrameCopy(
        state, [&] { WorldTest::DrawMapWindowFrame(*scenario, *map, *window, full); },
        [&] {
            // Round a square, 4 pixels a frame; the map's animations go on meanwhile.
            const int side = step++ / 100 % 4;
            const int dx[4] = {4, 0, -4, 0}, dy[4] = {0, 4, 0, -4};
            scenario->JumpTo(scenario->ScrollX + dx[side], scenario->ScrollY + dy[side]);
            scenario->Tick();
        });
}

void BM_MapFullFrame(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_MapFullFrame)->Unit(benchmark::kMicrosecond);

void BM_MapScrollingFrame(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_MapScrollingFrame)->Unit(benchmark::kMicrosecond);

// The fog's edge tiles alone, drawn over the view of the map without them: the part of a full
// frame that the fog costs (full frames draw the same tiles into the kept map surface).
void BM_MapFogEdges(benchmark::State& state) {
    MapView mapView;
    auto& scenario = mapView.scenario;
    Platform::SurfacePtr map = mapView.map, window = mapView.window;
    const Platform::TRect view{0, 0, 800, 600};
    scenario->DrawPicture(map.get(), scenario->ScrollX, GameData::kDrawAll, view, scenario->ScrollY);
    BenchSupport::AgainstFrameCopy(
        state, [&] { scenario->DrawFog(window.get(), scenario->ScrollX, view, scenario->ScrollY); },
        [&] { window->Blt(&view, map.get(), &view, Platform::BLT_WAIT, nullptr); });
}
BENCHMARK(BM_MapFogEdges)->Unit(benchmark::kMicrosecond);

}  // namespace
