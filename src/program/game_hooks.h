// The game's answers to the application's hooks, and the small functions that make and free the
// interface, the game session and the sound framework for start-up and shutdown. They say what
// one rendered frame and one tick consist of, which objects own video surfaces across display
// changes, how the 3D device is set up, how input reaches the interface, and they hold the frame
// capture switch (Ctrl+G).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "session/game_videos.h"

namespace Platform {
class SoundSystem;
}

namespace Main {

// On after Ctrl+G: a screenshot every fourth tick.
extern bool FrameCapture;
// Set once a sound framework was opened; a failed start leaves it false for good.
extern bool SoundStarted;

void RenderFrameHook();
void GameTickHook();
void ReleaseSurfacesHook();
void RestoreSurfacesHook();
void ReloadSurfacesHook();
void InitDeviceHook();
void KeyMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam);
void ActivateAppHook();
void DeactivateAppHook();

// The window system with its tooltip and default cursor, the main menu, the loading screen and
// the video window; DestroyInterface deletes the window system, which deletes its windows.
void CreateInterface();
void DestroyInterface();
// Makes the session and runs its Init; any failure raises "Game initialization failed!".
void CreateGame();
void DestroyGame();

// Opens the sound framework; any failure of the sound device leaves the game silent.
void StartSound();
// StartSound again, only when a first start succeeded.
void RestartSound();
void StopSound();

// Where StartSound gets its sound system; null: the platform's default (tests give their own).
using TSoundSystemFactory = std::function<std::unique_ptr<Platform::SoundSystem>()>;
void SetSoundSystemFactory(TSoundSystemFactory factory);

}  // namespace Main
