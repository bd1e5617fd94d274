// The display framework under the application object, once start-up has made it.
#include "engine/application_display.h"
#include "engine/d3d_framework.h"

namespace DXApp {

namespace {

// Forwards each request to the display framework and holds no state of its own. The framework
// pointer is read anew on each call, so a framework made later is picked up without any set-up
// here.
class TD3DApplicationDisplay : public TApplicationDisplay {
public:
    // Needs a non-null D3DFramework; CurrentDisplay hands this object out only when there is one.
    static D3DFrame::TD3DFramework& F() { return *D3DFrame::D3DFramework; }

    int TestCooperativeLevel() override { return F().TestCooperativeLevel(); }
    bool IsWindowed() const override { return F().IsWindowed(); }
    void ReleaseAll() override { F().ReleaseAll(); }
    void SelectFullScreen(int mode) override { F().SelectFullScreen(mode); }
    void SelectWindowed(const Platform::Rect& client) override { F().SelectWindowed(client); }
    // Passes the current device along, so only the mode changes.
    void CreateDeviceFullScreen(int mode) override { F().RecreateFullScreen(F().Device, mode); }
    void CreateDeviceWindowed(const Platform::Rect& client) override {
        F().RecreateWindowed(F().Device, client);
    }
    int CurrentMode() const override { return F().CurrentMode(); }
    void GetModeSize(int mode, int& width, int& height) const override {
        // The logical size is set first as the fallback: each early return below leaves it in
        // place when the driver or the mode index is out of range.
        width = Platform::kLogicalWidth;
        height = Platform::kLogicalHeight;
        const auto& drivers = F().GetDrivers();
        if (F().Driver < 0 || F().Driver >= int(drivers.size())) return;
        const D3DFrame::TDDDriverInfo& driver = drivers[size_t(F().Driver)];
        // With a 3D device the mode index counts in the device's own list, as it does when the
        // framework sets the mode; the driver's list may hold modes the device cannot render.
        const std::vector<D3DFrame::SurfaceDesc>* modes = &driver.Modes;
        int defaultMode = driver.DefaultMode;
        if ((F().Flags & D3DFrame::D3DF_CREATE3D) && F().Device >= 0 && F().Device < int(driver.Devices.size())) {
            modes = &driver.Devices[size_t(F().Device)].Modes;
            defaultMode = driver.Devices[size_t(F().Device)].DefaultMode;
        }
        // A negative mode picks the default of the list chosen above. That default is
        // range-checked too, as it may itself be negative or past the end.
        if (mode < 0) mode = defaultMode;
        if (mode < 0 || mode >= int(modes->size())) return;
        width = int((*modes)[size_t(mode)].width);
        height = int((*modes)[size_t(mode)].height);
    }
    bool SurfacesLost() override { return F().SurfacesLost(); }
    bool RestoreSurfaces() override { return F().RestoreSurfaces(); }
    void SetWindowPosition(int x, int y) override { F().SetWindowPosition(x, y); }
    bool LockBackBuffer(const uint8_t*& pixels, int& pitchBytes, int& width, int& height) override {
        // Refuses when the buffer is already locked; otherwise this caller's unlock would end a
        // lock that another holder still uses.
        if (F().BackBufferLocked || !F().LockBackBuffer()) return false;
        const D3DFrame::SurfaceDesc& desc = F().LockDescription();
        pixels = static_cast<const uint8_t*>(desc.surface);
        pitchBytes = desc.pitch;
        width = int(desc.width);
        height = int(desc.height);
        // The lock succeeded but gave no pixels. It is released here because a caller told false
        // has nothing to unlock.
        if (!pixels) {
            F().UnlockBackBuffer();
            return false;
        }
        return true;
    }
    void UnlockBackBuffer() override { F().UnlockBackBuffer(); }
};

// A single shared object, so the pointer from CurrentDisplay must not be deleted.
TD3DApplicationDisplay frameworkDisplay;

}  // namespace

TApplicationDisplay* CurrentDisplay() {
    // The replacement display wins even when a framework exists.
    if (ApplicationDisplay) return ApplicationDisplay;
    return D3DFrame::D3DFramework ? &frameworkDisplay : nullptr;
}

}  // namespace DXApp
