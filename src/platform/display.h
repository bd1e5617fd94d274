// The display in software: drivers, modes and 3D devices described by data (one default driver;
// tests install others), the display object that makes surfaces, and presenting a finished frame
// to the window (or keeping it, headless).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display_results.h"
#include "platform/pixel_format.h"
#include "platform/surface.h"

namespace Platform {

class Device3D;
using Device3DPtr = std::shared_ptr<Device3D>;

struct Guid {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const Guid&) const = default;
};
constexpr Guid MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
    Guid g;
    for (int i = 0; i < 4; ++i) g.bytes[i] = uint8_t(a >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[4 + i] = uint8_t(b >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[6 + i] = uint8_t(c >> (8 * i));
    for (int i = 0; i < 8; ++i) g.bytes[8 + i] = uint8_t(d >> (8 * (7 - i)));
    return g;
}
// The well-known kinds of 3D device.
constexpr Guid GUID_TnLHalDevice = MakeGuid(0x7468764E, 0x0001, 0x0001, 0x544E4C48414C0001ull);
constexpr Guid GUID_HalDevice = MakeGuid(0x7468764E, 0x0001, 0x0002, 0x48414C0000000002ull);
constexpr Guid GUID_RGBDevice = MakeGuid(0x7468764E, 0x0001, 0x0003, 0x5247420000000003ull);
constexpr Guid GUID_RefDevice = MakeGuid(0x7468764E, 0x0001, 0x0004, 0x5245460000000004ull);

// Display capabilities (the fields the framework reads).
constexpr uint32_t CAPS2_CANRENDERWINDOWED = 0x00080000;
struct DisplayCaps {
    uint32_t size = 380;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    SurfaceCaps surfaceCaps;  // SCAPS_ZBUFFER when z-buffers can be made
};

// 3D device capabilities.
constexpr uint32_t DEVCAPS_HWRASTERIZATION = 0x00080000;
constexpr uint32_t RASTERCAPS_ZBUFFERLESSHSR = 0x00008000;
constexpr uint32_t TEXTURECAPS_POW2 = 0x00000002;
constexpr uint32_t TEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr uint32_t BD_8 = 0x00000800;
constexpr uint32_t BD_16 = 0x00000400;
constexpr uint32_t BD_24 = 0x00000200;
constexpr uint32_t BD_32 = 0x00000100;

struct Device3DDesc {
    uint32_t devCaps = 0;
    uint32_t triRasterCaps = 0;
    uint32_t triTextureCaps = 0;
    uint32_t renderBitDepths = 0;
    uint32_t minTextureWidth = 1;
    uint32_t minTextureHeight = 1;
    uint32_t maxTextureWidth = 4096;
    uint32_t maxTextureHeight = 4096;
    Guid deviceGuid;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    PixelFormat format = FormatRGB565;
};

struct Device3DInfo {
    std::string name;
    std::string description;
    Device3DDesc desc;
    std::vector<PixelFormat> zbufferFormats;
    std::vector<PixelFormat> textureFormats;
    // Injected failures and quirks, for tests.
    HResult createResult = DD_OK;        // CreateDevice answers this when it is a failure
    HResult zbufferEnumResult = DD_OK;
    HResult textureEnumResult = DD_OK;
    float pixelCenter = 0.5f;            // where the rasteriser samples inside a pixel
};

struct DriverInfo {
    bool primary = true;  // enumerated without a GUID
    Guid guid;
    std::string driverName;
    std::string description;
    DisplayCaps hardwareCaps;
    DisplayCaps emulationCaps;
    std::vector<DisplayMode> modes;  // in the order the driver lists them
    DisplayMode desktopMode;         // what GetDisplayMode answers before any mode is set
    std::vector<Device3DInfo> devices;
    // Injected failures, for tests.
    HResult createResult = DD_OK;
    HResult identifierResult = DD_OK;
    HResult capsResult = DD_OK;
    HResult modeEnumResult = DD_OK;
    HResult direct3DResult = DD_OK;
    HResult deviceEnumResult = DD_OK;
    HResult cooperativeLevelResult = DD_OK;  // answered by TestCooperativeLevel
};

// The default: one primary driver that renders windowed, modes 640x480, 800x600 and 1024x768 at
// 16 bits (565), and one software 3D device with A8R8G8B8, A4R4G4B4 and R5G6B5 textures.
std::vector<DriverInfo> DefaultDisplayDrivers();
void SetDisplayDrivers(std::vector<DriverInfo> drivers);
void ResetDisplayDrivers();
// The headless back end can run the display as RGB555 to exercise the 555 paths.
std::vector<DriverInfo> DisplayDriversWithFormat(const PixelFormat& format);

// Cooperative levels.
constexpr uint32_t SCL_NORMAL = 0x00000008;
constexpr uint32_t SCL_FULLSCREEN = 0x00000001;
constexpr uint32_t SCL_EXCLUSIVE = 0x00000010;
constexpr uint32_t SCL_FPUSETUP = 0x00000200;

// Enumeration flags: attached and detached secondary devices and non-display devices.
constexpr uint32_t ENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr uint32_t ENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr uint32_t ENUM_NONDISPLAYDEVICES = 0x4;

class Direct3D;
using Direct3DPtr = std::shared_ptr<Direct3D>;

// One opened driver: modes, the desktop, surface creation.
class DirectDraw {
public:
    explicit DirectDraw(const DriverInfo& driver) : driver_(driver) {}
    ~DirectDraw();

    HResult GetDeviceIdentifier(std::string& driverName, std::string& description) const;
    HResult GetCaps(DisplayCaps* hardware, DisplayCaps* emulation) const;
    // Calls back with each mode of the driver (no refresh-rate distinction); false stops.
    HResult EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) const;
    HResult GetDirect3D(Direct3DPtr& out);

    HResult SetCooperativeLevel(void* window, uint32_t flags);
    HResult SetDisplayMode(int width, int height, int bitsPerPixel);
    HResult RestoreDisplayMode();
    HResult GetDisplayMode(SurfaceDesc& out) const;
    HResult TestCooperativeLevel() const;
    // Tests: what TestCooperativeLevel answers from now on (another program took the display).
    void SetCooperativeLevelResult(HResult result) { driver_.cooperativeLevelResult = result; }

    HResult CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);
    HResult CreateClipper(ClipperPtr& out);
    HResult RestoreAllSurfaces();

    uint32_t CooperativeLevel() const { return cooperativeLevel_; }
    const DriverInfo& Driver() const { return driver_; }

private:
    DriverInfo driver_;
    uint32_t cooperativeLevel_ = 0;
    bool modeSet_ = false;
    DisplayMode mode_;
};
using DirectDrawPtr = std::shared_ptr<DirectDraw>;

class Direct3D {
public:
    explicit Direct3D(const DriverInfo& driver) : driver_(driver) {}
    HResult EnumDevices(const std::function<bool(const std::string& description, const std::string& name,
                                                 const Device3DDesc& desc)>& callback) const;
    HResult EnumZBufferFormats(const Guid& device, const std::function<bool(const PixelFormat&)>& callback) const;
    HResult CreateDevice(const Guid& device, SurfacePtr target, Device3DPtr& out);

private:
    DriverInfo driver_;
};

// The two entry points of the display library.
HResult DirectDrawEnumerate(
    const std::function<bool(const Guid* guid, const std::string& description, const std::string& name)>& callback,
    uint32_t flags);
HResult DirectDrawCreate(const Guid* guid, DirectDrawPtr& out);

// Tests: the next count surface creations fail with result (video memory running out).
void FailNextSurfaceCreations(int count, HResult result);

// Video memory: every surface and texture the display object makes counts against a budget, and
// a creation past it fails with DDERR_OUTOFVIDEOMEMORY, as it would on a card whose memory is
// used up. (All of them count, the software device's system-memory textures too: here every
// surface lives in the program's memory.) The budget is section "Display", key "VideoMemory"
// (MiB) of "thornvale.ini" beside the program; absent, or not above 0: 256 MiB.
constexpr int64_t kDefaultVideoMemoryBudget = int64_t(256) << 20;
class IniFile;
int64_t ReadVideoMemoryBudget(const IniFile& settings);
// The budget in bytes, read from the settings file once; SetVideoMemoryBudget puts another in
// place (0: read the file again).
int64_t VideoMemoryBudget();
void SetVideoMemoryBudget(int64_t bytes);
// Bytes held by the surfaces the display object has made and that still live.
int64_t VideoMemoryInUse();

// Every surface made by the display, for restoring and for tests that lose them all.
void MarkAllSurfacesLost();
// Creation may happen on the loading worker; everything that makes or lists surfaces takes this.
std::recursive_mutex& DisplayLock();

// Where finished frames go: the window's present (SDL2), or kept in memory (headless).
using FramePresenter = std::function<void(const uint16_t* pixels, int pitchBytes, int width, int height, bool rgb565)>;
void SetFramePresenter(FramePresenter presenter);
// Called by a primary surface when a frame reaches it: the source's area goes to screenArea of the
// desktop. A window shows the whole frame wherever it stands, so nothing is clipped here.
void PresentFrame(const Surface& source, const TRect& sourceArea, const TRect& screenArea);
// Frames presented since the start, and where the last one went on the screen.
uint64_t PresentedFrameCount();
TRect LastPresentedRect();

}  // namespace Platform
