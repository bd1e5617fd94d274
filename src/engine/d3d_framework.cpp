/*
 * Enumerates the DirectDraw drivers with their display modes and 3D devices, then creates and
 * presents the surfaces and the device used for drawing. The constructor fills the Drivers table;
 * SelectDisplay then opens one driver and passes on to CreateDevice, which builds the primary
 * surface, the back buffer and, with D3DF_CREATE3D, the device. Driver, Device and Mode are
 * indexes into that table and its mode lists, so they mean nothing once Release has cleared it.
 * Drawing goes to the back buffer, directly or through a lock or a device context, and Present
 * brings it to the screen. Teardown runs from the device through the surfaces to DirectDraw, and
 * each new setup starts with it.
 */
#include "engine/d3d_framework.h"

#include <algorithm>

#include "platform/window.h"

namespace D3DFrame {

using namespace Platform;
using DXWin::ECreate3DDeviceError;
using DXWin::EDirect3DError;
using DXWin::EDirectDrawError;
using DXWin::EDirectXError;

TD3DFramework* D3DFramework = nullptr;

namespace {

// The size counts a terminating zero, as in a fixed buffer, so 80 keeps at most 79 characters. It
// must be at least 1, or size - 1 would wrap.
std::string Bounded(const std::string& s, size_t size) { return s.substr(0, std::min(s.size(), size - 1)); }

// A depth not listed gives 0, which fails the mask test in EnumerateDriver and so keeps that mode
// out of the device's list.
uint32_t RenderDepthBit(uint32_t bpp) {
    switch (bpp) {
        case 32: return BD_32;
        case 24: return BD_24;
        case 16: return BD_16;
        case 8: return BD_8;
        default: return 0;
    }
}

// Rounds up and leaves exact powers alone: 300 gives 512, 256 stays 256, and 0 gives 1. The bound
// at 0x80000000 stops the shift before p could become 0 and loop for ever.
uint32_t NextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// These texts are appended to an error message that is already complete, hence the leading blank
// line.
const char* const NoSoftware3D =
    "\n\nCould not create 3D device. The 3D hardware may not support rendering in the current display mode. "
    "Change display mode of your desktop or select software rasterizer.";
const char* const Switching3D =
    "\n\nCould not create 3D device. The 3D hardware may not support rendering in the current display mode. "
    "Switching to software rasterizer.";
const char* const NoVideoMemory = "\n\nNot enough video memory for hardware device.";
const char* const SwitchingVideoMemory = "\n\nNot enough video memory for hardware device. Switching to software rasterizer.";

}  // namespace

int CountBits(uint32_t mask) {
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 1011 becomes 1010,
    // then 1000, then 0, giving 3.
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// The masks give red the top 5 bits, green the middle 6 and blue the low 5; a 16-bit format with
// 5-5-5 masks is refused.
bool IsRGB565Format(const PixelFormat& f) {
    return f.rgbBitCount == 16 && f.rMask == 0xF800 && f.gMask == 0x07E0 && f.bMask == 0x001F;
}

void InitSurfaceDesc(SurfaceDesc& desc, uint32_t flags, uint32_t caps) {
    desc = SurfaceDesc{};
    // DirectDraw checks the size fields of its structures, so both are written again after the
    // reset above has wiped them.
    desc.size = 124;
    desc.flags = flags;
    desc.caps.caps = caps;
    desc.pixelFormat = PixelFormat{};
    desc.pixelFormat.size = 32;
}

// A null destination rectangle means the whole surface. The result of the Blt is dropped, so a
// lost surface simply stays as it is.
void ClearSurface(Surface* surface) {
    if (!surface) return;
    BltFx fx;
    fx.fillColor = 0;
    surface->Blt(nullptr, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);
}

// The first match wins. In the lists sorted by EnumerateDriver that is the lowest colour depth at
// this size, unless D3DF_MATCHDEFAULTBPP also asks for the depth. Without a match the answer is 0,
// the first mode in the list, so callers must pass a list that isn't empty; with
// D3DF_NEEDDEFAULTMODE it throws, and the driver or device being enumerated is left out.
int FindDefaultMode(const std::vector<SurfaceDesc>& modes, uint32_t flags, int width, int height, int bpp) {
    for (size_t i = 0; i < modes.size(); ++i) {
        const SurfaceDesc& m = modes[i];
        if (int(m.width) == width && int(m.height) == height &&
            (!(flags & D3DF_MATCHDEFAULTBPP) || int(m.pixelFormat.rgbBitCount) == bpp))
            return int(i);
    }
    if (flags & D3DF_NEEDDEFAULTMODE) throw Platform::Exception("Default mode not found.");
    return 0;
}

TD3DFramework::TD3DFramework(void* window, const std::string& title, uint32_t flags, int defaultWidth,
                             int defaultHeight, int defaultBitsPerPixel, TModeFilter modeFilter) {
    Flags = flags;
    Window = window;
    Title = Bounded(title, 256);
    try {
        Initialize(defaultWidth, defaultHeight, defaultBitsPerPixel, modeFilter);
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the cleanup has to
        // be done here.
        Release();
        throw;
    }
}

TD3DFramework::~TD3DFramework() { Release(); }

void TD3DFramework::Initialize(int defaultWidth, int defaultHeight, int defaultBpp, TModeFilter modeFilter) {
    // The GUIDs are copied during the callback and the drivers opened afterwards, so no callback
    // pointer is kept. A null GUID stands for the primary display driver, and the bool preserves
    // that.
    std::vector<std::pair<bool, Guid>> found;
    DirectDrawEnumerate(
        [&](const Guid* guid, const std::string&, const std::string&) {
            found.push_back({guid != nullptr, guid ? *guid : Guid{}});
            return true;
        },
        ENUM_ATTACHEDSECONDARYDEVICES | ENUM_DETACHEDSECONDARYDEVICES | ENUM_NONDISPLAYDEVICES);
    for (const auto& [hasGuid, guid] : found) {
        try {
            EnumerateDriver(hasGuid ? &guid : nullptr, defaultWidth, defaultHeight, defaultBpp, modeFilter);
        } catch (const std::exception&) {
            // A driver that fails any step is left out; the others may still serve.
        }
    }
    if (Drivers.empty()) throw EDirectDrawError::CreatePlain("No drivers or 3D devices were enumerated.");
    DefaultFullScreenDriver = 0;
    // Stays -1 if no driver can render in a window. SelectDisplay then falls back to the
    // full-screen default, and CreateDeviceUnguarded reports the missing support.
    DefaultWindowedDriver = -1;
    for (size_t i = 0; i < Drivers.size(); ++i) {
        if (Drivers[i].CanRenderWindowed) {
            DefaultWindowedDriver = int(i);
            break;
        }
    }
    Initialised = true;
}

// Builds the entry in a local and appends it to Drivers as the last step, so a throw at any
// earlier point leaves no half-filled driver behind.
void TD3DFramework::EnumerateDriver(const Guid* guid, int defaultWidth, int defaultHeight, int defaultBpp,
                                    TModeFilter filter) {
    DirectDrawPtr dd;
    HResult hr = DirectDrawCreate(guid, dd);
    if (Failed(hr)) throw EDirectDrawError("Can't create DirectDraw during enumeration (%s).", hr);
    TDDDriverInfo drv;
    std::string name, description;
    hr = dd->GetDeviceIdentifier(name, description);
    if (Failed(hr)) throw EDirectDrawError("Can't get a device identifier during enumeration (%s).", hr);
    drv.DriverName = Bounded(name, 80);
    drv.Description = Bounded(description, 80);
    drv.Primary = guid == nullptr;
    if (guid) drv.GUID = *guid;
    hr = dd->GetCaps(&drv.HardwareCaps, &drv.EmulationCaps);
    if (Failed(hr)) throw EDirectDrawError("Can't obtain DirectDraw capabilities during enumeration (%s).", hr);
    drv.CanRenderWindowed = (drv.HardwareCaps.caps2 & CAPS2_CANRENDERWINDOWED) != 0;

    hr = dd->EnumDisplayModes([&](const SurfaceDesc& m) {
        // Palettised modes of 8 bits or fewer are dropped. A null filter accepts every other mode.
        if (m.pixelFormat.rgbBitCount > 8 && (!filter || filter(m))) drv.Modes.push_back(m);
        return true;
    });
    if (Failed(hr) || drv.Modes.empty()) throw EDirectDrawError("Mode enumeration error or no modes (%s).", hr);
    // Orders by depth, then width, then height. Mode indexes refer to this order, and the device
    // lists below copy from it in sequence, so they are sorted too.
    std::stable_sort(drv.Modes.begin(), drv.Modes.end(), [](const SurfaceDesc& a, const SurfaceDesc& b) {
        if (a.pixelFormat.rgbBitCount != b.pixelFormat.rgbBitCount) return a.pixelFormat.rgbBitCount < b.pixelFormat.rgbBitCount;
        if (a.width != b.width) return a.width < b.width;
        return a.height < b.height;
    });
    drv.DefaultMode = FindDefaultMode(drv.Modes, Flags, defaultWidth, defaultHeight, defaultBpp);

    if (Flags & D3DF_CREATE3D) {
        Direct3DPtr d3d;
        if (Failed(dd->GetDirect3D(d3d))) throw EDirect3DError::CreatePlain("Can't create Direct3D during enumeration.");
        hr = d3d->EnumDevices([&](const std::string& devDescription, const std::string& devName, const Device3DDesc& desc) {
            // The exceptions thrown in this block serve as a way to skip one device; they are
            // caught inside the callback, so the enumeration carries on.
            try {
                // A device qualifies if the driver offers z-buffer surfaces or if the device
                // removes hidden surfaces without one.
                if (!(drv.HardwareCaps.surfaceCaps.caps & SCAPS_ZBUFFER) &&
                    !(desc.triRasterCaps & RASTERCAPS_ZBUFFERLESSHSR))
                    throw Platform::Exception("Device doesn't support z-buffers.");
                TD3DDeviceInfo dev;
                dev.Name = Bounded(devName, 80);
                dev.Description = Bounded(devDescription, 80);
                dev.Desc = desc;
                dev.GUID = desc.deviceGuid;
                dev.Hardware = (desc.devCaps & DEVCAPS_HWRASTERIZATION) != 0;
                // A device gets just the driver modes whose depth it can render to, so the same
                // index can mean different modes in the driver's list and the device's list.
                for (const SurfaceDesc& m : drv.Modes)
                    if (desc.renderBitDepths & RenderDepthBit(m.pixelFormat.rgbBitCount)) dev.Modes.push_back(m);
                if (dev.Modes.empty()) throw Platform::Exception("No modes available for device.");
                if (!(desc.triRasterCaps & RASTERCAPS_ZBUFFERLESSHSR)) {
                    HResult zr = d3d->EnumZBufferFormats(dev.GUID, [&](const PixelFormat& f) {
                        if (f.flags & PF_ZBUFFER) dev.ZBufferFormats.push_back(f);
                        return true;
                    });
                    if (Failed(zr) || dev.ZBufferFormats.empty())
                        throw EDirect3DError("Z-buffer enumeration error or no z-buffers (%s).", zr);
                }
                dev.DefaultMode = FindDefaultMode(dev.Modes, Flags, defaultWidth, defaultHeight, defaultBpp);
                drv.Devices.push_back(std::move(dev));
            } catch (const std::exception&) {
                // This device is skipped; the driver's other devices may serve.
            }
            return true;
        });
        if (Failed(hr) || drv.Devices.empty()) throw EDirect3DError("Device enumeration error or no devices (%s).", hr);
        // Sorts the devices into four classes; within a class the last one enumerated wins.
        // Transform-and-lighting hardware is preferred to plain hardware, and an ordinary software
        // device to the reference device. With software at 0, plain hardware at 1 and
        // transform-and-lighting at 2, the defaults become 2 for hardware and 0 for software. A
        // class with no device leaves -1.
        int tnl = -1, hal = -1, ref = -1, sw = -1;
        for (size_t i = 0; i < drv.Devices.size(); ++i) {
            const TD3DDeviceInfo& d = drv.Devices[i];
            if (d.Hardware) {
                (d.GUID == GUID_TnLHalDevice ? tnl : hal) = int(i);
            } else {
                (d.GUID == GUID_RefDevice ? ref : sw) = int(i);
            }
        }
        drv.DefaultHardwareDevice = tnl >= 0 ? tnl : hal;
        drv.DefaultSoftwareDevice = sw >= 0 ? sw : ref;
    }
    Drivers.push_back(std::move(drv));
}

// Flags is cleared after ReleaseAll because ReleaseDevice still tests D3DF_CREATE3D.
void TD3DFramework::Release() {
    ReleaseAll();
    Drivers.clear();
    Flags = 0;
    Initialised = false;
}

void TD3DFramework::ReleaseDevice() {
    // Unbinds stage 0 while the device still exists, so that it no longer refers to the texture.
    if ((Flags & D3DF_CREATE3D) && Device3D) SetTexture(nullptr, 0);
    // A new device starts with nothing bound, so the cache must not remember the old stages.
    for (SurfacePtr& t : TextureCache) t.reset();
    Device3D.reset();
}

// An open lock or device context is ended before the back buffer goes. The flags are reset
// whatever the calls return, since the surface they describe is about to disappear.
void TD3DFramework::ReleaseSurfaces() {
    if (BackBufferLocked && BackBuffer) BackBuffer->Unlock();
    BackBufferLocked = false;
    if (BackBufferDCHeld && BackBuffer) BackBuffer->ReleaseDC(BackBufferDCHandle);
    BackBufferDCHeld = false;
    BackBufferDCHandle = nullptr;
    BackBuffer.reset();
    PrimarySurface.reset();
}

// Releases dependants before what they were made from: device, surfaces, Direct3D, then
// DirectDraw. Windowed must still describe the old display here, because it decides whether the
// desktop mode has to be restored.
void TD3DFramework::ReleaseAll() {
    ReleaseDevice();
    ReleaseSurfaces();
    Direct3D.reset();
    if (DirectDraw) {
        if (!Windowed) {
            DirectDraw->RestoreDisplayMode();
            DirectDraw->SetCooperativeLevel(Window, SCL_NORMAL | SCL_FPUSETUP);
        }
        DirectDraw.reset();
    }
}

// Returns 0 when drawing can go on, 1 when the display mode has changed, and 2 for any other
// failure or when there is no DirectDraw object.
int TD3DFramework::TestCooperativeLevel() const {
    if (!DirectDraw) return 2;
    HResult hr = DirectDraw->TestCooperativeLevel();
    if (hr == DD_OK) return 0;
    if (hr == DDERR_WRONGMODE) return 1;
    return 2;
}

void TD3DFramework::SelectDisplay(bool windowed, int driver, int mode, const TRect& clientRect, int device) {
    // Must come before Windowed is overwritten, as ReleaseAll reads the old value to decide
    // whether to leave full-screen mode.
    ReleaseAll();
    Windowed = windowed;
    if (driver < 0 || driver >= int(Drivers.size()))
        driver = (windowed && DefaultWindowedDriver >= 0) ? DefaultWindowedDriver : DefaultFullScreenDriver;
    Driver = driver;
    const TDDDriverInfo& drv = Drivers[size_t(driver)];
    HResult hr = DirectDrawCreate(drv.Primary ? nullptr : &drv.GUID, DirectDraw);
    if (Failed(hr)) throw EDirectDrawError("Create DirectDraw failed (%s).", hr);
    if (Flags & D3DF_CREATE3D) {
        if (Failed(DirectDraw->GetDirect3D(Direct3D))) throw EDirect3DError::CreatePlain("Create Direct3D failed.");
    }
    // The cooperative level has to be set before surfaces are created or the display mode is
    // changed; DirectDraw refuses those calls otherwise.
    hr = DirectDraw->SetCooperativeLevel(
        Window, windowed ? (SCL_NORMAL | SCL_FPUSETUP) : (SCL_FULLSCREEN | SCL_EXCLUSIVE | SCL_FPUSETUP));
    if (Failed(hr)) throw EDirectDrawError("SetCooperativeLevel for DirectDraw failed (%s).", hr);
    // Windowed and DirectDraw now agree with the arguments, so CreateDevice goes on to the
    // creation instead of calling back here.
    CreateDevice(windowed, device, mode, clientRect);
}

// The pointer leads into Drivers and becomes invalid when Release clears it. The result is null
// without D3DF_CREATE3D or when either index is out of range.
const TD3DDeviceInfo* TD3DFramework::CurrentDeviceInfo() const {
    if (!(Flags & D3DF_CREATE3D) || Driver < 0 || Driver >= int(Drivers.size())) return nullptr;
    const TDDDriverInfo& drv = Drivers[size_t(Driver)];
    if (Device < 0 || Device >= int(drv.Devices.size())) return nullptr;
    return &drv.Devices[size_t(Device)];
}

bool TD3DFramework::CurrentDeviceIsHardware() const {
    const TD3DDeviceInfo* d = CurrentDeviceInfo();
    return d && d->Hardware;
}

// Returns a copy, which is empty until a device of this entry has been created once, since
// CreateDeviceUnguarded fills the list.
std::vector<PixelFormat> TD3DFramework::CurrentTextureFormats() const {
    const TD3DDeviceInfo* d = CurrentDeviceInfo();
    return d ? d->TextureFormats : std::vector<PixelFormat>{};
}

void TD3DFramework::ShowFallbackMessage(const std::string& text) const {
    CurrentBackend().ShowMessageBox(text, Title, MessageBoxIcon::Error);
}

// Changing between window and full screen needs another cooperative level, so that case, like a
// missing DirectDraw, goes through SelectDisplay. Otherwise it creates the device and, on certain
// hardware failures, tries again with the default software device. The retry can't repeat
// endlessly: once the current device is a software one, both handlers rethrow.
void TD3DFramework::CreateDevice(bool windowed, int device, int mode, const TRect& clientRect) {
    if (windowed != Windowed || !DirectDraw) {
        SelectDisplay(windowed, Driver, mode, clientRect, device);
        return;
    }
    try {
        CreateDeviceUnguarded(windowed, device, mode, clientRect);
    } catch (const ECreate3DDeviceError& e) {
        // This fallback applies to windowed mode, where the mode index isn't used, so the retry
        // below can pass it on unchanged.
        if (!(Flags & D3DF_CREATE3D) || !Windowed || !CurrentDeviceIsHardware()) throw;
        const TDDDriverInfo& drv = Drivers[size_t(Driver)];
        if (!(Flags & D3DF_SOFTWAREFALLBACK) || drv.DefaultSoftwareDevice < 0)
            e.RethrowAppended(NoSoftware3D);
        ShowFallbackMessage(e.Message() + Switching3D);
        CreateDevice(windowed, drv.DefaultSoftwareDevice, mode, clientRect);
    } catch (const EDirectXError& e) {
        // Here full screen may fall back as well, but solely when video memory ran out on a
        // hardware device.
        if (!(Flags & D3DF_CREATE3D) || !CurrentDeviceIsHardware() || e.Result() != DDERR_OUTOFVIDEOMEMORY) throw;
        const TDDDriverInfo& drv = Drivers[size_t(Driver)];
        // A mode index belongs to one device's list, so in full screen the mode in ModeDesc is
        // looked up again in the software device's list by size and depth. Without an exact match
        // there is no fallback.
        int found = -1;
        if (!Windowed && drv.DefaultSoftwareDevice >= 0)
            found = FindModeInDevice(Driver, drv.DefaultSoftwareDevice, int(ModeDesc.width), int(ModeDesc.height),
                                     int(ModeDesc.pixelFormat.rgbBitCount));
        if (!(Flags & D3DF_SOFTWAREFALLBACK) || drv.DefaultSoftwareDevice < 0 || (!Windowed && found < 0))
            e.RethrowAppended(NoVideoMemory);
        ShowFallbackMessage(e.Message() + SwitchingVideoMemory);
        CreateDevice(windowed, drv.DefaultSoftwareDevice, Windowed ? mode : found, clientRect);
    }
}

// Needs DirectDraw open and Driver valid, which SelectDisplay arranges. A throw may leave some of
// the surfaces in place; the next call releases them first.
void TD3DFramework::CreateDeviceUnguarded(bool windowed, int device, int mode, const TRect& clientRect) {
    // The old device and surfaces go first, which frees their video memory for the new ones.
    ReleaseDevice();
    ReleaseSurfaces();

    const TDDDriverInfo& drv = Drivers[size_t(Driver)];
    // Mode is chosen from the driver's list, or from the device's list when 3D is on; the default
    // mode is switched along with it.
    const std::vector<SurfaceDesc>* modes = &drv.Modes;
    int defaultMode = drv.DefaultMode;
    if (Flags & D3DF_CREATE3D) {
        // Device is stored before anything can fail on it, because the handlers in CreateDevice
        // ask CurrentDeviceIsHardware about this very attempt.
        if (device >= 0 && device < int(drv.Devices.size())) Device = device;
        else Device = drv.DefaultHardwareDevice >= 0 ? drv.DefaultHardwareDevice : drv.DefaultSoftwareDevice;
        if (Device < 0 || Device >= int(drv.Devices.size()))
            throw ECreate3DDeviceError::CreatePlain("No 3D device to create.");
        modes = &drv.Devices[size_t(Device)].Modes;
        defaultMode = drv.Devices[size_t(Device)].DefaultMode;
    }
    if (!windowed) {
        Mode = (mode >= 0 && mode < int(modes->size())) ? mode : defaultMode;
        ModeDesc = (*modes)[size_t(Mode)];
        PresentationRect = TRect{0, 0, int32_t(ModeDesc.width), int32_t(ModeDesc.height)};
        HResult hr = DirectDraw->SetDisplayMode(int(ModeDesc.width), int(ModeDesc.height),
                                                int(ModeDesc.pixelFormat.rgbBitCount));
        if (Failed(hr)) throw EDirectDrawError("SetDisplayMode failed (%s).", hr);
    } else {
        PresentationRect = clientRect;
        // The desktop mode supplies the pixel format; its size is then replaced by that of the
        // client area. For a 640 by 480 client area on a 1024 by 768 desktop, ModeDesc ends as 640
        // by 480 at the desktop's depth.
        HResult hr = DirectDraw->GetDisplayMode(ModeDesc);
        if (Failed(hr)) throw EDirectDrawError("GetDisplayMode failed (%s).", hr);
        ModeDesc.width = uint32_t(std::max(0, clientRect.Width()));
        ModeDesc.height = uint32_t(std::max(0, clientRect.Height()));
        if (!drv.CanRenderWindowed) throw EDirect3DError::CreatePlain("Driver does not support windowed mode.");
        if (ModeDesc.pixelFormat.rgbBitCount <= 8)
            throw EDirect3DError::CreatePlain("Application requires 16-bit or higher display mode to run in a window.");
    }

    const uint32_t caps3D = (Flags & D3DF_CREATE3D) ? SCAPS_3DDEVICE : 0;
    // A window can't flip the screen, so it gets a separate back buffer that Present copies;
    // D3DF_NEVERFLIP asks for the same in full screen.
    const bool separate = windowed || (Flags & D3DF_NEVERFLIP);
    SurfaceDesc desc;
    if (!separate) {
        // Creates the primary surface and one back buffer as a single flipping chain, so the back
        // buffer is fetched from it rather than created.
        InitSurfaceDesc(desc, SD_CAPS | SD_BACKBUFFERCOUNT, SCAPS_PRIMARYSURFACE | SCAPS_FLIP | SCAPS_COMPLEX | caps3D);
        desc.backBufferCount = 1;
        PrimarySurface = CreateSurface(desc);
        HResult hr = PrimarySurface->GetAttachedSurface(SCAPS_BACKBUFFER, BackBuffer);
        if (Failed(hr)) throw EDirectDrawError("GetAttachedSurface failed (%s).", hr);
    } else {
        InitSurfaceDesc(desc, SD_CAPS, SCAPS_PRIMARYSURFACE);
        PrimarySurface = CreateSurface(desc);
        InitSurfaceDesc(desc, SD_CAPS | SD_HEIGHT | SD_WIDTH, SCAPS_OFFSCREENPLAIN | caps3D);
        desc.width = ModeDesc.width;
        desc.height = ModeDesc.height;
        BackBuffer = CreateSurface(desc);
        if (windowed) {
            // The primary surface covers the whole desktop; the clipper confines copies to the
            // visible part of the window.
            ClipperPtr clipper;
            HResult hr = DirectDraw->CreateClipper(clipper);
            if (Failed(hr)) throw EDirectDrawError("CreateClipper failed (%s).", hr);
            clipper->SetWindow(Window);
            hr = PrimarySurface->SetClipper(clipper);
            if (Failed(hr)) throw EDirectDrawError("SetClipper failed (%s).", hr);
        }
    }

    if (Flags & D3DF_CREATE3D) {
        TD3DDeviceInfo& dev = Drivers[size_t(Driver)].Devices[size_t(Device)];
        // The device renders into BackBuffer, which therefore has to exist already and carry
        // SCAPS_3DDEVICE.
        HResult hr = Direct3D->CreateDevice(dev.GUID, BackBuffer, Device3D);
        if (Failed(hr)) throw ECreate3DDeviceError("CreateDevice failed (%s).", hr);
        SetViewport(0, 0, int(ModeDesc.width), int(ModeDesc.height));
        // Formats can be listed only through a live device, so this happens at the first creation
        // and the result stays in Drivers for later ones. They are gathered in a local, so a
        // failed enumeration leaves the entry empty and the next creation tries again.
        if (dev.TextureFormats.empty()) {
            std::vector<PixelFormat> formats;
            hr = Device3D->EnumTextureFormats([&](const PixelFormat& f) {
                // Luminance and bump formats are passed over. FOURCC formats are kept whatever
                // their bit count, the others from 16 bits up.
                if (f.flags & (PF_LUMINANCE | PF_BUMPLUMINANCE | PF_BUMPDUDV)) return true;
                if ((f.flags & PF_FOURCC) || f.rgbBitCount >= 16) formats.push_back(f);
                return true;
            });
            if (Failed(hr)) throw EDirect3DError("Texture format enumeration error (%s).", hr);
            if (formats.empty()) throw EDirect3DError::CreatePlain("No texture formats enumerated.");
            dev.TextureFormats = std::move(formats);
        }
    }
}

// Needs an exact match of width, height and depth; -1 also covers indexes out of range.
int TD3DFramework::FindModeInDevice(int driver, int device, int width, int height, int bpp) const {
    if (driver < 0 || driver >= int(Drivers.size())) return -1;
    const TDDDriverInfo& drv = Drivers[size_t(driver)];
    if (device < 0 || device >= int(drv.Devices.size())) return -1;
    const auto& modes = drv.Devices[size_t(device)].Modes;
    for (size_t i = 0; i < modes.size(); ++i)
        if (int(modes[i].width) == width && int(modes[i].height) == height && int(modes[i].pixelFormat.rgbBitCount) == bpp)
            return int(i);
    return -1;
}

// Copies to PresentationRect when the back buffer is separate, otherwise flips. Results aren't
// reported; a caller learns of lost surfaces through SurfacesLost.
void TD3DFramework::Present() {
    if (!PrimarySurface || !BackBuffer) return;
    if (Windowed || (Flags & D3DF_NEVERFLIP))
        PrimarySurface->Blt(&PresentationRect, BackBuffer.get(), nullptr, BLT_WAIT, nullptr);
    else
        PrimarySurface->Flip(FLIP_WAIT);
}

void TD3DFramework::ClearBackBuffer() { ClearSurface(BackBuffer.get()); }

// Locks aren't counted: a second call succeeds without locking again, and one UnlockBackBuffer
// ends them all. After success LockDesc describes the locked memory.
bool TD3DFramework::LockBackBuffer() {
    if (BackBufferLocked) return true;
    if (!BackBuffer) return false;
    InitSurfaceDesc(LockDesc, 0, 0);
    if (Failed(BackBuffer->Lock(nullptr, LockDesc, LOCK_WAIT))) return false;
    BackBufferLocked = true;
    return true;
}

HResult TD3DFramework::UnlockBackBuffer() {
    if (!BackBufferLocked) return DD_OK;
    HResult hr = BackBuffer ? BackBuffer->Unlock() : DD_OK;
    // After a failed unlock the flag stays set, so the call can be repeated.
    if (Succeeded(hr)) BackBufferLocked = false;
    return hr;
}

// Works like LockBackBuffer: repeated calls share one context, and a single ReleaseBackBufferDC
// gives it back.
bool TD3DFramework::GetBackBufferDC() {
    if (BackBufferDCHeld) return true;
    if (!BackBuffer) return false;
    DeviceContext* dc = nullptr;
    if (Failed(BackBuffer->GetDC(dc))) return false;
    BackBufferDCHandle = dc;
    BackBufferDCHeld = true;
    return true;
}

HResult TD3DFramework::ReleaseBackBufferDC() {
    if (!BackBufferDCHeld) return DD_OK;
    HResult hr = BackBuffer ? BackBuffer->ReleaseDC(BackBufferDCHandle) : DD_OK;
    if (Succeeded(hr)) {
        BackBufferDCHeld = false;
        BackBufferDCHandle = nullptr;
    }
    return hr;
}

// A separate back buffer can be lost on its own and is checked too; in a flipping chain the
// primary surface answers for both.
bool TD3DFramework::SurfacesLost() const {
    auto lost = [](const SurfacePtr& s) { return s && Failed(s->IsLost()); };
    if (Windowed || (Flags & D3DF_NEVERFLIP)) return lost(PrimarySurface) || lost(BackBuffer);
    return lost(PrimarySurface);
}

// Restoring brings back the surfaces' memory but not their contents, so these have to be drawn
// again.
bool TD3DFramework::RestoreSurfaces() { return DirectDraw && Succeeded(DirectDraw->RestoreAllSurfaces()); }

void TD3DFramework::SetViewport(int x, int y, int width, int height) {
    if (!Device3D) throw EDirect3DError("SetViewport failed (%s).", D3DERR_VIEWPORTHASNODEVICE);
    Viewport vp{uint32_t(std::max(0, x)), uint32_t(std::max(0, y)), uint32_t(std::max(0, width)),
                uint32_t(std::max(0, height)), 0.0f, 1.0f};
    // Negative values are refused here; the clamping above merely keeps the unsigned conversions
    // from wrapping. The depth range is fixed at 0 to 1.
    HResult hr = x < 0 || y < 0 || width < 0 || height < 0 ? DDERR_INVALIDPARAMS : Device3D->SetViewport(vp);
    if (Failed(hr)) throw EDirect3DError("SetViewport failed (%s).", hr);
}

// Reports failure by throwing, including when DirectDraw isn't open, so callers needn't test the
// result.
SurfacePtr TD3DFramework::CreateSurface(const SurfaceDesc& desc) {
    SurfacePtr s;
    HResult hr = DirectDraw ? DirectDraw->CreateSurface(desc, s) : DDERR_NOTINITIALIZED;
    if (Failed(hr)) throw EDirectDrawError("CreateSurface failed (%s).", hr);
    return s;
}

SurfacePtr TD3DFramework::CreateOffscreenSurface(int width, int height, uint32_t extraCaps) {
    SurfaceDesc desc;
    InitSurfaceDesc(desc, SD_CAPS | SD_HEIGHT | SD_WIDTH, extraCaps | SCAPS_OFFSCREENPLAIN);
    desc.width = uint32_t(std::max(0, width));
    desc.height = uint32_t(std::max(0, height));
    return CreateSurface(desc);
}

// The texture may come out larger or smaller than asked for, since the size is fitted to the
// device's limits; callers must not assume the requested dimensions.
SurfacePtr TD3DFramework::CreateTexture(int width, int height, int stage, const PixelFormat* format) {
    const TD3DDeviceInfo* dev = CurrentDeviceInfo();
    SurfaceDesc desc;
    InitSurfaceDesc(desc, SD_CAPS | SD_HEIGHT | SD_WIDTH | SD_PIXELFORMAT | SD_TEXTURESTAGE, SCAPS_TEXTURE);
    desc.textureStage = uint32_t(std::max(0, stage));
    // Direct3D moves managed textures in and out of video memory for hardware devices; the other
    // devices get theirs in system memory.
    if (dev && dev->Hardware) desc.caps.caps2 |= SCAPS2_TEXTUREMANAGE;
    else desc.caps.caps |= SCAPS_SYSTEMMEMORY;

    if (format) {
        desc.pixelFormat = *format;
    } else {
        // Looks for a format with alpha at the current display depth first, then for one at 16
        // bits; the first hit is kept. With no current device, or before its formats have been
        // listed, nothing is found and the call throws.
        const PixelFormat* chosen = nullptr;
        if (dev) {
            for (const PixelFormat& f : dev->TextureFormats)
                if (!chosen && (f.flags & PF_ALPHAPIXELS) && f.rgbBitCount == ModeDesc.pixelFormat.rgbBitCount) chosen = &f;
            for (const PixelFormat& f : dev->TextureFormats)
                if (!chosen && (f.flags & PF_ALPHAPIXELS) && f.rgbBitCount == 16) chosen = &f;
        }
        if (!chosen) throw EDirect3DError::CreatePlain("Proper texture format not found.");
        desc.pixelFormat = *chosen;
    }

    uint32_t w = uint32_t(std::max(1, width)), h = uint32_t(std::max(1, height));
    const Device3DDesc caps = dev ? dev->Desc : Device3DDesc{};
    // The steps build on each other. With power-of-two and square-only caps and a limit of 1024,
    // 300 by 100 becomes 512 by 128 and finally 512 by 512.
    if (caps.triTextureCaps & TEXTURECAPS_POW2) {
        w = NextPowerOfTwo(w);
        h = NextPowerOfTwo(h);
    }
    if (desc.pixelFormat.flags & PF_FOURCC) {
        // FOURCC sizes are rounded up to a multiple of 4, the block size of compressed formats: 30
        // gives 33 & ~3 = 32.
        w = (w + 3) & ~3u;
        h = (h + 3) & ~3u;
    }
    // A limit of 0 is taken as unspecified and replaced by 256.
    const uint32_t maxW = caps.maxTextureWidth ? caps.maxTextureWidth : 256;
    const uint32_t maxH = caps.maxTextureHeight ? caps.maxTextureHeight : 256;
    w = std::max(std::min(w, maxW), caps.minTextureWidth);
    h = std::max(std::min(h, maxH), caps.minTextureHeight);
    if (caps.triTextureCaps & TEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    desc.width = w;
    desc.height = h;

    SurfacePtr s;
    HResult hr = DirectDraw ? DirectDraw->CreateSurface(desc, s) : DDERR_NOTINITIALIZED;
    if (Failed(hr)) throw EDirect3DError("Create texture failed (%s).", hr);
    return s;
}

// Skips the device call when the stage already holds this texture, so textures should be bound
// through here; a direct call to the device would leave the cache stale. A stage outside 0 to 7 is
// ignored.
void TD3DFramework::SetTexture(const SurfacePtr& texture, int stage) {
    if (stage < 0 || stage > 7) return;
    if (TextureCache[size_t(stage)] == texture) return;
    TextureCache[size_t(stage)] = texture;
    if (Device3D) Device3D->SetTexture(uint32_t(stage), texture);
}

void TD3DFramework::SetAmbientLight(float red, float green, float blue) {
    // Expects 0 to 1 and drops the fraction: 0.5 gives 127, or 0x7F. The colour (1, 0.5, 0) thus
    // becomes 0xFFFF7F00, with alpha fixed at 0xFF.
    auto channel = [](float v) { return uint32_t(uint8_t(int(v * 255.0f))); };
    const uint32_t value = 0xFF000000u | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    if (Device3D) Device3D->SetRenderState(RS_AMBIENT, value);
}

// Moves the target of Present's copy and keeps the size; a changed client size needs CreateDevice,
// which rebuilds the back buffer.
void TD3DFramework::SetWindowPosition(int x, int y) {
    PresentationRect = TRect{x, y, x + ModeWidth(), y + ModeHeight()};
}

}  // namespace D3DFrame
