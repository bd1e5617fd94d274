/*
 * Keeps each surface as a tightly packed pixel array and carries out locks, fills, blits, flips
 * and drawing contexts on it. Create enters every surface in a registry guarded by the display
 * lock, which lets all of them be marked lost or restored together. Lock, Blt and GetDC first
 * check whether the surface is lost or in use, then work or return a code. The private FillRect
 * and CopyRect rely on Blt having checked the rectangles and formats. What Blt or Flip draws on a
 * primary surface is passed on to PresentFrame. The closing functions store a surface description
 * in a stream and read it back.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/pixel_copy.h"
#include "platform/stream.h"

namespace Platform {

void TakeVideoMemory(int64_t bytes);     // display.cpp
void ReleaseVideoMemory(int64_t bytes);  // display.cpp

namespace {

// Holds plain pointers that own nothing: Create adds a surface and its destructor takes it out.
// Use it only with DisplayLock held.
std::vector<Surface*>& Registry() {
    static std::vector<Surface*> surfaces;
    return surfaces;
}

// Right and bottom are exclusive, so they may equal the width and height. Empty and inverted
// rectangles count as outside.
bool RectInside(const TRect& r, int w, int h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

uint32_t LoadPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
        case 2: return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        case 3: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        default: return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

void StorePixel(uint8_t* p, int bpp, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    if (bpp >= 3) p[2] = uint8_t(v >> 16);
    if (bpp == 4) p[3] = uint8_t(v >> 24);
}

// Four bytes need their own case because shifting a 32-bit value by 32 is undefined. Two bytes
// give 0xFFFF, three give 0xFFFFFF.
uint32_t PixelMask(int bpp) { return bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1; }

}  // namespace

SurfacePtr Surface::Create(int width, int height, const PixelFormat& format, const SurfaceCaps& caps) {
    if (width <= 0 || height <= 0 || Platform::BytesPerPixel(format) == 0) return nullptr;
    // Multiplied in 64 bits so the product can't overflow. The limit also keeps byte counts within
    // an int: 2^28 pixels of 4 bytes are 2^30 bytes. A 16384 x 16384 surface is exactly at the
    // limit and passes.
    if (int64_t(width) * height > (int64_t(1) << 28)) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    SurfacePtr s(new Surface(width, height, format, caps));
    // Taken before the push, so it equals the slot the surface is about to get.
    s->registryIndex_ = Registry().size();
    Registry().push_back(s.get());
    return s;
}

Surface::Surface(int width, int height, const PixelFormat& format, const SurfaceCaps& caps)
    : width_(width), height_(height), pitch_(0), bpp_(Platform::BytesPerPixel(format)), format_(format), caps_(caps) {
    // Rows have no padding; FillRect depends on this to fill full-width areas in one run.
    pitch_ = width_ * bpp_;
    pixels_.assign(size_t(pitch_) * height_, 0);
}

Surface::~Surface() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // The last surface takes this one's place: the list's order means nothing.
    auto& reg = Registry();
    // Removing B from A, B, C, D puts D in slot 1, sets D's index to 1 and drops the last slot.
    // The last surface simply replaces itself before the pop. A surface that never reached the
    // list fails the check.
    if (registryIndex_ < reg.size() && reg[registryIndex_] == this) {
        reg[registryIndex_] = reg.back();
        reg[registryIndex_]->registryIndex_ = registryIndex_;
        reg.pop_back();
    }
    // Gives back the amount ChargeVideoMemory took, which holds only while the pixel array keeps
    // its size. Flip keeps to this by copying only between surfaces of equal size and format.
    if (charged_) ReleaseVideoMemory(VideoMemoryBytes());
}

void Surface::ChargeVideoMemory() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    if (charged_) return;
    charged_ = true;
    TakeVideoMemory(VideoMemoryBytes());
}

void MarkAllSurfacesLost() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    for (Surface* s : Registry()) s->MarkLost();
}

// Surfaces that aren't lost keep their pixels, since Restore clears only lost ones.
HResult RestoreRegisteredSurfaces() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    for (Surface* s : Registry()) s->Restore();
    return DD_OK;
}

HResult Surface::GetSurfaceDesc(SurfaceDesc& out) const {
    out = SurfaceDesc{};
    out.flags = SD_CAPS | SD_HEIGHT | SD_WIDTH | SD_PITCH | SD_PIXELFORMAT | (hasKey_ ? SD_CKSRCBLT : 0);
    out.width = uint32_t(width_);
    out.height = uint32_t(height_);
    out.pitch = pitch_;
    out.pixelFormat = format_;
    out.caps = caps_;
    if (hasKey_) out.ckSrcBlt = key_;
    return DD_OK;
}

// The flags are ignored. A held drawing context blocks the lock just as another lock does.
HResult Surface::Lock(const TRect* rect, SurfaceDesc& out, uint32_t) {
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dcHeld_) return DDERR_SURFACEBUSY;
    TRect r = rect ? *rect : Bounds();
    if (!RectInside(r, width_, height_)) return DDERR_INVALIDRECT;
    // Resets the whole description, so it has to come before the flag and pointer are set. Width
    // and height describe the full surface even when only a part is locked.
    GetSurfaceDesc(out);
    out.flags |= SD_LPSURFACE;
    out.surface = PixelAt(r.left, r.top);
    locked_ = true;
    return DD_OK;
}

HResult Surface::Unlock(const TRect*) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

// The key is stored as given; CopyRect cuts it to the pixel width when it compares.
HResult Surface::SetColorKey(uint32_t flags, const ColorKey* key) {
    if (!(flags & CKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    hasKey_ = key != nullptr;
    key_ = key ? *key : ColorKey{};
    return DD_OK;
}

HResult Surface::GetColorKey(uint32_t flags, ColorKey& out) const {
    if (!(flags & CKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    if (!hasKey_) return DDERR_NOCOLORKEY;
    out = key_;
    return DD_OK;
}

HResult Surface::Restore() {
    if (lost_) {
        lost_ = false;
        std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
    }
    return DD_OK;
}

HResult Surface::FillRect(const TRect& r, uint32_t value) {
    uint32_t v = value & PixelMask(bpp_);
    // A full-width fill of a 640 x 480 surface becomes one run of 307200 pixels.
    if (bpp_ == 2 && r.left == 0 && r.right == width_ && pitch_ == width_ * 2) {
        // Whole rows with nothing between them: one run.
        FillPixels16(PixelAt(0, r.top), r.Width() * r.Height(), uint16_t(v));
        return DD_OK;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = PixelAt(r.left, y);
        int n = r.Width();
        if (bpp_ == 2) {
            FillPixels16(row, n, uint16_t(v));
        } else if (bpp_ == 4) {
            for (int x = 0; x < n; ++x) std::memcpy(row + 4 * x, &v, 4);
        } else {
            for (int x = 0; x < n; ++x) StorePixel(row + 3 * x, 3, v);
        }
    }
    return DD_OK;
}

// Both surfaces must share a format and both rectangles must lie inside them, as Blt ensures.
// There are three paths: in-place row moves, whole-row copies, and a pixel loop for stretches and
// for keyed copies that aren't 16-bit.
HResult Surface::CopyRect(const TRect& d, Surface& src, const TRect& s, bool keyed) {
    const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    const int bpp = bpp_;
    const bool stretch = dw != sw || dh != sh;
    const bool overlaps = &src == this && IntersectRect(d, s) != TRect{};
    if (overlaps && !stretch && !keyed) {
        // The map scrolls this way: rows move in place, taken in the order that reads each source
        // row before it is overwritten.
        const size_t bytes = size_t(dw) * bpp;
        // When scrolling down from row 0 to row 8, source row 8 would be overwritten first, so the
        // copy starts at the bottom. memmove takes care of sideways overlap within a row.
        if (d.top <= s.top)
            for (int y = 0; y < dh; ++y) std::memmove(PixelAt(d.left, d.top + y), PixelAt(s.left, s.top + y), bytes);
        else
            for (int y = dh - 1; y >= 0; --y) std::memmove(PixelAt(d.left, d.top + y), PixelAt(s.left, s.top + y), bytes);
        return DD_OK;
    }
    // Other overlapping blits read from a copy.
    std::vector<uint8_t> temp;
    // From here on the loops see only a start address and a row distance, whether the pixels come
    // from the source or from the copy.
    const uint8_t* base;
    int srcPitch;
    if (overlaps) {
        temp.resize(size_t(sw) * sh * bpp);
        for (int y = 0; y < sh; ++y) std::memcpy(&temp[size_t(y) * sw * bpp], src.PixelAt(s.left, s.top + y), size_t(sw) * bpp);
        base = temp.data();
        srcPitch = sw * bpp;
    } else {
        base = src.PixelAt(s.left, s.top);
        srcPitch = src.pitch_;
    }
    const uint32_t mask = PixelMask(bpp);
    // Only the low end of the key range is compared, and bits beyond the pixel width are dropped.
    // On 16-bit surfaces 0xFFFFFF becomes 0xFFFF.
    const uint32_t key = src.key_.low & mask;
    for (int y = 0; y < dh; ++y) {
        // Nearest source row and column by pixel centres.
        const int sy = stretch ? int((int64_t(2 * y + 1) * sh) / (2 * int64_t(dh))) : y;
        const uint8_t* srow = base + size_t(sy) * srcPitch;
        uint8_t* drow = PixelAt(d.left, d.top + y);
        if (!stretch && !keyed) {
            std::memcpy(drow, srow, size_t(dw) * bpp);
            continue;
        }
        // Unkeyed rows have already been copied above, so a row that gets here is keyed.
        if (!stretch && bpp == 2) {
            CopyPixelsKeyed16(srow, drow, dw, uint16_t(key));
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            // Stretching 4 pixels to 8 gives source columns 0, 0, 1, 1, 2, 2, 3, 3. The result
            // stays below sw, because the last x yields (2 * dw - 1) * sw / (2 * dw).
            const int sx = stretch ? int((int64_t(2 * x + 1) * sw) / (2 * int64_t(dw))) : x;
            const uint8_t* sp = srow + size_t(sx) * bpp;
            if (keyed) {
                if (LoadPixel(sp, bpp) == key) continue;
            }
            std::memcpy(drow + size_t(x) * bpp, sp, bpp);
        }
    }
    return DD_OK;
}

// Checks run before any pixel changes, so a refused blit leaves the target as it was. Rotation is
// refused ahead of fills and copies.
HResult Surface::Blt(const TRect* dst, Surface* src, const TRect* srcRect, uint32_t flags, const BltFx* fx) {
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dcHeld_) return DDERR_SURFACEBUSY;
    TRect d = dst ? *dst : Bounds();
    if (flags & BLT_ROTATIONANGLE) return DDERR_NOROTATIONHW;
    if (flags & BLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        // A fill that lies wholly off a clipped primary surface succeeds without drawing. Without
        // this step RectInside would refuse it.
        if (clipper_ && IsPrimary()) d = IntersectRect(d, Bounds());
        if (d.IsEmpty() && clipper_ && IsPrimary()) return DD_OK;
        if (!RectInside(d, width_, height_)) return DDERR_INVALIDRECT;
        FillRect(d, fx->fillColor);
        if (IsPrimary()) PresentFrame(*this, d, d);
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->lost_) return DDERR_SURFACELOST;
    // A blit within one surface skips this test because its state was checked on entry.
    if (src != this && (src->locked_ || src->dcHeld_)) return DDERR_SURFACEBUSY;
    // Pixels are copied as raw bytes with no conversion, so the formats have to be equal.
    if (!(src->format_ == format_)) return DDERR_INVALIDPIXELFORMAT;
    TRect s = srcRect ? *srcRect : src->Bounds();
    if (!RectInside(s, src->width_, src->height_)) return DDERR_INVALIDRECT;
    if (d.IsEmpty()) return DDERR_INVALIDRECT;
    // Kept from before clipping, because PresentFrame is given the areas as the caller asked for
    // them, even when nothing lands on the surface.
    const TRect screenArea = d, sourceArea = s;
    if (!RectInside(d, width_, height_)) {
        if (!(clipper_ && IsPrimary())) return DDERR_INVALIDRECT;
        // Clipped by the window: cut source and destination alike (1:1 only; stretches are refused).
        if (d.Width() != s.Width() || d.Height() != s.Height()) return DDERR_INVALIDRECT;
        TRect c = IntersectRect(d, Bounds());
        if (c.IsEmpty()) {
            PresentFrame(*src, sourceArea, screenArea);
            return DD_OK;
        }
        // Each source edge moves by as much as the matching destination edge was cut. On a 640 x
        // 480 surface, destination -10,20,90,120 becomes 0,20,90,120, and source 0,0,100,100
        // becomes 10,0,100,100: both are 90 wide, so the copy stays 1:1.
        s = TRect{s.left + c.left - d.left, s.top + c.top - d.top, s.right - (d.right - c.right),
                 s.bottom - (d.bottom - c.bottom)};
        d = c;
    }
    // Asking for a keyed blit from a source without a key gives a plain copy.
    CopyRect(d, *src, s, (flags & BLT_KEYSRC) && src->hasKey_);
    if (IsPrimary()) PresentFrame(*src, sourceArea, screenArea);
    return DD_OK;
}

HResult Surface::Flip(uint32_t) {
    if (!IsPrimary() || !attached_) return DDERR_NOTFLIPPABLE;
    if (lost_ || attached_->lost_) return DDERR_SURFACELOST;
    if (locked_ || attached_->locked_) return DDERR_SURFACEBUSY;
    // The front takes the finished frame; the back buffer keeps it too, which the game never
    // relies on (it clears every frame).
    if (attached_->width_ == width_ && attached_->height_ == height_ && attached_->format_ == format_)
        pixels_ = attached_->pixels_;
    // The back buffer is presented even when its size or format differs from the front; in that
    // case the front's own pixels stay as they were.
    PresentFrame(*attached_, attached_->Bounds(), Bounds());
    return DD_OK;
}

HResult Surface::GetAttachedSurface(uint32_t caps, SurfacePtr& out) const {
    if (!attached_ || !(caps & SCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    out = attached_;
    return DD_OK;
}

HResult Surface::SetClipper(ClipperPtr clipper) {
    clipper_ = std::move(clipper);
    return DD_OK;
}

HResult Surface::GetDC(DeviceContext*& out) {
    out = nullptr;
    if (lost_) return DDERR_SURFACELOST;
    if (dcHeld_) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (bpp_ != 2) return DDERR_CANTCREATEDC;
    // Made on first use and kept for the surface's lifetime, so later calls hand out the same
    // object. The pen and brush are reset each time so that one user's choices don't carry over to
    // the next.
    if (!dc_) dc_ = std::make_unique<DeviceContext>(*this);
    dc_->SelectPen(Pen{});
    dc_->SelectBrush(Brush{});
    dcHeld_ = true;
    out = dc_.get();
    return DD_OK;
}

// Only the context handed out by GetDC is accepted. It isn't destroyed, so an old pointer still
// compares equal once the context is held again.
HResult Surface::ReleaseDC(DeviceContext* dc) {
    if (!dcHeld_ || dc != dc_.get()) return DDERR_NODC;
    dcHeld_ = false;
    return DD_OK;
}

// Writes 124 bytes: ten 4-byte fields, four key pairs (32), the pixel format (32), the caps (16)
// and the texture stage (4). Height comes before width. ReadSurfaceDesc must follow the same
// order.
void WriteSurfaceDesc(Stream& s, const SurfaceDesc& d) {
    s.WriteValue<uint32_t>(d.size);
    s.WriteValue<uint32_t>(d.flags);
    s.WriteValue<uint32_t>(d.height);
    s.WriteValue<uint32_t>(d.width);
    s.WriteValue<int32_t>(d.pitch);
    s.WriteValue<uint32_t>(d.backBufferCount);
    s.WriteValue<uint32_t>(d.refreshRate);
    s.WriteValue<uint32_t>(d.alphaBitDepth);
    s.WriteValue<uint32_t>(d.reserved);
    // Takes four bytes for the memory pointer whatever the platform's pointer size.
    s.WriteValue<uint32_t>(0);
    for (const ColorKey* k : {&d.ckDestOverlay, &d.ckDestBlt, &d.ckSrcOverlay, &d.ckSrcBlt}) {
        s.WriteValue<uint32_t>(k->low);
        s.WriteValue<uint32_t>(k->high);
    }
    const PixelFormat& f = d.pixelFormat;
    for (uint32_t v : {f.size, f.flags, f.fourCC, f.rgbBitCount, f.rMask, f.gMask, f.bMask, f.aMask}) s.WriteValue<uint32_t>(v);
    for (uint32_t v : {d.caps.caps, d.caps.caps2, d.caps.caps3, d.caps.caps4}) s.WriteValue<uint32_t>(v);
    s.WriteValue<uint32_t>(d.textureStage);
}

SurfaceDesc ReadSurfaceDesc(Stream& s) {
    SurfaceDesc d;
    d.size = s.ReadValue<uint32_t>();
    d.flags = s.ReadValue<uint32_t>();
    d.height = s.ReadValue<uint32_t>();
    d.width = s.ReadValue<uint32_t>();
    d.pitch = s.ReadValue<int32_t>();
    d.backBufferCount = s.ReadValue<uint32_t>();
    d.refreshRate = s.ReadValue<uint32_t>();
    d.alphaBitDepth = s.ReadValue<uint32_t>();
    d.reserved = s.ReadValue<uint32_t>();
    // The stored pointer value is read and dropped so that the colour keys start at the right
    // offset.
    s.ReadValue<uint32_t>();
    d.surface = nullptr;
    for (ColorKey* k : {&d.ckDestOverlay, &d.ckDestBlt, &d.ckSrcOverlay, &d.ckSrcBlt}) {
        k->low = s.ReadValue<uint32_t>();
        k->high = s.ReadValue<uint32_t>();
    }
    PixelFormat& f = d.pixelFormat;
    for (uint32_t* v : {&f.size, &f.flags, &f.fourCC, &f.rgbBitCount, &f.rMask, &f.gMask, &f.bMask, &f.aMask})
        *v = s.ReadValue<uint32_t>();
    for (uint32_t* v : {&d.caps.caps, &d.caps.caps2, &d.caps.caps3, &d.caps.caps4}) *v = s.ReadValue<uint32_t>();
    d.textureStage = s.ReadValue<uint32_t>();
    return d;
}

}  // namespace Platform
