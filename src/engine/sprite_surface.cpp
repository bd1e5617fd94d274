// Sprites on video memory: the surface blocks of the stored record, moving frames to keyed
// off-screen surfaces and textures, the list of surface owners, and drawing from there by blits
// and textured quads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/d3d_framework.h"
#include "engine/directx_errors.h"
#include "engine/font.h"
#include "engine/graphics_state.h"
#include "engine/lzrw1kh.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_display.h"
#include "engine/upright_quad.h"
#include "platform/d3d_device.h"
#include "platform/display.h"
#include "platform/pixel_blend.h"
#include "platform/rasterizer.h"
#include "platform/stream.h"
#include "platform/surface.h"

namespace Gfx {

using Data::CheckData;
using D3DFrame::D3DFramework;
using namespace Platform;

namespace {

// Sprites that keep their system copy while on video memory; guarded by the display's lock,
// since the loading worker moves sprites too.
std::vector<TSprite*>& Owners() {
    // Built on first use, so it is ready whatever order the program's static objects are set up
    // in.
    static std::vector<TSprite*> owners;
    return owners;
}

// Lists a sprite once however often it is added; a second entry would make RecreateAllSurfaces
// build its surfaces twice.
void AddOwner(TSprite* s) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    auto& o = Owners();
    if (std::find(o.begin(), o.end(), s) == o.end()) o.push_back(s);
}

// Does nothing for a sprite that is not listed, so callers need not ask first.
void RemoveOwner(TSprite* s) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    auto& o = Owners();
    o.erase(std::remove(o.begin(), o.end(), s), o.end());
}

}  // namespace

// Returns a copy, which stays steady while the list changes, but it does not keep the sprites
// alive once the lock is given up.
std::vector<TSprite*> SurfaceOwners() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    return Owners();
}

bool IsSurfaceOwner(const TSprite* sprite) {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    const auto& o = Owners();
    return std::find(o.begin(), o.end(), sprite) != o.end();
}

// ---- surface blocks ----

void TSprite::ReadSurfaceFrames(Stream& stream, int count) {
    // Only plain surfaces of the display's own 16-bit format, of bounded size and with tightly
    // packed rows, can be made soundly from a file.
    SpriteDisplayFormat display = CurrentSpriteDisplay();
    const PixelFormat& wanted = display.is565 ? FormatRGB565 : FormatRGB555;
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // All slots start as null, so when a later frame fails the ones not reached hold no surface.
    Surfaces.assign(size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        SurfaceDesc desc = ReadSurfaceDesc(stream);
        CheckData(desc.size == SurfaceDescStoredSize);
        CheckData(desc.width >= 1 && desc.height >= 1 && desc.width <= uint32_t(MaxSpriteSide) &&
                  desc.height <= uint32_t(MaxSpriteSide));
        CheckData(desc.pixelFormat == wanted && FormatWord == 16);
        const uint32_t linear = desc.LinearSize();
        // Multiplied in 64 bits so that large sides cannot wrap to a matching number. A 640 x 480
        // frame must state 614400 bytes.
        CheckData(uint64_t(linear) == uint64_t(desc.width) * desc.height * 2);
        // Tested before a surface is made, so a stream that is cut short fails without taking
        // video memory.
        CheckData(int64_t(linear) <= stream.Remaining());
        if (!display.present || !D3DFramework) throw Platform::Exception("Surface sprites need the display.");
        // The stored row length and memory kind belong to the surface that was written. They are
        // cleared so that the request leaves the pitch open and does not ask for system memory.
        desc.flags &= ~(SD_PITCH | SD_LINEARSIZE);
        desc.caps.caps &= ~SCAPS_SYSTEMMEMORY;
        desc.pitch = 0;
        SurfacePtr surface = D3DFramework->CreateSurface(desc);
        SurfaceDesc locked;
        HResult hr = surface->Lock(nullptr, locked, LOCK_WAIT);
        if (Failed(hr)) throw DXWin::EDirectXError("Surface lock failed.", hr);
        // The pixels are read in one block, which fits just when the rows have no padding. A 101 x
        // 10 surface with a pitch of 204 instead of 202 holds 2040 bytes against 2020 and is
        // refused.
        if (uint64_t(locked.pitch) * locked.height != linear) {
            surface->Unlock();
            throw Platform::Exception("Unequal surface sizes!");
        }
        try {
            stream.ReadBuffer(locked.surface, linear);
        } catch (...) {
            // The lock has to be given back before the error travels on, or the surface would stay
            // locked.
            surface->Unlock();
            throw;
        }
        surface->Unlock();
        Surfaces[size_t(i)] = surface;
    }
    // Set once all frames are in. With no pixel bytes in Frames, the second flag makes
    // MoveToSurface leave this sprite alone.
    Flags |= sfOnVideoMemory | sfSystemCopyFreed;
}

void TSprite::WriteSurfaceFrames(Stream& stream) const {
    // Every frame needs its surface, since that is where the pixels are taken from. A differing
    // count is refused before anything is written.
    if (Surfaces.size() != Frames.size()) throw EWriteError("Surface sprites can only be written from their surfaces.");
    for (const SurfacePtr& surface : Surfaces) {
        if (!surface) throw EWriteError("Surface sprites can only be written from their surfaces.");
        SurfaceDesc locked;
        HResult hr = surface->Lock(nullptr, locked, LOCK_WAIT);
        if (Failed(hr)) throw DXWin::EDirectXError("Surface lock failed.", hr);
        // Offset 16 holds the size of the memory that follows, not the pitch of a row.
        SurfaceDesc stored = locked;
        const uint32_t linear = uint32_t(locked.pitch) * locked.height;
        // Pitch and linear size share one field of the description, so the flag has to say which
        // of them it holds. The memory address means nothing in a stream, so its flag goes too.
        stored.flags = (stored.flags & ~(SD_PITCH | SD_LPSURFACE)) | SD_LINEARSIZE;
        stored.SetLinearSize(linear);
        try {
            WriteSurfaceDesc(stream, stored);
            stream.WriteBuffer(locked.surface, linear);
        } catch (...) {
            surface->Unlock();
            throw;
        }
        surface->Unlock();
    }
}

// ---- video memory ----

void TSprite::CreateSurfaces() {
    // Without a framework the sprite stays as it is and is drawn from its system copy. Otherwise a
    // blended sprite gets a texture per drawable frame and a plain one an off-screen surface. The
    // frames must still hold their pixel bytes, because both kinds are built from them.
    if (!D3DFramework) return;
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    const int drawable = DrawableFrames();
    Surfaces.assign(size_t(drawable), nullptr);
    const int w = Width, h = Height;
    // A frame of no pixels is valid data that draws nothing: it gets no surface (every drawing
    // routine returns before it would look for one).
    if (w <= 0 || h <= 0) {
        // Counts as moved although all its slots are null, so MoveToSurface does not try again.
        Flags |= sfOnVideoMemory;
        return;
    }
    if (IsBlended()) {
        PixelFormat format;
        TextureFormatChooser(format);
        for (int i = 0; i < drawable; ++i) {
            SurfacePtr texture = D3DFramework->CreateTexture(w, h, 0, &format);
            const TFrame& f = Frames[size_t(i)];
            const size_t pixels = size_t(w) * size_t(h);
            // The texture can have other sides than asked for, so its real size decides between a
            // plain upload and scaling down.
            const int W = texture->Width(), H = texture->Height();
            const bool fits = w <= W && h <= H;
            // Raw frames that fit upload straight from their bytes; the others through a buffer,
            // filled whole below (zeros where the frame holds no picture), so not cleared first.
            if (fits && Encoding() != encLZRW1KH && f.PixelData.size() >= pixels * 4) {
                // ScaleX and ScaleY tell the drawing methods how many texels stand for one frame
                // pixel; 1 means they match one to one.
                ScaleX = ScaleY = 1.0f;
                UploadARGB(*texture, f.PixelData.data(), w, h);
                Surfaces[size_t(i)] = texture;
                continue;
            }
            std::unique_ptr<uint32_t[]> source(new uint32_t[pixels]);
            // Compressed frames are one chunk sequence, whatever the composition byte says.
            if (Encoding() == encLZRW1KH) {
                // Anything but the full number of bytes counts as a failure. The buffer was not
                // cleared, so a half-filled one would show stray memory; it is zeroed whole, and
                // texels of 0 draw nothing.
                if (DecompressChunkSequence(f.PixelData.data(), f.PixelData.size(),
                                            reinterpret_cast<uint8_t*>(source.get()), pixels * 4) != int64_t(pixels * 4))
                    std::memset(source.get(), 0, pixels * 4);
            } else if (f.PixelData.size() >= pixels * 4) {
                std::memcpy(source.get(), f.PixelData.data(), pixels * 4);
            } else {
                std::memset(source.get(), 0, pixels * 4);
            }
            if (!fits) {
                // Each side shrinks on its own, and just when it is too long. A 300 x 200 frame in
                // a 256 x 256 texture becomes 256 x 200, with ScaleX about 0.853 and ScaleY 1.
                const int tw = std::min(w, W), th = std::min(h, H);
                ScaleX = float(tw) / float(w);
                ScaleY = float(th) / float(h);
                std::vector<uint32_t> scaled(size_t(tw) * size_t(th));
                ScaleNearest(source.get(), w, h, scaled.data(), tw, th);
                // Width times scale can land a hair beside the whole number, so it is rounded, and
                // min keeps the result inside the scaled buffer. In the example above, 300 times
                // 0.853 comes back to 256.
                const int uw = std::min(tw, int(std::floor(float(w) * ScaleX + 0.5f)));
                const int uh = std::min(th, int(std::floor(float(h) * ScaleY + 0.5f)));
                // The buffer is tw wide; upload from it with its own row length.
                std::vector<uint32_t> packed(size_t(uw) * size_t(uh));
                for (int y = 0; y < uh; ++y)
                    std::memcpy(&packed[size_t(y) * uw], &scaled[size_t(y) * tw], size_t(uw) * 4);
                UploadARGB(*texture, packed.data(), uw, uh);
            } else {
                ScaleX = ScaleY = 1.0f;
                UploadARGB(*texture, source.get(), w, h);
            }
            Surfaces[size_t(i)] = texture;
        }
    } else {
        for (int i = 0; i < drawable; ++i) {
            SurfacePtr surface = D3DFramework->CreateOffscreenSurface(w, h);
            if (HasColorKey()) {
                // Low and high end are the same, so exactly one colour is transparent.
                Platform::ColorKey key{this->ColorKey, this->ColorKey};
                surface->SetColorKey(CKEY_SRCBLT, &key);
                BltFx fx;
                fx.fillColor = this->ColorKey;
                // Filling with the key first makes the pixels the frame does not paint transparent
                // in later blits. Without it they would show whatever the new surface's memory
                // held.
                surface->Blt(nullptr, nullptr, nullptr, BLT_COLORFILL | BLT_WAIT, &fx);
            } else {
                surface->SetColorKey(CKEY_SRCBLT, nullptr);
            }
            // A delta frame holds changes to the one before it, so that picture is copied in
            // first, key-coloured pixels included. This is why frames are built in ascending order
            // and each surface is stored before the next turn.
            if (Composition() == compDelta && i > 0 && Surfaces[size_t(i - 1)])
                surface->Blt(nullptr, Surfaces[size_t(i - 1)].get(), nullptr, BLT_WAIT, nullptr);
            Surfaces[size_t(i)] = surface;
            // Flag bit 1 is not set yet, so this is the software path into the locked surface.
            Draw(surface.get(), i, 0, 0, nullptr);
        }
    }
    Flags |= sfOnVideoMemory;
}

void TSprite::DestroySurfaces() {
    // Covers and prepared texels are derived from the surfaces and must go with them. CoverOf and
    // PreparedTexture compare just the number of surfaces, so after a rebuild with the same count
    // they would answer from the old texels. The owner list is left alone, which lets
    // ReleaseAllSurfaces call this while walking it.
    covers_.clear();
    coverJudged_.clear();
    preparedTextures_.clear();
    Surfaces.clear();
    Flags &= ~sfOnVideoMemory;
}

void TSprite::ReleaseSurfaces() {
    // Unlike DestroySurfaces, this also takes the sprite off the owner list, so it must not be
    // called from a loop over that list.
    if (!Surfaces.empty() || OnVideoMemory()) DestroySurfaces();
    // Also when the system copy was freed: a destroyed sprite must never stay listed.
    RemoveOwner(this);
}

void TSprite::RecreateSurfaces() {
    // Tested before anything is destroyed: without a framework the present surfaces would be lost
    // with no way to build new ones.
    if (!D3DFramework) return;
    DestroySurfaces();
    CreateSurfaces();
}

void TSprite::RestoreSurfaces() {
    // Rebuilds from the system copy instead of reviving the old surfaces, and passes over sprites
    // that were not on video memory.
    if (OnVideoMemory()) RecreateSurfaces();
}

void TSprite::MoveToSurface(bool freeSystemCopy) {
    // A sprite already moved is left as it is, even if this call asks for its system copy to be
    // freed.
    if (!D3DFramework || OnVideoMemory()) return;
    // Shadows need software drawing: such sprites stay in system memory.
    if (!IsBlended() && HasShadowKey()) return;
    if (Flags & sfSystemCopyFreed) return;  // nothing left to build from
    // The surfaces are built from the frames' bytes, so this must come before those bytes are
    // dropped below.
    CreateSurfaces();
    ForgetPreparedFrames();  // drawn from the surfaces from now on
    if (!freeSystemCopy) {
        // With its system copy kept, the sprite can be rebuilt after a display change; being
        // listed is what makes the functions for all surfaces reach it.
        AddOwner(this);
        return;
    }
    // Once its bytes are gone the sprite cannot be rebuilt from them, so it must not be on the
    // list that RecreateAllSurfaces works through.
    RemoveOwner(this);
    for (TFrame& f : Frames) {
        // clear alone keeps the vector's memory; shrink_to_fit asks for it to be given back.
        f.PixelData.clear();
        f.PixelData.shrink_to_fit();
        f.ShadowData.clear();
        f.ShadowData.shrink_to_fit();
    }
    Flags |= sfSystemCopyFreed;
}

void ReleaseAllSurfaces() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // DestroySurfaces and not ReleaseSurfaces: the latter would erase from the list being walked,
    // and the sprites must stay listed for RecreateAllSurfaces to find them.
    for (TSprite* s : Owners()) s->DestroySurfaces();
    for (TFont* f : FontCacheSnapshot()) f->DestroyCache();
}

void RecreateAllSurfaces() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    // CreateSurfaces takes the display's lock again, which works because the lock is recursive.
    for (TSprite* s : Owners()) s->CreateSurfaces();
    for (TFont* f : FontCacheSnapshot()) f->BuildCache();
}

void RestoreAllSurfaces() {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    for (TSprite* s : Owners()) s->RestoreSurfaces();
    for (TFont* f : FontCacheSnapshot()) f->RestoreCache();
}

// Finds two rectangles of a frame: Drawn holds every pixel that drawing may change, and Open every
// pixel where the target may still show through. Inside the frame but outside Open, whatever lies
// beneath is hidden. When nothing can be told, both are the whole frame, the answer that promises
// least.
TSprite::FrameCover TSprite::CoverOf(int frame) const {
    const TRect whole{0, 0, Width, Height};
    FrameCover cover{whole, whole};
    if (!IsBlended()) {
        // A plain frame that covers everything has nothing open; its Drawn stays the whole frame.
        if (CoversWholly(frame)) cover.Open = TRect{};
        return cover;
    }
    if (!OnVideoMemory() || frame < 0 || size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)]) return cover;
    // A texture scaled to fit holds other texels than the frame's pixels: taken as it is.
    if (ScaleX != 1.0f || ScaleY != 1.0f) return cover;
    // A changed number of surfaces throws away all earlier answers. Both vectors are resized
    // together, as they share the frame index.
    if (coverJudged_.size() != Surfaces.size()) {
        coverJudged_.assign(Surfaces.size(), false);
        covers_.assign(Surfaces.size(), FrameCover{});
    }
    if (coverJudged_[size_t(frame)]) return covers_[size_t(frame)];
    const Surface& texture = *Surfaces[size_t(frame)];
    const int w = std::min<int>(Width, texture.Width()), h = std::min<int>(Height, texture.Height());
    // With premultiplied blending, alpha 255 leaves nothing of the target. The other modes add to
    // it, so there every texel counts as open.
    const bool hides = BlendMode() == blendPremultiplied;
    // Inside out on purpose, so that the first texel sets all four sides: one at (5, 3) gives {5,
    // 3, 6, 4}. Right and bottom are exclusive.
    TRect drawn{w, h, 0, 0}, open{w, h, 0, 0};
    auto grow = [](TRect& r, int x, int y) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
    };
    const int bpp = texture.BytesPerPixel();
    const bool argb = texture.Format() == Platform::FormatA8R8G8B8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cleared first, because a 16-bit texel fills just two of the four bytes.
            uint32_t raw = 0;
            std::memcpy(&raw, texture.Pixels() + size_t(y) * size_t(texture.Pitch()) + size_t(x) * size_t(bpp),
                        size_t(bpp));
            const uint32_t texel = argb ? raw : Platform::UnpackARGB(raw, texture.Format());
            // A texel of 0 leaves the target unchanged in each blend mode. One with alpha 0 but
            // some colour still counts, as premultiplied blending adds that colour.
            if (texel != 0) grow(drawn, x, y);
            if (!hides || texel >> 24 != 0xFF) grow(open, x, y);
        }
    // The frame's pixels beyond the texture (none when it fits) are drawn as its edge: left as they were.
    if (w < Width || h < Height) drawn = open = whole;
    // A rectangle that no texel has grown is still inside out; it becomes a plain empty one.
    cover.Drawn = drawn.IsEmpty() ? TRect{} : drawn;
    cover.Open = open.IsEmpty() ? TRect{} : open;
    covers_[size_t(frame)] = cover;
    coverJudged_[size_t(frame)] = true;
    return cover;
}

const PreparedTexels565& TSprite::PreparedTexture(int frame) const {
    // Prepared forms are made on first use and kept per frame. The caller must pass a frame that
    // has a surface, which DirectTexture checks, as nothing is tested here. The returned reference
    // lasts until the surfaces are destroyed.
    if (preparedTextures_.size() != Surfaces.size()) preparedTextures_.assign(Surfaces.size(), nullptr);
    auto& prepared = preparedTextures_[size_t(frame)];
    if (!prepared) {
        const Surface& texture = *Surfaces[size_t(frame)];
        prepared = std::make_shared<const PreparedTexels565>(texture.Pixels(), size_t(texture.Pitch()), texture.Width(),
                                                            texture.Height());
    }
    return *prepared;
}

bool TSprite::IsSolidColour(int frame, uint16_t& value) const {
    // Answers true just for a complete, raw 16-bit frame whose bytes are still in system memory;
    // in the other cases value is left untouched.
    if (Width <= 0 || Height <= 0 || frame < 0 || frame >= DrawableFrames()) return false;
    if (Composition() != compComplete || IsBlended() || HasShadowKey() || BitsPerPixel() != 16 ||
        Encoding() != encRaw || (Flags & sfSystemCopyFreed))
        return false;
    const TFrame& f = Frames[size_t(frame)];
    const size_t bytes = size_t(Width) * size_t(Height) * 2;
    if (f.PixelData.size() < bytes) return false;
    // Every pixel is the first one when the pixels equal themselves one pixel on.
    const uint8_t* p = f.PixelData.data();
    // For three pixels this compares bytes 0 to 3 with 2 to 5, so the first equals the second and
    // the second the third. A single pixel compares no bytes and passes.
    if (std::memcmp(p, p + 2, bytes - 2) != 0) return false;
    uint16_t first;
    std::memcpy(&first, p, 2);
    // A frame filled with the key colour draws nothing, so it is no solid colour.
    if (HasColorKey() && first == (ColorKey & 0xFFFF)) return false;
    value = first;
    return true;
}

// ---- drawing from video memory ----

namespace {

Device3DPtr CurrentDevice() { return D3DFramework ? D3DFramework->GetDevice() : nullptr; }

// The source and destination factors of a blend byte.
struct BlendFactors {
    uint32_t source, destination;
};

// Premultiplied gives source + target * (1 - alpha), additive source * alpha + target, and other
// blend bytes source + target. For example, a premultiplied colour of 64 at alpha 128 over 200
// gives about 64 + 100 = 164.
BlendFactors FactorsOf(uint8_t blend) {
    if (blend == blendPremultiplied) return {BLEND_ONE, BLEND_INVSRCALPHA};
    if (blend == blendAdditive) return {BLEND_SRCALPHA, BLEND_ONE};
    return {BLEND_ONE, BLEND_ONE};
}

void SetBlendStates(Device3D& device, uint8_t blend) {
    const BlendFactors f = FactorsOf(blend);
    device.SetRenderState(RS_ALPHABLENDENABLE, 1);
    device.SetRenderState(RS_SRCBLEND, f.source);
    device.SetRenderState(RS_DESTBLEND, f.destination);
}

void SetFilter(Device3D& device, uint32_t filter) {
    device.SetTextureStageState(0, TSS_MINFILTER, filter);
    device.SetTextureStageState(0, TSS_MAGFILTER, filter);
}

// A fan of four corners makes the triangles 0-1-2 and 0-2-3, so the corners must follow the
// outline. D3DFramework is not tested here: callers have already got their device from it.
HResult DrawQuad(Device3D& device, const SurfacePtr& texture, const QuadVertex (&q)[4]) {
    D3DFramework->SetTexture(texture, 0);
    TLVertex v[4];
    ToVertices(q, v);
    return device.DrawPrimitive(PT_TRIANGLEFAN, FVF_TLVERTEX, v, 4, 0);
}

// The clip can narrow the surface's own bounds but not widen them, so results always lie on the
// surface.
TRect BoundsOf(Surface* surface, const TRect* clip) {
    TRect b = surface->Bounds();
    return clip ? IntersectRect(b, *clip) : b;
}

// Limits a position to about 268 million either way, which leaves room to add a sprite's size
// without overflowing an int.
int Clamp(int v) { return std::clamp(v, -(1 << 28), 1 << 28); }

}  // namespace

// Cuts the frame to what can be seen, then takes one of three ways: decoding into the locked
// surface when the sprite is in system memory, a blit for a plain surface, or a textured quad for
// a blended one. Nothing to draw counts as success, a frame out of range as an error.
// CreateSurfaces uses the first way to fill its new surfaces.
HResult TSprite::Draw(Surface* surface, int frame, int x, int y, const TRect* clip) {
    if (Width == 0 || Height == 0 || !surface) return DD_OK;
    if (frame < 0 || frame >= DrawableFrames()) return DDERR_INVALIDPARAMS;
    x = Clamp(x);
    y = Clamp(y);
    const TRect dest{x, y, x + Width, y + Height};
    const TRect visible = IntersectRect(BoundsOf(surface, clip), dest);
    if (visible.IsEmpty()) return DD_OK;

    if (!OnVideoMemory()) {
        SurfaceDesc locked;
        // Just the visible part is locked, so the memory begins at its top left corner and the
        // frame's position is passed relative to that. A sprite at x -10 on an unclipped surface
        // is thus decoded at -10, with its first ten columns cut off.
        HResult hr = surface->Lock(&visible, locked, LOCK_WAIT);
        if (Failed(hr)) return hr;
        locked.width = uint32_t(visible.Width());
        locked.height = uint32_t(visible.Height());
        DrawToLockedSurface(locked, frame, x - visible.left, y - visible.top, nullptr);
        return surface->Unlock(&visible);
    }
    if (size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)]) return DDERR_INVALIDPARAMS;
    const SurfacePtr& source = Surfaces[size_t(frame)];
    const bool whole = visible == dest;
    if (!IsBlended()) {
        const uint32_t flags = BLT_WAIT | (HasColorKey() ? BLT_KEYSRC : 0);
        if (whole) return surface->Blt(&dest, source.get(), nullptr, flags, nullptr);
        // The visible part in the frame's own pixels: a 100 wide sprite at x -10 shows 0 to 90 and
        // reads columns 10 to 100.
        TRect src{visible.left - x, visible.top - y, visible.right - x, visible.bottom - y};
        return surface->Blt(&visible, source.get(), &src, flags, nullptr);
    }
    // For blended sprites surface has given the bounds and no more; the quad goes to the device's
    // current render target.
    Device3DPtr device = CurrentDevice();
    if (!device) return DDERR_NOTINITIALIZED;
    SetBlendStates(*device, BlendMode());
    QuadVertex q[4];
    // UprightQuad fills the corners and returns the filter that suits them, so it has to run
    // before DrawQuad.
    SetFilter(*device, UprightQuad(*this, *source, x, y, visible, q));
    return DrawQuad(*device, source, q);
}

// Reads target, viewport and pixel centre once for a series of draws. If the device or a usable
// target is missing, target_ is not set and DirectTexture sends each frame down the ordinary path.
TBlendedDrawing::TBlendedDrawing() : device_(CurrentDevice()) {
    if (!device_) return;
    const SurfacePtr target = device_->GetRenderTarget();
    Viewport vp;
    device_->GetViewport(vp);
    // A target the device would refuse leaves every frame to Draw, which answers for it.
    if (!target || target->IsLocked() || Failed(target->IsLost())) return;
    // Borrowed, not owned: the device must keep the same render target while this object draws.
    target_ = target.get();
    target565_ = target->Format() == FormatRGB565;
    viewport_ = TRect{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    pixelCenter_ = device_->PixelCenter();
    mappings_.Reset(*target, viewport_, pixelCenter_);
}

TBlendedDrawing::~TBlendedDrawing() { Settle(); }

// Direct draws bypass the device, so its states lag behind. This writes the ones the last such
// draw would have left, for later drawing to find. A second call does nothing. lastTexture_ points
// into a sprite's Surfaces, so those must not be destroyed or rebuilt before this has run.
void TBlendedDrawing::Settle() {
    if (!lastTexture_) return;
    SetBlendStates(*device_, lastBlend_);
    SetFilter(*device_, lastFilter_);
    D3DFramework->SetTexture(*lastTexture_, 0);
    lastTexture_ = nullptr;
}

// Null means the frame must take the ordinary path, where TSprite::Draw gives the proper answer
// for a bad frame, a lost texture or a plain sprite.
const Surface* TBlendedDrawing::DirectTexture(const TSprite& s, const Surface* surface, int frame) const {
    const bool direct = target_ && surface && s.Width != 0 && s.Height != 0 && s.IsBlended() && s.OnVideoMemory() &&
                        frame >= 0 && frame < s.DrawableFrames() && size_t(frame) < s.Surfaces.size() &&
                        s.Surfaces[size_t(frame)];
    const Surface* texture = direct ? s.Surfaces[size_t(frame)].get() : nullptr;
    return texture && !texture->IsLocked() && !Failed(texture->IsLost()) ? texture : nullptr;
}

// Draws two frames on the same spot as Draw(under) and then Draw(over) would, but in one pass when
// it can. That needs a 565 target and two premultiplied sprites of the same size; otherwise it
// falls back to the two calls.
void TBlendedDrawing::DrawLayered(TSprite& under, TSprite& over, Surface* surface, int frame, int x, int y,
                                  const TRect* clip) {
    const Surface* lowerTexture = DirectTexture(under, surface, frame);
    const Surface* upperTexture = DirectTexture(over, surface, frame);
    if (lowerTexture && upperTexture && target565_ && under.BlendMode() == blendPremultiplied &&
        over.BlendMode() == blendPremultiplied && under.Width == over.Width && under.Height == over.Height) {
        const int cx = Clamp(x), cy = Clamp(y);
        const TRect visible = IntersectRect(BoundsOf(surface, clip), TRect{cx, cy, cx + under.Width, cy + under.Height});
        if (visible.IsEmpty()) return;
        TexelMapping lower, upper;
        uint32_t lowerFilter = 0, upperFilter = 0;
        // One loop serves both layers, so both must map to the same target pixels. Nothing has
        // been painted yet if a test fails here, so the fallback below can still draw both.
        if (mappings_.Find(under, *lowerTexture, cx, cy, visible, lower, lowerFilter) &&
            mappings_.Find(over, *upperTexture, cx, cy, visible, upper, upperFilter) && lower.pixels == upper.pixels) {
            // Bytes from one target row to the next; a pixel takes two bytes, so the first one
            // lies at top * pitch + left * 2.
            const size_t pitch = size_t(target_->Pitch());
            PreparedTexels565::BlendLayered(
                under.PreparedTexture(frame), lower.column, lower.row, over.PreparedTexture(frame), upper.column,
                upper.row, target_->Pixels() + size_t(upper.pixels.top) * pitch + size_t(upper.pixels.left) * 2, pitch,
                upper.pixels.Width(), upper.pixels.Height());
            // Just the upper layer is remembered: drawn separately, it would come last and leave
            // its states on the device.
            lastTexture_ = &over.Surfaces[size_t(frame)];
            lastBlend_ = over.BlendMode();
            lastFilter_ = upperFilter;
            return;
        }
    }
    // The order matters, since the upper frame blends with what the lower one left.
    Draw(under, surface, frame, x, y, clip);
    Draw(over, surface, frame, x, y, clip);
}

void TBlendedDrawing::Draw(TSprite& s, Surface* surface, int frame, int x, int y, const TRect* clip) {
    const Surface* texture = DirectTexture(s, surface, frame);
    if (!texture) {
        // The states still owed by direct draws go out first, so the device sees them in the same
        // order as if it had done all the drawing.
        Settle();
        s.Draw(surface, frame, x, y, clip);
        return;
    }
    // As Draw and the device would draw it.
    x = Clamp(x);
    y = Clamp(y);
    const TRect visible = IntersectRect(BoundsOf(surface, clip), TRect{x, y, x + s.Width, y + s.Height});
    // Leaves the remembered states alone, just as TSprite::Draw returns before touching the device
    // when nothing is visible.
    if (visible.IsEmpty()) return;
    TexelMapping mapping;
    uint32_t filter = 0;
    // Find supplies the mapping and the filter. When it cannot, or target or blend mode do not
    // suit, the branch below works out the filter itself.
    if (target565_ && s.BlendMode() == blendPremultiplied && mappings_.Find(s, *texture, x, y, visible, mapping, filter)) {
        // The rasteriser would blend these texels one a pixel: from the prepared form instead.
        const size_t pitch = size_t(target_->Pitch());
        s.PreparedTexture(frame).Blend(
            mapping.column, mapping.row,
            target_->Pixels() + size_t(mapping.pixels.top) * pitch + size_t(mapping.pixels.left) * 2, pitch,
            mapping.pixels.Width(), mapping.pixels.Height());
    } else {
        QuadVertex q[4];
        RasterState state;
        // The states go to the rasteriser in a struct, not through the device, and the filter is
        // also kept for Settle.
        state.minFilter = state.magFilter = filter = UprightQuad(s, *texture, x, y, visible, q);
        const BlendFactors f = FactorsOf(s.BlendMode());
        state.alphaBlend = true;
        state.srcBlend = f.source;
        state.destBlend = f.destination;
        state.pixelCenter = pixelCenter_;
        TLVertex v[4];
        ToVertices(q, v);
        RasterizeTriangleFan(*target_, viewport_, v, 4, texture, state);
    }
    // Settle needs the shared pointer itself to hand to SetTexture, so its address in the sprite
    // is kept and not the bare texture.
    lastTexture_ = &s.Surfaces[size_t(frame)];
    lastBlend_ = s.BlendMode();
    lastFilter_ = filter;
}

// Draws a blended sprite mirrored left to right. A sprite that is not on video memory is not drawn
// at all.
void TSprite::DrawFromSurface(Surface* surface, int frame, int x, int y, const TRect* clip) {
    if (!OnVideoMemory() || !IsBlended()) {
        // A sprite with blend byte 0 is blitted as it is: the blitter has no mirroring.
        if (OnVideoMemory()) Draw(surface, frame, x, y, clip);
        return;
    }
    if (Width == 0 || Height == 0 || !surface || frame < 0 || frame >= DrawableFrames()) return;
    if (size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)]) return;
    x = Clamp(x);
    y = Clamp(y);
    const TRect dest{x, y, x + Width, y + Height};
    const TRect visible = IntersectRect(BoundsOf(surface, clip), dest);
    if (visible.IsEmpty()) return;
    Device3DPtr device = CurrentDevice();
    if (!device) return;
    const SurfacePtr& source = Surfaces[size_t(frame)];
    SetBlendStates(*device, BlendMode());
    const float T = TexelOffset, W = float(source->Width()), H = float(source->Height());
    // Turns a frame edge, in pixels, into a texture coordinate: shifted by TexelOffset, scaled to
    // texels, then divided by the texture's size. Edge 0 stays at exactly 0.
    auto u = [&](int p) { return p == 0 ? 0.0f : (float(p) - T) * ScaleX / W; };
    auto v = [&](int p) { return p == 0 ? 0.0f : (float(p) - T) * ScaleY / H; };
    // Mirrored: the part of the frame seen at the visible rectangle's left comes from its right.
    // A partly visible sprite is thus drawn as a true mirror of the whole one, cut at the edge;
    // a sound choice, kept on purpose (mirroring only the visible part would show other pixels).
    const int sl = x + Width - visible.right, sr = x + Width - visible.left;
    const int st = visible.top - y, sb = visible.bottom - y;
    const float l = float(visible.left), t = float(visible.top), r = float(visible.right), b = float(visible.bottom);
    QuadVertex q[4] = {{l, t, u(sr), v(st)}, {r, t, u(sl), v(st)}, {r, b, u(sl), v(sb)}, {l, b, u(sr), v(sb)}};
    // Unscaled texels match pixels one to one and need no smoothing; a frame shrunk to fit its
    // texture is being enlarged again here.
    SetFilter(*device, (ScaleX != 1.0f || ScaleY != 1.0f) ? TFILTER_LINEAR : TFILTER_POINT);
    DrawQuad(*device, source, q);
}

HResult TSprite::DrawStretched(Surface* surface, int frame, const TRect& destination, const TRect* clip,
                               bool useColorKey) {
    if (!OnVideoMemory() || !surface || Width == 0 || Height == 0) return DD_OK;
    if (frame < 0 || frame >= DrawableFrames() || size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)])
        return DDERR_INVALIDPARAMS;
    const TRect bounds = BoundsOf(surface, clip);
    // All or nothing: a destination that reaches past the bounds is not cut but left undrawn, and
    // still reported as success.
    if (destination.IsEmpty() || IntersectRect(bounds, destination) != destination) return DD_OK;
    const SurfacePtr& source = Surfaces[size_t(frame)];
    if (!IsBlended()) {
        TRect src{0, 0, Width, Height};
        const uint32_t flags = BLT_WAIT | (useColorKey && HasColorKey() ? BLT_KEYSRC : 0);
        return surface->Blt(&destination, source.get(), &src, flags, nullptr);
    }
    Device3DPtr device = CurrentDevice();
    if (!device) return DDERR_NOTINITIALIZED;
    SetBlendStates(*device, BlendMode());
    const float T = TexelOffset;
    // The share of the texture the frame fills: 100 pixels at scale 1 in a texture 128 wide give U
    // = 0.78125. Going up to 1 would draw the unused rest as well.
    const float U = float(Width) * ScaleX / float(source->Width()), V = float(Height) * ScaleY / float(source->Height());
    const float l = float(destination.left) + T, t = float(destination.top) + T;
    const float r = float(destination.right) + T, b = float(destination.bottom) + T;
    QuadVertex q[4] = {{l, t, 0, 0}, {r, t, U, 0}, {r, b, U, V}, {l, b, 0, V}};
    SetFilter(*device, TFILTER_LINEAR);
    HResult hr = DrawQuad(*device, source, q);
    // Puts point sampling back, so that linear filtering does not carry over to drawing that sets
    // no filter of its own.
    SetFilter(*device, TFILTER_POINT);
    return hr;
}

// Draws the frame turned by angle, in radians, and scaled, without a clip. The two kinds turn
// about different points: a plain sprite has its middle at (x, y), a blended one its hot spot.
HResult TSprite::DrawRotated(Surface* surface, int frame, int x, int y, float angle, float scaleX, float scaleY) {
    if (!OnVideoMemory() || Width == 0 || Height == 0) return DD_OK;
    if (frame < 0 || frame >= DrawableFrames() || size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)])
        return DDERR_INVALIDPARAMS;
    const SurfacePtr& source = Surfaces[size_t(frame)];
    if (!IsBlended()) {
        if (!surface) return DDERR_INVALIDPARAMS;
        // The right half is Width - Width / 2 so that odd sizes lose no pixel: a width of 5 at x
        // 10 and scale 1 spans 8 to 13.
        TRect dest{int(float(x) - scaleX * float(Width / 2)), int(float(y) - scaleY * float(Height / 2)),
                   int(float(x) + scaleX * float(Width - Width / 2)), int(float(y) + scaleY * float(Height - Height / 2))};
        TRect src{0, 0, Width, Height};
        BltFx fx;
        // The blitter counts in hundredths of a degree: pi / 2 becomes 9000.
        fx.rotationAngle = int32_t(double(angle) * 18000.0 / 3.14159265358979323846);
        const uint32_t flags = BLT_WAIT | BLT_ROTATIONANGLE | (HasColorKey() ? BLT_KEYSRC : 0);
        return surface->Blt(&dest, source.get(), &src, flags, &fx);
    }
    Device3DPtr device = CurrentDevice();
    if (!device) return DDERR_NOTINITIALIZED;
    SetBlendStates(*device, BlendMode());
    const float T = TexelOffset, c = std::cos(angle), s = std::sin(angle);
    // Corners are measured from the hot spot, so the turn below leaves the hot spot itself at (x,
    // y).
    const float left = -float(HotX) * scaleX, top = -float(HotY) * scaleY;
    const float right = left + float(Width) * scaleX, bottom = top + float(Height) * scaleY;
    const float U = float(Width) * ScaleX / float(source->Width()), V = float(Height) * ScaleY / float(source->Height());
    auto at = [&](float cx, float cy, float u, float v) {
        // Turns first and moves afterwards; the other way round the sprite would swing about the
        // screen's origin. As y grows downwards, a positive angle turns clockwise.
        float px = cx * c;
        px = px - cy * s;
        px = px + float(x);
        float py = cx * s;
        py = py + cy * c;
        py = py + float(y);
        return QuadVertex{px + T, py + T, u, v};
    };
    QuadVertex q[4] = {at(left, top, 0, 0), at(right, top, U, 0), at(right, bottom, U, V), at(left, bottom, 0, V)};
    SetFilter(*device, TFILTER_LINEAR);
    HResult hr = DrawQuad(*device, source, q);
    SetFilter(*device, TFILTER_POINT);
    return hr;
}

// Stretches a frame from one point to the other, with the line between them as its middle. Equal
// points are refused, because the direction is found by dividing by the length. orientation picks
// which side of the frame lies at the start.
void TSprite::DrawBeam(int frame, int x1, int y1, int x2, int y2, int orientation) {
    if (!IsBlended() || !OnVideoMemory() || (x1 == x2 && y1 == y2)) return;
    if (orientation < 0 || orientation > 3) return;
    if (frame < 0 || frame >= DrawableFrames() || size_t(frame) >= Surfaces.size() || !Surfaces[size_t(frame)]) return;
    Device3DPtr device = CurrentDevice();
    if (!device) return;
    const SurfacePtr& source = Surfaces[size_t(frame)];
    const float Sx = float(x1) - 0.5f, Sy = float(y1) - 0.5f, Ex = float(x2) - 0.5f, Ey = float(y2) - 0.5f;
    const float dx = Ex - Sx, dy = Ey - Sy;
    const float L = std::sqrt(dx * dx + dy * dy);
    // The direction as a vector of length 1: from (0, 0) to (30, 40), L is 50, c is 0.6 and s is
    // 0.8.
    const float c = dx / L, s = dy / L;
    // Half the thickness, taken from the frame side that lies across the beam: its width for
    // orientations 1 and 3, else its height. The halving is in whole pixels, so a side of 5 gives
    // a beam 4 thick.
    const float h = float((orientation == 1 || orientation == 3) ? Width / 2 : Height / 2);
    const float T = TexelOffset;
    // along runs from the start towards the end, across at a right angle to it, so the corners can
    // be given as if the beam lay flat.
    auto at = [&](float along, float across) {
        float px = Sx + along * c;
        px = px - across * s;
        float py = Sy + along * s;
        py = py + across * c;
        return std::pair<float, float>(px + T, py + T);
    };
    const float U = float(Width) * ScaleX / float(source->Width()), V = float(Height) * ScaleY / float(source->Height());
    // Each row is the one before moved on by one corner, a quarter turn of the picture. In row 0
    // the frame's width runs along the beam, in row 1 its height; rows 2 and 3 are the same two
    // reversed.
    const float uv[4][4][2] = {
        {{0, 0}, {U, 0}, {U, V}, {0, V}},
        {{U, 0}, {U, V}, {0, V}, {0, 0}},
        {{U, V}, {0, V}, {0, 0}, {U, 0}},
        {{0, V}, {0, 0}, {U, 0}, {U, V}},
    };
    // In the same order round the outline as the rows of uv, since both are read with one index.
    const std::pair<float, float> corners[4] = {at(0, -h), at(L, -h), at(L, h), at(0, h)};
    QuadVertex q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = {corners[i].first, corners[i].second, uv[orientation][i][0], uv[orientation][i][1]};
    SetBlendStates(*device, BlendMode());
    SetFilter(*device, TFILTER_LINEAR);
    DrawQuad(*device, source, q);
    SetFilter(*device, TFILTER_POINT);
}

}  // namespace Gfx
