// The intro and mission videos: the window they play in and the switch that lets them play.
// Start-up sets both; the end of a mission plays its video through them.
#pragma once

namespace DXWin {
class TVideoWindow;
}

namespace Main {

// The video window of the intro and mission videos; null before start-up made the interface.
extern DXWin::TVideoWindow* VideoWindow;
// The start-up switch that plays the videos; set at the start of InitializeGame, never changed.
extern bool IntroVideosSwitch;

}  // namespace Main
