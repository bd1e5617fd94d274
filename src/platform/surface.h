// Memory surfaces: the display's pictures, back buffers and textures. A surface is a block of pixels
// in one format with an optional source colour key; blits copy, stretch and fill between them with
// result codes instead of exceptions, because they run every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display_results.h"
#include "platform/pixel_format.h"

namespace Platform {

class Stream;
class DeviceContext;

// Blit flags.
constexpr uint32_t BLT_WAIT = 0x00000001;
constexpr uint32_t BLT_COLORFILL = 0x00000002;
constexpr uint32_t BLT_KEYSRC = 0x00000004;
constexpr uint32_t BLT_ROTATIONANGLE = 0x00000008;
// Lock flags.
constexpr uint32_t LOCK_WAIT = 0x00000001;
constexpr uint32_t LOCK_READONLY = 0x00000002;
constexpr uint32_t LOCK_WRITEONLY = 0x00000004;
// Colour-key kinds.
constexpr uint32_t CKEY_SRCBLT = 0x00000008;
// Flip flags.
constexpr uint32_t FLIP_WAIT = 0x00000001;

struct BltFx {
    uint32_t fillColor = 0;      // colour fill value, in the target's pixel format
    int32_t rotationAngle = 0;   // hundredths of a degree
};

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

// Bound to a window: a primary surface with a clipper clips blits to it instead of refusing them.
class Clipper {
public:
    void SetWindow(void* window) { window_ = window; }
    void* Window() const { return window_; }

private:
    void* window_ = nullptr;
};
using ClipperPtr = std::shared_ptr<Clipper>;

class Surface {
public:
    // Prefer Display::CreateSurface, which also checks the description. Formats must be uncompressed
    // with 16, 24 or 32 bits per pixel.
    static SurfacePtr Create(int width, int height, const PixelFormat& format, const SurfaceCaps& caps = {});
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    const PixelFormat& Format() const { return format_; }
    const SurfaceCaps& Caps() const { return caps_; }
    int BytesPerPixel() const { return bpp_; }
    TRect Bounds() const { return TRect{0, 0, width_, height_}; }

    HResult GetSurfaceDesc(SurfaceDesc& out) const;

    // Locks the rectangle (or the whole surface): out.surface points at the rectangle's top-left,
    // out.pitch is the byte distance between rows. One lock at a time.
    HResult Lock(const TRect* rect, SurfaceDesc& out, uint32_t flags);
    HResult Unlock(const TRect* rect = nullptr);
    bool IsLocked() const { return locked_; }

    // Only the source blit key is kept; null clears it. On 16-bit surfaces only the low 16 bits of
    // the key count, so a key of 0xFFFFFF matches white.
    HResult SetColorKey(uint32_t flags, const ColorKey* key);
    HResult GetColorKey(uint32_t flags, ColorKey& out) const;
    bool HasColorKey() const { return hasKey_; }

    // dst / srcRect null mean the whole surface. BLT_COLORFILL fills dst with fx->fillColor; otherwise
    // src is copied (stretched when the sizes differ, keyed with BLT_KEYSRC when src has a key).
    // Rectangles that leave a surface are refused with DDERR_INVALIDRECT, unless the target is a
    // primary surface with a clipper, which clips. Rotation is not supported and draws nothing.
    HResult Blt(const TRect* dst, Surface* src, const TRect* srcRect, uint32_t flags, const BltFx* fx);

    // Primary surfaces only: shows the attached back buffer.
    HResult Flip(uint32_t flags);
    HResult GetAttachedSurface(uint32_t caps, SurfacePtr& out) const;
    HResult SetClipper(ClipperPtr clipper);

    HResult GetDC(DeviceContext*& out);
    HResult ReleaseDC(DeviceContext* dc);

    // Surfaces are never lost on their own; tests mark them to run the restore paths.
    HResult IsLost() const { return lost_ ? DDERR_SURFACELOST : DD_OK; }
    // A restored surface keeps its size but not its pixels: owners fill it again.
    HResult Restore();
    void MarkLost() { lost_ = true; }

    // Raw memory for the rasteriser and presenting; callers in the game lock instead.
    uint8_t* Pixels() { return pixels_.data(); }
    const uint8_t* Pixels() const { return pixels_.data(); }
    uint8_t* PixelAt(int x, int y) { return pixels_.data() + size_t(y) * pitch_ + size_t(x) * bpp_; }

    bool IsPrimary() const { return (caps_.caps & SCAPS_PRIMARYSURFACE) != 0; }
    // Called by the display for the surfaces it makes: they hold video memory until they go.
    void ChargeVideoMemory();
    int64_t VideoMemoryBytes() const { return int64_t(pixels_.size()); }
    // Called by the display when it builds a flipping chain.
    void AttachBackBuffer(SurfacePtr back) { attached_ = std::move(back); }

private:
    Surface(int width, int height, const PixelFormat& format, const SurfaceCaps& caps);
    HResult FillRect(const TRect& r, uint32_t value);
    HResult CopyRect(const TRect& d, Surface& src, const TRect& s, bool keyed);

    int width_, height_, pitch_, bpp_;
    PixelFormat format_;
    SurfaceCaps caps_;
    std::vector<uint8_t> pixels_;
    bool locked_ = false;
    bool lost_ = false;
    bool hasKey_ = false;
    ColorKey key_;
    SurfacePtr attached_;
    ClipperPtr clipper_;
    std::unique_ptr<DeviceContext> dc_;
    bool dcHeld_ = false;
    bool charged_ = false;
    // Place in the list of all surfaces, so that a surface leaves it without a search.
    size_t registryIndex_ = 0;
};

// Stored form of a surface description (see pixel_format.h for the offsets); the memory pointer
// is written as 0 and read back as null.
void WriteSurfaceDesc(Stream& stream, const SurfaceDesc& desc);
SurfaceDesc ReadSurfaceDesc(Stream& stream);

}  // namespace Platform
