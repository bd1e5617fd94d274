/*
 * Answers driver, mode and device queries from tables of data, makes surfaces against a
 * video-memory budget and hands finished frames on. A caller picks a driver with DirectDrawCreate,
 * sets a cooperative level, optionally a display mode, and then creates surfaces; CreateSurface
 * refuses until a level is set. DirectDraw and Direct3D each hold their own copy of the driver
 * record, so installing another driver list leaves opened objects as they were. The process-wide
 * state sits in function-local statics, built on first use.
 */
#include "platform/display.h"

#include <atomic>

#include "platform/d3d_device.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/window.h"

namespace Platform {

HResult RestoreRegisteredSurfaces();  // surface.cpp

namespace {

// Returned by reference so that SetDisplayDrivers can replace the list in place. Callers hold
// DisplayLock for as long as they use the reference.
std::vector<DriverInfo>& Drivers() {
    static std::vector<DriverInfo> drivers = DefaultDisplayDrivers();
    return drivers;
}

struct InjectedFailures {
    // Creations still to be refused; CreateSurface lowers it by one per refusal, and at 0 the
    // result below is ignored.
    int count = 0;
    HResult result = DD_OK;
};
InjectedFailures& SurfaceFailures() {
    static InjectedFailures failures;
    return failures;
}

// The video-memory budget and what the display's surfaces hold of it; under DisplayLock.
struct VideoMemoryState {
    int64_t budget = 0;  // 0: not read yet
    // Bytes, changed through TakeVideoMemory and ReleaseVideoMemory alone.
    int64_t used = 0;
};
VideoMemoryState& VideoMemory() {
    static VideoMemoryState state;
    return state;
}

struct PresentState {
    FramePresenter presenter;
    uint64_t frames = 0;
    TRect lastRect;
};
PresentState& Presenting() {
    static PresentState state;
    return state;
}

// A request that fills the budget exactly still fits. The caller holds DisplayLock across this
// test and the charge that follows, or two creations could both pass on the same free bytes.
bool FitsVideoMemory(int64_t bytes) { return VideoMemoryInUse() + bytes <= VideoMemoryBudget(); }

// Compares the bit count of the format but not its channel masks, so two 16-bit layouts count as
// the same mode.
bool SameMode(const DisplayMode& m, int w, int h, int bpp) {
    return m.width == w && m.height == h && int(m.format.rgbBitCount) == bpp;
}

SurfaceDesc ModeDesc(const DisplayMode& m) {
    SurfaceDesc d;
    d.flags = SD_WIDTH | SD_HEIGHT | SD_PITCH | SD_PIXELFORMAT;
    d.width = uint32_t(m.width);
    d.height = uint32_t(m.height);
    // Bytes per row without padding: 1024 pixels at 2 bytes each give 2048.
    d.pitch = m.width * BytesPerPixel(m.format);
    d.pixelFormat = m.format;
    return d;
}

}  // namespace

// Recursive because CreateSurface holds it while FitsVideoMemory takes it again through
// VideoMemoryInUse and VideoMemoryBudget; a plain mutex would deadlock there.
std::recursive_mutex& DisplayLock() {
    static std::recursive_mutex lock;
    return lock;
}

int64_t ReadVideoMemoryBudget(const IniFile& settings) {
    const int32_t mib = settings.ReadInteger("Display", "VideoMemory", 0);
    // Widened before the shift: 4096 MiB is 4294967296 bytes, which 32 bits cannot hold.
    return mib > 0 ? int64_t(mib) << 20 : kDefaultVideoMemoryBudget;
}

int64_t VideoMemoryBudget() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    VideoMemoryState& v = VideoMemory();
    // ReadVideoMemoryBudget gives a value above 0 whatever the file says, so the file is read once
    // and then again only after SetVideoMemoryBudget has stored 0 or less.
    if (v.budget <= 0) v.budget = ReadVideoMemoryBudget(IniFile(GetProgramFolder() + "thornvale.ini"));
    return v.budget;
}

// Surfaces already charged are not touched. A budget below what they hold only makes further
// creations fail until enough is released.
void SetVideoMemoryBudget(int64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    VideoMemory().budget = bytes;
}

int64_t VideoMemoryInUse() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    return VideoMemory().used;
}

// Adds without testing the budget; CreateSurface has called FitsVideoMemory before it charges a
// surface.
void TakeVideoMemory(int64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    VideoMemory().used += bytes;
}

void ReleaseVideoMemory(int64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    VideoMemory().used -= bytes;
}

std::vector<DriverInfo> DisplayDriversWithFormat(const PixelFormat& format) {
    DriverInfo d;
    d.primary = true;
    d.driverName = "display";
    d.description = "Software display";
    d.hardwareCaps.caps2 = CAPS2_CANRENDERWINDOWED;
    d.hardwareCaps.surfaceCaps.caps = SCAPS_ZBUFFER;
    // Copied once the hardware fields above are filled in; a capability set after this line would
    // be missing from the emulation set.
    d.emulationCaps = d.hardwareCaps;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}})
        d.modes.push_back(DisplayMode{w, h, format});
    d.desktopMode = DisplayMode{1024, 768, format};

    Device3DInfo dev;
    dev.name = "Software Device";
    dev.description = "Software rasterizer";
    dev.desc.devCaps = 0;
    // CreateDevice tests the target's depth against this mask, so this device accepts 16-bit
    // render targets only.
    dev.desc.renderBitDepths = BD_16;
    dev.desc.minTextureWidth = 1;
    dev.desc.minTextureHeight = 1;
    dev.desc.maxTextureWidth = 4096;
    dev.desc.maxTextureHeight = 4096;
    dev.desc.deviceGuid = GUID_RGBDevice;
    dev.zbufferFormats.push_back(PixelFormat{32, PF_ZBUFFER, 0, 16, 0xFFFF, 0, 0, 0});
    dev.textureFormats = {FormatA8R8G8B8, FormatA4R4G4B4, FormatRGB565};
    d.devices.push_back(dev);
    return {d};
}

std::vector<DriverInfo> DefaultDisplayDrivers() { return DisplayDriversWithFormat(FormatRGB565); }

void SetDisplayDrivers(std::vector<DriverInfo> drivers) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    Drivers() = std::move(drivers);
}

void ResetDisplayDrivers() { SetDisplayDrivers(DefaultDisplayDrivers()); }

HResult DirectDrawEnumerate(
    const std::function<bool(const Guid* guid, const std::string& description, const std::string& name)>& callback,
    uint32_t) {
    // The callback runs on a copy and without the lock, so it may install other drivers without
    // upsetting the loop. The GUID pointer it receives points into this copy and dies with it; a
    // caller that wants the GUID later must copy the value.
    std::vector<DriverInfo> drivers;
    {
        std::lock_guard<std::recursive_mutex> lock(DisplayLock());
        drivers = Drivers();
    }
    for (const DriverInfo& d : drivers) {
        if (!callback(d.primary ? nullptr : &d.guid, d.description, d.driverName)) break;
    }
    return DD_OK;
}

HResult DirectDrawCreate(const Guid* guid, DirectDrawPtr& out) {
    out.reset();
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    for (const DriverInfo& d : Drivers()) {
        // A null GUID selects the primary driver, matching the null that DirectDrawEnumerate
        // passes for it. A GUID is compared with secondary drivers only, so a primary driver's own
        // GUID finds nothing. The first match decides, even when its createResult is a failure.
        if (guid ? (!d.primary && d.guid == *guid) : d.primary) {
            if (Failed(d.createResult)) return d.createResult;
            out = std::make_shared<DirectDraw>(d);
            return DD_OK;
        }
    }
    return DDERR_INVALIDDIRECTDRAWGUID;
}

DirectDraw::~DirectDraw() = default;

HResult DirectDraw::GetDeviceIdentifier(std::string& driverName, std::string& description) const {
    if (Failed(driver_.identifierResult)) return driver_.identifierResult;
    driverName = driver_.driverName;
    description = driver_.description;
    return DD_OK;
}

// Either pointer may be null. The caller must set size to 380 beforehand, since it is checked
// before the structure is overwritten. A wrong size in the second structure is noticed after the
// first has been filled.
HResult DirectDraw::GetCaps(DisplayCaps* hardware, DisplayCaps* emulation) const {
    if (Failed(driver_.capsResult)) return driver_.capsResult;
    if (hardware) {
        if (hardware->size != 380) return DDERR_INVALIDPARAMS;
        *hardware = driver_.hardwareCaps;
    }
    if (emulation) {
        if (emulation->size != 380) return DDERR_INVALIDPARAMS;
        *emulation = driver_.emulationCaps;
    }
    return DD_OK;
}

HResult DirectDraw::EnumDisplayModes(const std::function<bool(const SurfaceDesc&)>& callback) const {
    if (Failed(driver_.modeEnumResult)) return driver_.modeEnumResult;
    // A callback that stops early is not an error; the result is still DD_OK.
    for (const DisplayMode& m : driver_.modes)
        if (!callback(ModeDesc(m))) break;
    return DD_OK;
}

HResult DirectDraw::GetDirect3D(Direct3DPtr& out) {
    out.reset();
    if (Failed(driver_.direct3DResult)) return driver_.direct3DResult;
    out = std::make_shared<Direct3D>(driver_);
    return DD_OK;
}

HResult DirectDraw::SetCooperativeLevel(void*, uint32_t flags) {
    // Full screen and exclusive are valid only as a pair: 0x11 passes, while 0x01 or 0x10 alone is
    // refused. Without them SCL_NORMAL is required. A refused call leaves the earlier level in
    // force, and the window argument is not used.
    const bool exclusive = (flags & (SCL_FULLSCREEN | SCL_EXCLUSIVE)) != 0;
    if (exclusive && (flags & (SCL_FULLSCREEN | SCL_EXCLUSIVE)) != (SCL_FULLSCREEN | SCL_EXCLUSIVE))
        return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & SCL_NORMAL)) return DDERR_INVALIDPARAMS;
    cooperativeLevel_ = flags;
    return DD_OK;
}

// Needs the exclusive level first. The first listed mode that matches is taken, and an unsupported
// request keeps the mode already set.
HResult DirectDraw::SetDisplayMode(int width, int height, int bitsPerPixel) {
    if (!(cooperativeLevel_ & SCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    for (const DisplayMode& m : driver_.modes) {
        if (SameMode(m, width, height, bitsPerPixel)) {
            mode_ = m;
            modeSet_ = true;
            return DD_OK;
        }
    }
    return DDERR_UNSUPPORTEDMODE;
}

HResult DirectDraw::RestoreDisplayMode() {
    // Clearing the flag is enough: GetDisplayMode and CreateSurface then fall back to the desktop
    // mode and no longer look at mode_.
    modeSet_ = false;
    return DD_OK;
}

HResult DirectDraw::GetDisplayMode(SurfaceDesc& out) const {
    out = ModeDesc(modeSet_ ? mode_ : driver_.desktopMode);
    return DD_OK;
}

HResult DirectDraw::TestCooperativeLevel() const { return driver_.cooperativeLevelResult; }

HResult DirectDraw::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out) {
    out.reset();
    if (cooperativeLevel_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
    if (desc.size != 124) return DDERR_INVALIDPARAMS;
    SurfaceCaps caps = (desc.flags & SD_CAPS) ? desc.caps : SurfaceCaps{};
    const DisplayMode& screen = modeSet_ ? mode_ : driver_.desktopMode;
    // Held to the end, so that the budget check, the allocation and the charge are one step for
    // other threads.
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // An injected failure is used up by any request that gets this far, even one that the checks
    // below would have refused.
    if (SurfaceFailures().count > 0) {
        SurfaceFailures().count--;
        return SurfaceFailures().result;
    }
    if (caps.caps & SCAPS_PRIMARYSURFACE) {
        // A primary surface takes its size from the current screen mode, so a request that names
        // its own is refused.
        if (desc.flags & (SD_WIDTH | SD_HEIGHT)) return DDERR_INVALIDPARAMS;
        const bool flipping = (caps.caps & SCAPS_FLIP) != 0;
        if (flipping) {
            if (!(cooperativeLevel_ & SCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
            if (!(caps.caps & SCAPS_COMPLEX) || !(desc.flags & SD_BACKBUFFERCOUNT) || desc.backBufferCount != 1)
                return DDERR_INVALIDCAPS;
        }
        // At 1024x768 and 2 bytes per pixel this is 1572864 bytes; a flipping chain needs 3145728.
        // Both buffers are tested together, so a chain is not begun when only the first would fit.
        const int64_t one = int64_t(screen.width) * screen.height * BytesPerPixel(screen.format);
        if (!FitsVideoMemory(flipping ? 2 * one : one)) return DDERR_OUTOFVIDEOMEMORY;
        SurfacePtr primary = Surface::Create(screen.width, screen.height, screen.format, caps);
        if (!primary) return DDERR_OUTOFMEMORY;
        primary->ChargeVideoMemory();
        if (flipping) {
            // The back buffer keeps the other capability bits of the request, such as the flip and
            // complex ones, but is not itself a primary.
            SurfaceCaps backCaps{(caps.caps & ~(SCAPS_PRIMARYSURFACE)) | SCAPS_BACKBUFFER, caps.caps2, 0, 0};
            SurfacePtr back = Surface::Create(screen.width, screen.height, screen.format, backCaps);
            if (!back) return DDERR_OUTOFMEMORY;
            back->ChargeVideoMemory();
            primary->AttachBackBuffer(back);
        }
        out = primary;
        return DD_OK;
    }
    if (!(desc.flags & SD_WIDTH) || !(desc.flags & SD_HEIGHT) || desc.width == 0 || desc.height == 0)
        return DDERR_INVALIDPARAMS;
    // The limit also keeps the int casts below exact.
    if (desc.width > 16384 || desc.height > 16384) return DDERR_TOOBIGSIZE;
    PixelFormat format = (desc.flags & SD_PIXELFORMAT) ? desc.pixelFormat : screen.format;
    if (!IsUncompressedRGB(format)) return DDERR_INVALIDPIXELFORMAT;
    // Checked before any memory is taken: a huge texture from a damaged file fails here.
    if (!FitsVideoMemory(int64_t(desc.width) * desc.height * BytesPerPixel(format))) return DDERR_OUTOFVIDEOMEMORY;
    SurfacePtr s = Surface::Create(int(desc.width), int(desc.height), format, caps);
    if (!s) return DDERR_OUTOFMEMORY;
    s->ChargeVideoMemory();
    if (desc.flags & SD_CKSRCBLT) s->SetColorKey(CKEY_SRCBLT, &desc.ckSrcBlt);
    out = s;
    return DD_OK;
}

HResult DirectDraw::CreateClipper(ClipperPtr& out) {
    out = std::make_shared<Clipper>();
    return DD_OK;
}

HResult DirectDraw::RestoreAllSurfaces() { return RestoreRegisteredSurfaces(); }

HResult Direct3D::EnumDevices(const std::function<bool(const std::string& description, const std::string& name,
                                                       const Device3DDesc& desc)>& callback) const {
    // A failure set on the driver wins over the device list, and the callback is not run.
    if (Failed(driver_.deviceEnumResult)) return driver_.deviceEnumResult;
    for (const Device3DInfo& d : driver_.devices)
        if (!callback(d.description, d.name, d.desc)) break;
    return DD_OK;
}

HResult Direct3D::EnumZBufferFormats(const Guid& device, const std::function<bool(const PixelFormat&)>& callback) const {
    for (const Device3DInfo& d : driver_.devices) {
        if (d.desc.deviceGuid == device) {
            if (Failed(d.zbufferEnumResult)) return d.zbufferEnumResult;
            for (const PixelFormat& f : d.zbufferFormats)
                if (!callback(f)) break;
            return DD_OK;
        }
    }
    return DDERR_INVALIDPARAMS;
}

// The output is cleared first, so it stays null on each failing path. The target must carry
// SCAPS_3DDEVICE and have a depth the device can render to.
HResult Direct3D::CreateDevice(const Guid& device, SurfacePtr target, Device3DPtr& out) {
    out.reset();
    for (const Device3DInfo& d : driver_.devices) {
        if (!(d.desc.deviceGuid == device)) continue;
        if (Failed(d.createResult)) return d.createResult;
        if (!target || !(target->Caps().caps & SCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
        // Stays 0 for a bit count outside the switch, and the mask test then refuses the target.
        uint32_t depthBit = 0;
        switch (target->Format().rgbBitCount) {
            case 8: depthBit = BD_8; break;
            case 16: depthBit = BD_16; break;
            case 24: depthBit = BD_24; break;
            case 32: depthBit = BD_32; break;
        }
        if (!(d.desc.renderBitDepths & depthBit)) return DDERR_INVALIDPIXELFORMAT;
        out = std::make_shared<Device3D>(d, std::move(target));
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

void FailNextSurfaceCreations(int count, HResult result) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // Replaces what was pending rather than adding to it, so a count of 0 cancels it.
    SurfaceFailures() = InjectedFailures{count, result};
}

void SetFramePresenter(FramePresenter presenter) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // An empty presenter sends frames to the window again.
    Presenting().presenter = std::move(presenter);
}

void PresentFrame(const Surface& screen, const TRect& area, const TRect& screenArea) {
    PresentState& p = Presenting();
    // Counted and recorded before the checks below, so frames whose pixels are not passed on still
    // show up in PresentedFrameCount and LastPresentedRect.
    p.frames++;
    p.lastRect = screenArea;
    if (screen.BytesPerPixel() != 2 || area.IsEmpty()) return;
    // First pixel of the area: with a pitch of 2048, top 2 and left 10 give byte 4116. The
    // receiver must step rows by the surface's pitch, not by the area's width.
    const uint8_t* start = screen.Pixels() + size_t(area.top) * screen.Pitch() + size_t(area.left) * 2;
    const auto* pixels = reinterpret_cast<const uint16_t*>(start);
    // A green mask of 0x07E0 means six green bits; other 16-bit frames are passed on as 555.
    const bool rgb565 = screen.Format().gMask == 0x07E0;
    if (p.presenter) {
        p.presenter(pixels, screen.Pitch(), area.Width(), area.Height(), rgb565);
        return;
    }
    Window& window = CurrentBackend().GetWindow();
    if (window.Exists()) window.Present(pixels, screen.Pitch(), area.Width(), area.Height(), rgb565);
}

uint64_t PresentedFrameCount() { return Presenting().frames; }
TRect LastPresentedRect() { return Presenting().lastRect; }

}  // namespace Platform
