// TVideoWindow: plays one video at a time over the whole screen as a modal 800x600 window, and
// closes at its end, on a mouse press, or on Esc, Enter or Space. The game's sound is shut down
// for the length of a video (the video brings its own) and started again afterwards; the game
// hands in how through StopSound and RestartSound.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/dx_window.h"

namespace Platform {
class VideoPlayer;
}

namespace DXWin {

// Posted to the game window when a video has played to its end.
constexpr uint32_t WM_VIDEONOTIFY = Platform::WM_USER + 1;

class TVideoWindow : public TDXWindow {
public:
    explicit TVideoWindow(TDXWindowSystem* system);
    ~TVideoWindow() override;

    // Plays the file and returns when it has ended or was closed. A file that is missing or
    // cannot be played is skipped without a word.
    void Play(const std::string& fileName);
    // After lost surfaces were restored.
    void Restore();
    // The program became active again, or lost activation.
    void Resume();
    void Suspend();

    void HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) override;
    void Update() override;
    // The picture owns the screen; the window draws nothing into the frame.
    void Draw(Platform::Surface*, const TRect&) override {}

    // Where a video of that native size is shown on the 800x600 screen: the full width, the
    // height by the aspect ratio, centred. False for a size that is not one.
    static bool VideoRectFor(int width, int height, TRect& rect);

    std::function<void()> StopSound;
    std::function<void()> RestartSound;

    std::string FileName;
    bool Playing = false;
    std::unique_ptr<Platform::VideoPlayer> Graph;
    TRect VideoRect;
    // Seconds into the video where playback resumes after a suspension; 0 from the start. Each
    // new video starts from 0, so a suspension during one never skips the start of the next.
    double SavedPosition = 0;

private:
    bool BuildGraph();
    void ReleaseGraph();
    void EndPicture();
};

}  // namespace DXWin
