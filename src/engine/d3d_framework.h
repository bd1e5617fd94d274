// The display device of the game: enumerates the display drivers with their modes and 3D devices,
// selects one driver, device and mode full screen or in a window, and owns the primary surface,
// the back buffer and the 3D device drawn into it. One global instance (D3DFramework).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/directx_errors.h"
#include "platform/d3d_device.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/pixel_format.h"
#include "platform/surface.h"

namespace D3DFrame {

using Platform::DeviceContext;
using Platform::PixelFormat;
using Platform::SurfaceDesc;
using Platform::SurfacePtr;
using Platform::TRect;

// Construction flags.
constexpr uint32_t D3DF_CREATE3D = 0x01;          // enumerate and create a 3D device
constexpr uint32_t D3DF_NEEDDEFAULTMODE = 0x02;   // a driver or device without the default mode is skipped
constexpr uint32_t D3DF_MATCHDEFAULTBPP = 0x04;   // the default mode must also have the default depth
constexpr uint32_t D3DF_SOFTWAREFALLBACK = 0x08;  // fall back to the software device when the hardware fails
constexpr uint32_t D3DF_NEVERFLIP = 0x10;         // primary plus separate back buffer, also full screen

struct TD3DDeviceInfo {
    std::string Name;         // at most 79 characters
    std::string Description;  // at most 79 characters
    Platform::Guid GUID;
    Platform::Device3DDesc Desc;
    bool Hardware = false;
    int32_t DefaultMode = 0;
    std::vector<SurfaceDesc> Modes;
    std::vector<PixelFormat> ZBufferFormats;
    std::vector<PixelFormat> TextureFormats;  // filled when the device is first created
};

struct TDDDriverInfo {
    std::string DriverName;
    std::string Description;
    bool Primary = false;
    Platform::Guid GUID;
    Platform::DisplayCaps HardwareCaps;
    Platform::DisplayCaps EmulationCaps;
    bool CanRenderWindowed = false;
    int32_t DefaultHardwareDevice = -1;
    int32_t DefaultSoftwareDevice = -1;
    int32_t DefaultMode = 0;
    std::vector<SurfaceDesc> Modes;
    std::vector<TD3DDeviceInfo> Devices;
};

// Answers whether a display mode is wanted; may be null (every mode of more than 8 bits).
using TModeFilter = bool (*)(const SurfaceDesc& mode);

class TD3DFramework {
public:
    TD3DFramework(void* window, const std::string& title, uint32_t flags, int defaultWidth, int defaultHeight,
                  int defaultBitsPerPixel, TModeFilter modeFilter);
    ~TD3DFramework();
    TD3DFramework(const TD3DFramework&) = delete;
    TD3DFramework& operator=(const TD3DFramework&) = delete;

    // Driver, mode and device indices outside their lists (-1) mean the default. The mode index
    // is used full screen, the client rectangle windowed.
    void SelectDisplay(bool windowed, int driver, int mode, const TRect& clientRect, int device);
    void CreateDevice(bool windowed, int device, int mode, const TRect& clientRect);
    // The application object's shorthands.
    void SelectFullScreen(int mode) { SelectDisplay(false, -1, mode, TRect{}, -1); }
    void SelectWindowed(const TRect& clientRect) { SelectDisplay(true, -1, -1, clientRect, -1); }
    void RecreateFullScreen(int device, int mode) { CreateDevice(false, device, mode, TRect{}); }
    void RecreateWindowed(int device, const TRect& clientRect) { CreateDevice(true, device, -1, clientRect); }
    void Recreate() { CreateDevice(Windowed, Device, Mode, PresentationRect); }
    void ReleaseAll();

    // 0 ok, 1 the display mode changed under us, 2 any other failure.
    int TestCooperativeLevel() const;

    void Present();
    void ClearBackBuffer();
    // Locks the whole back buffer once; a second call while locked does nothing.
    bool LockBackBuffer();
    Platform::HResult UnlockBackBuffer();
    const SurfaceDesc& LockDescription() const { return LockDesc; }
    bool GetBackBufferDC();
    Platform::HResult ReleaseBackBufferDC();
    DeviceContext* BackBufferDC() const { return BackBufferDCHandle; }

    bool SurfacesLost() const;
    bool RestoreSurfaces();

    void SetViewport(int x, int y, int width, int height);
    SurfacePtr CreateSurface(const SurfaceDesc& desc);
    SurfacePtr CreateOffscreenSurface(int width, int height, uint32_t extraCaps = 0);
    // format null: a texture format with alpha at the display's depth (else 16 bits). The size
    // follows the device's rules; the caller reads the final size from the surface.
    SurfacePtr CreateTexture(int width, int height, int stage, const PixelFormat* format);
    // Stages above 7 are ignored; the device hears of a texture only when it changes.
    void SetTexture(const SurfacePtr& texture, int stage);
    void SetAmbientLight(float red, float green, float blue);
    void SetWindowPosition(int x, int y);
    // Index of the mode in the device's list, or -1.
    int FindModeInDevice(int driver, int device, int width, int height, int bitsPerPixel) const;

    bool IsWindowed() const { return Windowed; }
    int CurrentMode() const { return Mode; }
    int ModeWidth() const { return int(ModeDesc.width); }
    int ModeHeight() const { return int(ModeDesc.height); }
    const SurfaceDesc& ModeDescription() const { return ModeDesc; }
    SurfacePtr GetBackBuffer() const { return BackBuffer; }
    SurfacePtr GetPrimarySurface() const { return PrimarySurface; }
    Platform::Device3DPtr GetDevice() const { return Device3D; }
    Platform::DirectDrawPtr GetDirectDraw() const { return DirectDraw; }
    const std::vector<TDDDriverInfo>& GetDrivers() const { return Drivers; }
    // The texture formats of the current driver's current device (empty without one).
    std::vector<PixelFormat> CurrentTextureFormats() const;
    const TRect& GetPresentationRect() const { return PresentationRect; }
    const std::string& GetTitle() const { return Title; }

    // Fields, in the order the framework keeps them.
    bool Initialised = false;
    uint32_t Flags = 0;
    std::vector<TDDDriverInfo> Drivers;
    int32_t DefaultFullScreenDriver = 0;
    int32_t DefaultWindowedDriver = -1;
    void* Window = nullptr;
    std::string Title;
    bool Windowed = false;
    int32_t Driver = 0, Device = 0, Mode = 0;
    Platform::DirectDrawPtr DirectDraw;
    SurfacePtr PrimarySurface, BackBuffer;
    Platform::Direct3DPtr Direct3D;
    Platform::Device3DPtr Device3D;
    TRect PresentationRect;
    SurfaceDesc ModeDesc;
    bool BackBufferLocked = false;
    SurfaceDesc LockDesc;
    bool BackBufferDCHeld = false;
    DeviceContext* BackBufferDCHandle = nullptr;
    std::array<SurfacePtr, 8> TextureCache;

private:
    void Initialize(int defaultWidth, int defaultHeight, int defaultBitsPerPixel, TModeFilter modeFilter);
    void EnumerateDriver(const Platform::Guid* guid, int defaultWidth, int defaultHeight, int defaultBpp,
                         TModeFilter filter);
    void Release();
    void ReleaseDevice();
    void ReleaseSurfaces();
    void CreateDeviceUnguarded(bool windowed, int device, int mode, const TRect& clientRect);
    bool CurrentDeviceIsHardware() const;
    const TD3DDeviceInfo* CurrentDeviceInfo() const;
    void ShowFallbackMessage(const std::string& text) const;
};

// The global display framework; null until start-up makes it.
extern TD3DFramework* D3DFramework;

// Colour-fills the whole surface with 0.
void ClearSurface(Platform::Surface* surface);
void InitSurfaceDesc(SurfaceDesc& desc, uint32_t flags, uint32_t caps);
bool IsRGB565Format(const PixelFormat& format);
int CountBits(uint32_t mask);

// The default-mode search: the first mode of the default size (and depth with flag 0x04);
// none: "Default mode not found." with flag 0x02, else 0.
int FindDefaultMode(const std::vector<SurfaceDesc>& modes, uint32_t flags, int width, int height, int bitsPerPixel);

}  // namespace D3DFrame
