/*
 * Sets up a headless display with sample game data for tests, and turns what was drawn into PNG
 * files. The constructor loads the data and the destructor releases it in reverse. Render draws
 * the windows into the back buffer, which PixelAt and Shot then read, so a shot shows the last
 * drawn frame and draws nothing itself.
 */
#include "support/frontend_fixture.h"

#include <algorithm>
#include <filesystem>

#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/graphics_state.h"
#include "engine/window_system.h"
#include "foundation/archive.h"
#include "platform/sound_device.h"
#include "../../../tools/mkdata/draw/image_file.cpp"

namespace FrontendTest {

Fixture::Fixture() {
    Platform::SetSoundBackend(Platform::SoundBackend::Headless);
    display = std::make_unique<TestSupport::HeadlessDisplay>(Platform::DefaultDisplayDrivers(), true);
    Data::DataPath = TestSupport::SampleDataFolder();
    Data2::OpenArchives();
    Data2::CreateMainData();
    Data2::CreateGlobalData();
    // The cursor sprite comes from MainData, so this has to follow CreateMainData.
    h.system->SetDefaultCursor(Data2::MainData->CursorSprites[Data2::msDefaultCursor]);
}

Fixture::~Fixture() {
    // Each window takes itself off the list as it goes.
    while (h.system->Windows.Count() > 0) delete h.system->Windows[0];
    // The windows are gone by now, so none outlives the data released here.
    Data2::FreeGlobalData();
    Data2::FreeMainData();
    Data2::CloseArchives();
    display.reset();
}

void Fixture::Render() {
    D3DFrame::TD3DFramework& f = display->Framework();
    f.GetDevice()->BeginScene();
    f.ClearBackBuffer();
    h.system->Draw(f.GetBackBuffer().get());
    f.GetDevice()->EndScene();
    f.Present();
}

// The back buffer is read as 16 bits per pixel; x and y must lie inside it.
uint32_t Fixture::PixelAt(int x, int y) {
    Platform::Surface& back = *display->Framework().GetBackBuffer();
    const uint16_t p = *reinterpret_cast<const uint16_t*>(back.PixelAt(x, y));
    return Gfx::DisplayColorToRGB(p);
}

// The top byte is forced to 0xFF, so 0x00123456 is stored as 0xFF123456.
void SaveShot(int width, int height, const std::function<uint32_t(int x, int y)>& rgbAt, const std::string& name) {
    MkData::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at(x, y) = 0xFF000000u | rgbAt(x, y);
    // A name may hold a folder of its own, for the pictures of one test.
    const std::filesystem::path file = std::filesystem::path(THORNVALE_BINARY_DIR) / "frontend-shots" / (name + ".png");
    // Creates missing folders, as for "campaign/stalled", and accepts existing ones.
    std::filesystem::create_directories(file.parent_path());
    MkData::SaveImage(image, file.string());
}

void Fixture::Shot(const std::string& name) {
    Platform::Surface& back = *display->Framework().GetBackBuffer();
    SaveShot(back.Width(), back.Height(), [this](int x, int y) { return PixelAt(x, y); }, name);
}

}  // namespace FrontendTest
