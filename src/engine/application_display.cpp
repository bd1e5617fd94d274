/*
 * Stands in for a real display by recording requests in plain fields. Drawing goes into the memory
 * frame, which Present hands to the platform window; selecting a mode changes the record but never
 * the frame's size.
 */
#include "engine/application_display.h"

#include <iterator>

namespace DXApp {

TApplicationDisplay* ApplicationDisplay = nullptr;

namespace {

struct ModeSize {
    int width, height;
};
constexpr ModeSize kModes[] = {{640, 480}, {800, 600}, {1024, 768}};

}  // namespace

// Relies on width and height being declared before frame, so that they are set when it is sized.
TMemoryDisplay::TMemoryDisplay() : frame(size_t(width) * size_t(height), 0) {}

void TMemoryDisplay::ReleaseAll() {
    selected = false;
}

void TMemoryDisplay::GetModeSize(int index, int& w, int& h) const {
    if (index < 0 || index >= int(std::size(kModes))) index = kDefaultMode;
    w = kModes[index].width;
    h = kModes[index].height;
}

void TMemoryDisplay::SelectFullScreen(int index) {
    windowed = false;
    selected = true;
    // Any index outside the table, -1 included, is stored as 1.
    mode = index < 0 || index >= int(std::size(kModes)) ? kDefaultMode : index;
}

void TMemoryDisplay::SelectWindowed(const Platform::Rect& rect) {
    windowed = true;
    selected = true;
    client = rect;
}

void TMemoryDisplay::CreateDeviceFullScreen(int index) { SelectFullScreen(index); }

// Only the rectangle changes; windowed and selected keep their state.
void TMemoryDisplay::CreateDeviceWindowed(const Platform::Rect& rect) { client = rect; }

bool TMemoryDisplay::RestoreSurfaces() {
    if (restoreFails) return false;
    lost = false;
    return true;
}

void TMemoryDisplay::SetWindowPosition(int x, int y) {
    windowX = x;
    windowY = y;
}

bool TMemoryDisplay::LockBackBuffer(const uint8_t*& pixels, int& pitchBytes, int& w, int& h) {
    // A second lock is refused until UnlockBackBuffer clears the flag.
    if (lockFails || locked) return false;
    locked = true;
    pixels = reinterpret_cast<const uint8_t*>(frame.data());
    pitchBytes = width * 2;
    w = width;
    h = height;
    return true;
}

void TMemoryDisplay::Present() {
    Platform::CurrentBackend().GetWindow().Present(frame.data(), width * 2, width, height, true);
}

}  // namespace DXApp
