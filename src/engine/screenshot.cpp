// The default forced-frame hook: the back buffer as an 800x600 16-bit BMP in "Bmp/" beside the
// executable, numbered from 0 on every run.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/application_display.h"
#include "engine/dx_application.h"
#include "platform/bitmap.h"
#include "platform/paths.h"

namespace DXApp {

void TDXApplication::TakeScreenshot() {
    TApplicationDisplay* display = CurrentDisplay();
    if (!display) return;
    const uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    if (!display->LockBackBuffer(pixels, pitch, width, height)) return;
    struct Unlock {
        TApplicationDisplay* display;
        ~Unlock() { display->UnlockBackBuffer(); }
    } unlock{display};

    const std::string folder = ScreenshotFolder.empty() ? Platform::GetProgramFolder() + "Bmp/" : ScreenshotFolder;
    // The folder is not made for the player; without it (or unwritable) the shot is skipped, so
    // a screenshot can never end the game.
    if (!Platform::FolderExists(folder)) return;
    char name[32];
    std::snprintf(name, sizeof(name), "%.6u.bmp", unsigned(ScreenshotCounter));

    Platform::Bitmap bitmap(Platform::kLogicalWidth, Platform::kLogicalHeight, Platform::BitmapFormat::Bits16);
    // Only what the back buffer has: a smaller one leaves the rest black.
    const int rows = std::min(height, Platform::kLogicalHeight);
    const size_t rowBytes = size_t(std::clamp(width, 0, Platform::kLogicalWidth)) * 2;
    if (pixels && pitch >= int(rowBytes))
        for (int y = 0; y < rows; ++y) std::memcpy(bitmap.ScanLine(y), pixels + size_t(y) * size_t(pitch), rowBytes);
    try {
        bitmap.SaveToFile(folder + name);
    } catch (const Platform::EStreamError&) {
        return;
    }
    ScreenshotCounter += 1;
}

}  // namespace DXApp
