/*
 * Plays a video file in a modal window, copying each decoded picture into the back buffer and
 * presenting it. Play builds the graph, holds it through ShowModal and releases it afterwards; a
 * key, a click or the player's end event closes the window. Playing set while Graph is null means
 * a suspended picture, which Resume or Restore rebuilds at SavedPosition.
 */
#include "engine/video_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "platform/video_player.h"

namespace DXWin {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

void ClearAndPresent() {
    if (!D3DFrame::D3DFramework) return;
    D3DFrame::D3DFramework->ClearBackBuffer();
    D3DFrame::D3DFramework->Present();
}

}  // namespace

TVideoWindow::TVideoWindow(TDXWindowSystem* system) : TDXWindow(system, 0, 0) {
    SetBounds(TRect{0, 0, kScreenWidth, kScreenHeight});
    OnMouseDown = [this](int, uint32_t, int, int) { EndPicture(); };
    OnKeyPress = [this](char& ch) {
        if (ch == 27 || ch == 13 || ch == 32) EndPicture();
    };
}

TVideoWindow::~TVideoWindow() { ReleaseGraph(); }

bool TVideoWindow::VideoRectFor(int width, int height, TRect& rect) {
    // A size of 0 would make the aspect ratio infinite; such a file is not played.
    if (width <= 0 || height <= 0) return false;
    // The picture fills the screen's width and is centred vertically: 1280x720 gives 0.5625, so
    // 450 rows from 75 to 525. A square one gives -100 to 700, which the clamps below turn into 0
    // to 600.
    const double aspect = double(height) / double(width);
    int top = int((kScreenHeight - aspect * kScreenWidth) * 0.5);
    int bottom = top + int(aspect * kScreenWidth);
    // A picture taller than the screen is squeezed onto it rather than cut.
    top = std::max(top, 0);
    // At least one row remains, even when a very flat picture's height truncates to 0.
    bottom = std::clamp(bottom, top + 1, kScreenHeight);
    // The picture is drawn into the back buffer, so the presentation's own offset does not apply.
    rect = TRect{0, top, kScreenWidth, bottom};
    return true;
}

void TVideoWindow::Play(const std::string& fileName) {
    if (StopSound) StopSound();
    Playing = true;
    FileName = fileName;
    // BuildGraph seeks to any position other than 0, so one left by an earlier suspended file must
    // be cleared.
    SavedPosition = 0;
    if (BuildGraph()) {
        Flags |= wfModal;
        ShowModal(false);
        Flags &= ~wfModal;
        ReleaseGraph();
    }
    Playing = false;
    if (RestartSound) RestartSound();
}

bool TVideoWindow::BuildGraph() {
    std::string error;
    auto player = Platform::VideoPlayer::Open(FileName, error);
    if (!player) return false;
    TRect rect;
    if (!VideoRectFor(player->NativeWidth(), player->NativeHeight(), rect)) return false;
    player->SetPictureSize(rect.right - rect.left, rect.bottom - rect.top, Gfx::DisplayIs565);
    // The player is still local here, so a failed seek destroys it and leaves Graph null.
    if (SavedPosition != 0 && !player->SetPosition(SavedPosition)) return false;
    VideoRect = rect;
    Graph = std::move(player);
    Graph->Run(WM_VIDEONOTIFY);
    ClearAndPresent();
    return true;
}

void TVideoWindow::ReleaseGraph() {
    if (!Graph) return;
    Graph->Stop();
    Graph.reset();
}

void TVideoWindow::EndPicture() {
    // Graph is left alone here; Play releases it once ShowModal returns.
    ClearAndPresent();
    Close();
}

void TVideoWindow::HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) {
    TDXWindow::HandleMessage(message, wParam, handled, lParam);
    if (message != WM_VIDEONOTIFY || !Graph) return;
    int32_t code = 0;
    while (Graph->GetEvent(code)) {
        if (code == Platform::EC_COMPLETE || code == Platform::EC_USERABORT) {
            EndPicture();
            return;
        }
    }
}

void TVideoWindow::Update() {
    TDXWindow::Update();
    if (!Graph) return;
    const Platform::VideoFrame* picture = Graph->Update();
    D3DFrame::TD3DFramework* display = D3DFrame::D3DFramework;
    if (!picture || !display) return;
    Platform::SurfacePtr back = display->GetBackBuffer();
    if (!back) return;
    TRect target = VideoRect;
    target.right = std::min(target.right, back->Width());
    target.bottom = std::min(target.bottom, back->Height());
    if (target.right <= target.left || target.bottom <= target.top) return;
    Platform::SurfaceDesc desc;
    if (Platform::Failed(back->Lock(&target, desc, Platform::LOCK_WAIT))) return;
    auto* rows = static_cast<uint8_t*>(desc.surface);
    // Both sizes limit the copy, as the target was cut to the back buffer and the picture may be
    // smaller still. Pitch counts bytes, while the picture's rows are Width pixels of two bytes,
    // without padding.
    const int width = std::min(target.right - target.left, picture->Width);
    const int height = std::min(target.bottom - target.top, picture->Height);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + size_t(y) * desc.pitch, picture->Pixels.data() + size_t(y) * picture->Width,
                    size_t(width) * 2);
    back->Unlock(&target);
    display->Present();
}

void TVideoWindow::Suspend() {
    if (!Playing || !Graph) return;
    // The position has to be read before the graph goes; Playing stays set so that the picture can
    // be resumed.
    SavedPosition = Graph->Position();
    ReleaseGraph();
}

void TVideoWindow::Resume() {
    if (!Playing || Graph) return;
    // While surfaces are lost nothing is rebuilt, and Graph stays null for Restore to find.
    if (D3DFrame::D3DFramework && D3DFrame::D3DFramework->SurfacesLost()) return;
    if (!BuildGraph()) Close();
}

void TVideoWindow::Restore() {
    if (Playing && !Graph && !BuildGraph()) Close();
    ClearAndPresent();
}

}  // namespace DXWin
