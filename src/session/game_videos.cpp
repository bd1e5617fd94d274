/*
 * Holds two shared globals that begin as no window and no playback.
 */
#include "session/game_videos.h"

namespace Main {

DXWin::TVideoWindow* VideoWindow = nullptr;
bool IntroVideosSwitch = false;

}  // namespace Main
