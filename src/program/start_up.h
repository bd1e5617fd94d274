// The spine of the program: the exact order in which start-up makes every global object before
// the message loop runs, the one place where a fatal error is shown, and the exact order in which
// shutdown frees them when the window goes.
#pragma once

#include <functional>

#include "platform/pixel_format.h"
#include "platform/window.h"
#include "session/game_videos.h"

namespace Main {

// The start-up switches: all three are set at the start of InitializeGame and never changed
// (IntroVideosSwitch is the session's, in game_videos.h).
extern bool SoundSwitch;
extern bool FullScreenSwitch;

// The display modes the game accepts: 16 bits at 640x480, 800x600 or 1024x768.
bool IsSupportedDisplayMode(const Platform::SurfaceDesc& mode);

// Start-up, from the window to the main menu.
void InitializeGame(void* instance, Platform::ShowCommand show);
// Shutdown: the window's destroy hook.
void FinalizeGame();

// Tests follow start-up and shutdown step by step: the trace hears the name of every step once
// it is done. Null normally.
using TStepTrace = std::function<void(const char* step)>;
void SetStepTrace(TStepTrace trace);

// The entry: start-up and the message loop inside one guard. A failure is shown in an error box
// captioned with the window title; the window is then destroyed, which runs the shutdown, and 0
// is returned. beforeLoop, when given, runs between start-up and the loop.
int RunGame(void* instance, Platform::ShowCommand show, const std::function<void()>& beforeLoop = nullptr);

}  // namespace Main
