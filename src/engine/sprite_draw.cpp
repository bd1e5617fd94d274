// Software drawing of sprites from their frame buffers into locked surfaces and bitmaps.
#include <algorithm>
#include <cstring>

#include "engine/lzrw1kh.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "engine/sprite_display.h"
#include "engine/unaligned_words.h"
#include "platform/bitmap.h"
#include "platform/pixel_blend.h"

namespace Gfx {

using Platform::TRect;

// Destination pixels as plain memory, whether they come from a locked surface or a bitmap. At does
// no bounds check, so callers clip first. With a pitch of 1280 and 2 bytes per pixel, At(3, 2)
// lies 2 * 1280 + 3 * 2 = 2566 bytes after bits.
struct TSprite::Target {
    uint8_t* bits;
    ptrdiff_t pitch;
    int width;
    int height;
    int bytesPerPixel;
    bool is565;
    uint8_t* At(int x, int y) const { return bits + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytesPerPixel; }
};

namespace {

enum class BlendRule { Premultiplied, Additive, Mix };

// A blend byte that is neither of the two named values means Mix, so unknown values still draw.
inline BlendRule RuleOf(uint8_t blend) {
    return blend == blendPremultiplied ? BlendRule::Premultiplied
           : blend == blendAdditive    ? BlendRule::Additive
                                       : BlendRule::Mix;
}

// ARGB source pixels (bytes B, G, R, A) over 16-bit display pixels, by the channel rules the
// textured quads follow too.
void BlendRow(const uint8_t* src, uint8_t* dst, int count, BlendRule rule, bool is565) {
    const Platform::PixelBlend blend = rule == BlendRule::Premultiplied ? Platform::PixelBlend::Premultiplied
                                       : rule == BlendRule::Additive    ? Platform::PixelBlend::AlphaAdd
                                                                        : Platform::PixelBlend::Mix;
    Platform::BlendPixels16(src, dst, count, blend, is565);
}

// Any depth other than 16 and 24 is handled as 32 bits.
void CopyRowKeyed(int bits, const uint8_t* src, uint8_t* dst, int count, uint32_t key) {
    switch (bits) {
        case 16: CopyRowKeyed16(src, dst, count, key); break;
        case 24: CopyRowKeyed24(src, dst, count, key); break;
        default: CopyRowKeyed32(src, dst, count, key); break;
    }
}

}  // namespace

// After this the cache no longer matches the number of frames, so the next PreparedOf builds fresh
// entries. Span pointers handed out earlier by PreparedPixels or PreparedShadows must not be used
// any more.
void TSprite::ForgetPreparedFrames() const {
    prepared_.clear();
    prepared_.shrink_to_fit();
}

// Finds the cache entry of a frame and drops whatever in it was made from other data. The index
// must already be valid. Size, encoding and format are packed into one number so that a single
// comparison notices a change in any of them: a 64 by 32 sprite has 0x00200040 in the low half.
TSprite::PreparedFrame& TSprite::PreparedOf(int index) const {
    const uint64_t layout = uint64_t(uint16_t(Width)) | uint64_t(uint16_t(Height)) << 16 |
                            uint64_t(EncodingWord) << 32 | uint64_t(FormatWord) << 48;
    if (layout != preparedLayout_ || prepared_.size() != Frames.size()) {
        // Only a new layout invalidates everything. When just the number of frames changes, the
        // entries that remain are kept, because each is checked against its own source data below.
        if (layout != preparedLayout_) prepared_.clear();
        prepared_.resize(Frames.size());
        preparedLayout_ = layout;
    }
    PreparedFrame& p = prepared_[size_t(index)];
    const TFrame& f = Frames[size_t(index)];
    // Address and length stand for the data. Bytes rewritten in place, with both unchanged, are
    // not noticed here; the cache then has to be dropped with ForgetPreparedFrames.
    if (p.pixelSource != f.PixelData.data() || p.pixelBytes != f.PixelBytes) {
        p.pixelSource = f.PixelData.data();
        p.pixelBytes = f.PixelBytes;
        p.pixelState = PreparedFrame::NotMade;
        p.pixels = TSpanRows{};
    }
    // The mask is checked apart from the pixels, so replacing one does not throw away the spans of
    // the other.
    if (p.shadowSource != f.ShadowData.data() || p.shadowBytes != f.ShadowBytes) {
        p.shadowSource = f.ShadowData.data();
        p.shadowBytes = f.ShadowBytes;
        p.shadowState = PreparedFrame::NotMade;
        p.shadows = TSpanRows{};
    }
    return p;
}

// Parses the frame on first use and remembers the outcome, including a refusal, so a damaged frame
// is not parsed again at each draw. Null tells DrawFrame to fall back on the row decoders. The
// pointer is into the cache and lasts only until the cache is rebuilt or forgotten.
const TSpanRows* TSprite::PreparedPixels(int index) const {
    PreparedFrame& p = PreparedOf(index);
    if (p.pixelState == PreparedFrame::NotMade) {
        const TFrame& f = Frames[size_t(index)];
        p.pixelState = PrepareWordRunSpans(f.PixelData.data(), f.PixelData.data() + f.PixelBytes, Width, Height, p.pixels)
                           ? PreparedFrame::Ready
                           : PreparedFrame::Refused;
    }
    return p.pixelState == PreparedFrame::Ready ? &p.pixels : nullptr;
}

// Works as PreparedPixels does, with a state of its own: a frame may have usable pixels and a
// refused mask, or the reverse.
const TSpanRows* TSprite::PreparedShadows(int index) const {
    PreparedFrame& p = PreparedOf(index);
    if (p.shadowState == PreparedFrame::NotMade) {
        const TFrame& f = Frames[size_t(index)];
        p.shadowState = PrepareShadowSpans(f.ShadowData.data(), f.ShadowData.data() + f.ShadowBytes, Width, Height,
                                           p.shadows)
                            ? PreparedFrame::Ready
                            : PreparedFrame::Refused;
    }
    return p.shadowState == PreparedFrame::Ready ? &p.shadows : nullptr;
}

// Draws one frame in two passes, first the pixels and then the shadow mask over them. Here dest is
// the rectangle of the full sprite, and visible is the part of it that lies inside the target and
// the clip; it must not be empty. Row decoders return the start of the next row or null on bad
// data. Null ends the loop, which leaves the rows already drawn in place and still lets the shadow
// pass run.
void TSprite::DrawFrame(const Target& t, int index, bool shadows, const TRect& visible, const TRect& dest) const {
    const TFrame& f = Frames[size_t(index)];
    if (f.PixelData.size() < f.PixelBytes) return;  // freed after a move to video memory
    const int w = Width, h = Height, bits = BitsPerPixel(), bpp = bits / 8;
    const bool blended = IsBlended();
    // When nothing is cut off, each row can go through the full-width decoders, and neither rows
    // nor columns have to be skipped.
    const bool whole = visible == dest;
    const uint8_t* src = f.PixelData.data();
    const uint8_t* end = src + f.PixelBytes;

    std::vector<uint8_t> expanded;
    if (blended && Encoding() == encLZRW1KH) {
        // The whole frame is one chunk sequence; it is expanded once and drawn like raw pixels,
        // also when only part of it is visible.
        expanded.resize(size_t(w) * size_t(h) * 4);
        // The expansion must fill the buffer exactly, for example 64 * 32 * 4 = 8192 bytes for a
        // 64 by 32 sprite. Otherwise nothing of the frame is drawn, its shadows included.
        if (DecompressChunkSequence(src, f.PixelBytes, expanded.data(), expanded.size()) != int64_t(expanded.size()))
            return;
        src = expanded.data();
        end = src + expanded.size();
    }
    const size_t rawRow = blended ? size_t(w) * 4 : size_t(w) * size_t(bpp);
    const BlendRule rule = RuleOf(BlendMode());
    const uint32_t key = ColorKey;
    const bool keyed = HasColorKey();
    // Compressed 16-bit rows are expanded at draw time, so a 555 display converts them here.
    const bool convertRows = bits == 16 && !t.is565 && (Flags & sfConvertToDisplay);

    // Steps over one source row without drawing it and gives the start of the next, or null if the
    // data ends too early. Blended frames count as raw here, since compressed ones were expanded
    // above.
    auto skipRow = [&](const uint8_t* p) -> const uint8_t* {
        if (blended || Encoding() == encRaw) return size_t(end - p) >= rawRow ? p + rawRow : nullptr;
        if (Encoding() == encByteRun) return SkipByteRunRow(p, end);
        if (Encoding() == encWordRun) return SkipWordRunRow(p, end);
        return nullptr;
    };

    // Word-run rows are drawn from their spans. Damaged frames have none and go through the row
    // decoders; so do unkeyed frames drawn whole, whose transparent runs are filled.
    const TSpanRows* spans = !blended && Encoding() == encWordRun && bits == 16 && (keyed || !whole)
                                 ? PreparedPixels(index)
                                 : nullptr;
    if (spans) {
        // The spans cover the full sprite, so the call passes how many of its rows and columns lie
        // outside the visible part. A sprite placed at x = -5 on an unclipped target has
        // visible.left 0 and dest.left -5, so 5 columns are skipped.
        DrawSpans(*spans, t.At(visible.left, visible.top), t.pitch, visible.top - dest.top, visible.Height(),
                  visible.left - dest.left, visible.Width());
    } else if (whole) {
        // The test of src stops at the first row that could not be decoded, because the start of
        // the following row is then unknown.
        for (int r = 0; r < h && src; ++r) {
            uint8_t* row = t.At(dest.left, dest.top + r);
            if (blended) {
                BlendRow(src, row, w, rule, t.is565);
                src += rawRow;
                continue;
            }
            switch (Encoding()) {
                case encRaw:
                    if (keyed)
                        CopyRowKeyed(bits, src, row, w, key);
                    else
                        std::memcpy(row, src, rawRow);
                    src += rawRow;
                    break;
                case encByteRun:
                    // The run encodings are decoded for 16-bit pixels only; at another depth the
                    // frame ends here undrawn.
                    src = bits != 16 ? nullptr
                          : keyed    ? DecodeByteRunRowKeyed(src, end, row, w, key)
                                     : DecodeByteRunRow(src, end, row, w);
                    break;
                case encWordRun:
                    // Without a key there is nothing to leave out, so transparent runs are filled
                    // with 0xFFFF.
                    src = bits != 16 ? nullptr
                          : keyed    ? DecodeWordRunRowKeyed(src, end, row, w)
                                     : DecodeWordRunRow(src, end, row, w, 0xFFFF);
                    break;
                case encLZRW1KH: {
                    // Each compressed row starts with a 16-bit byte count, followed by that many
                    // bytes of chunks. With a count of 300 the next row begins 302 bytes further
                    // on. Both the count and the payload must fit in what is left, and the row
                    // must expand to exactly rawRow bytes. It is expanded straight into the
                    // target, and the colour key plays no part.
                    if (end - src < 2) {
                        src = nullptr;
                        break;
                    }
                    uint16_t n = Load16(src);
                    if (end - src - 2 < n ||
                        DecompressChunkSequence(src + 2, n, row, rawRow) != int64_t(rawRow)) {
                        src = nullptr;
                        break;
                    }
                    if (convertRows) ConvertRect565To555(row, row, w, 1, 0, 0);
                    src += 2 + n;
                    break;
                }
                default:
                    src = nullptr;
                    break;
            }
        }
    } else if (!(Encoding() == encLZRW1KH && !blended)) {
        // Compressed rows of an unblended sprite are not drawn when clipped.
        for (int r = dest.top; r < visible.top && src; ++r) src = skipRow(src);
        // Run-encoded rows differ in length, so the rows above the visible part had to be walked
        // one by one to find the first one needed. Within a row, skip is the number of pixels cut
        // off at the left: a dest.left of -5 and a visible.left of 0 give 5.
        const int count = visible.Width(), skip = visible.left - dest.left;
        for (int i = 0; i < visible.Height() && src; ++i) {
            uint8_t* row = t.At(visible.left, visible.top + i);
            if (blended) {
                // Clipped rows always mix by alpha, whatever the blend byte.
                BlendRow(src + size_t(skip) * 4, row, count, BlendRule::Mix, t.is565);
                src += rawRow;
                continue;
            }
            switch (Encoding()) {
                case encRaw:
                    // Unkeyed rows copy every pixel: the "no key" value is a 32-bit pixel too.
                    if (keyed)
                        CopyRowKeyed(bits, src + size_t(skip) * size_t(bpp), row, count, key);
                    else
                        std::memcpy(row, src + size_t(skip) * size_t(bpp), size_t(count) * size_t(bpp));
                    src += rawRow;
                    break;
                case encByteRun:
                    // The part decoders read the row from its beginning and write only count
                    // pixels after the skipped ones. What they return is used as the start of the
                    // next row, so it has to lie behind the full row, including the pixels cut off
                    // at the right.
                    src = bits == 16 ? DecodeByteRunRowPart(src, end, row, skip, count, key) : nullptr;
                    break;
                case encWordRun:
                    src = bits == 16 ? DecodeWordRunRowPart(src, end, row, skip, count) : nullptr;
                    break;
                default:
                    src = nullptr;
                    break;
            }
        }
    }

    // Shadows need mask data: a frame without any has none to draw.
    if (!shadows || !HasShadowKey() || blended || f.ShadowBytes == 0 || f.ShadowData.size() < f.ShadowBytes) return;
    const uint8_t* m = f.ShadowData.data();
    const uint8_t* mend = m + f.ShadowBytes;
    // The shading constant has to fit the target's layout, because the colour channels occupy
    // different bits in 565 and 555.
    const uint16_t mask = t.is565 ? ShadowMask565 : ShadowMask555;
    // Only 16-bit masks have spans. Other formats, and masks that were refused, are shaded row by
    // row below.
    if (const TSpanRows* shadowSpans = FormatWord == 16 ? PreparedShadows(index) : nullptr) {
        ShadeSpans(*shadowSpans, t.At(visible.left, visible.top), t.pitch, visible.top - dest.top, visible.Height(),
                   visible.left - dest.left, visible.Width(), mask);
        return;
    }
    // Shades one row and returns the start of the next mask row, or null to stop. The skip applies
    // to the mask alone: row must already point at the first visible pixel.
    auto shade = [&](const uint8_t* p, uint8_t* row, int skip, int count) -> const uint8_t* {
        switch (FormatWord) {
            case 16: return ShadeRowPart16(p, mend, row, skip, count, mask);
            case 24: return ShadeRow24(p, mend, row, skip, count);
            case 32: return ShadeRow32(p, mend, row, skip, count);
            default: return nullptr;
        }
    };
    if (whole) {
        for (int r = 0; r < h && m; ++r) m = shade(m, t.At(dest.left, dest.top + r), 0, w);
    } else {
        // Mask rows above the visible part are passed over one at a time, as with the pixels, to
        // reach the first row needed.
        for (int r = dest.top; r < visible.top && m; ++r) m = SkipShadowRow(m, mend);
        const int count = visible.Width(), skip = visible.left - dest.left;
        for (int i = 0; i < visible.Height() && m; ++i) m = shade(m, t.At(visible.left, visible.top + i), skip, count);
    }
}

namespace {

// Far outside any surface, so that x + width cannot overflow.
int ClampCoordinate(int v) { return std::clamp(v, -(1 << 28), 1 << 28); }

// The clip can only narrow the target's own bounds, so a clip larger than the target is harmless.
// A 64 by 32 sprite at (620, -10) on a 640 by 480 target without a clip is visible from (620, 0)
// to (640, 22).
TRect VisibleRect(int targetWidth, int targetHeight, const TRect* clip, const TRect& dest) {
    TRect bounds{0, 0, targetWidth, targetHeight};
    if (clip) bounds = Platform::IntersectRect(bounds, *clip);
    return Platform::IntersectRect(bounds, dest);
}

}  // namespace

// The common path of surface and bitmap drawing: it checks the request, clips it once and then
// draws the frames that make up the picture. Requests that cannot be met are ignored without an
// error. DrawFrame relies on these checks for its index and its rectangles.
void TSprite::DrawComposed(const Target& t, int frame, int x, int y, const TRect* clip) const {
    if (Width == 0 || Height == 0) return;
    if (frame < 0 || frame >= DrawableFrames()) return;
    if (Flags & sfSystemCopyFreed) return;
    // The target must hold pixels of the sprite's size: blended sprites draw onto 16-bit pixels.
    if (t.bytesPerPixel != (IsBlended() ? 2 : BitsPerPixel() / 8)) return;
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    TRect dest{x, y, x + Width, y + Height};
    TRect visible = VisibleRect(t.width, t.height, clip, dest);
    if (visible.IsEmpty()) return;
    // The base has to be drawn before the requested frame, which then lies over it. The two
    // composed kinds differ in where the base is stored: as the last frame or as the first.
    switch (Composition()) {
        case compBaseLast:
            DrawFrame(t, FrameCount() - 1, true, visible, dest);
            DrawFrame(t, frame, true, visible, dest);
            break;
        case compBaseFirst:
            DrawFrame(t, 0, true, visible, dest);
            // Frame 0 is the base itself and is already drawn; a second pass would shade its
            // shadows twice.
            if (frame != 0) DrawFrame(t, frame, true, visible, dest);
            break;
        default:
            DrawFrame(t, frame, true, visible, dest);
            break;
    }
}

// Returns true only if each pixel of the frame has been found to be opaque. Whatever cannot be
// settled, including damaged or missing data, gives false. The frame is read through to its end or
// to the first transparent pixel, so the cost grows with its size.
bool TSprite::CoversWholly(int frame) const {
    if (Width <= 0 || Height <= 0 || frame < 0 || frame >= DrawableFrames()) return false;
    // Composed frames, blends, shadows and compressed rows (not drawn when clipped) may let
    // something through; a freed system copy cannot be looked at.
    if (Composition() != compComplete || IsBlended() || HasShadowKey() || BitsPerPixel() != 16) return false;
    if (Flags & sfSystemCopyFreed) return false;
    const TFrame& f = Frames[size_t(frame)];
    if (f.PixelData.size() < f.PixelBytes) return false;
    const uint8_t* p = f.PixelData.data();
    const uint8_t* end = p + f.PixelBytes;
    // Pixels are compared as 16-bit values, so the key is cut to its low half: 0x0001F81F becomes
    // 0xF81F and can match, while the uncut value never could.
    const uint32_t key = HasColorKey() ? (ColorKey & 0xFFFF) : NoColorKey;
    for (int r = 0; r < Height; ++r) {
        switch (Encoding()) {
            case encRaw: {
                if (size_t(end - p) < size_t(Width) * 2) return false;
                if (key != NoColorKey)
                    for (int x = 0; x < Width; ++x)
                        if (Load16(p + 2 * x) == key) return false;
                p += size_t(Width) * 2;
                break;
            }
            case encByteRun:
                // The last argument moves p to the next row, so each check starts where the one
                // before it ended.
                if (!IsByteRunRowSolid(p, end, Width, key, &p)) return false;
                break;
            case encWordRun:
                if (!IsWordRunRowSolid(p, end, Width, key, &p)) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// The caller must keep the surface locked during the call. The pixel size comes from the surface,
// but the choice between 565 and 555 comes from the current display format. A surface whose depth
// does not suit the sprite is left untouched by DrawComposed.
void TSprite::DrawToLockedSurface(const Platform::SurfaceDesc& locked, int frame, int x, int y,
                                  const TRect* clip) const {
    if (!locked.surface) return;
    Target t{static_cast<uint8_t*>(locked.surface), locked.pitch, int(locked.width), int(locked.height),
             int(locked.pixelFormat.rgbBitCount / 8), CurrentSpriteDisplay().is565};
    DrawComposed(t, frame, x, y, clip);
}

void TSprite::DrawToBitmap(Platform::Bitmap& bitmap, int frame, int x, int y, const TRect* clip) const {
    if (Width == 0 || Height == 0) return;
    if (OnVideoMemory()) {
        // The pixels live on surfaces only: the bitmap gets a black rectangle.
        x = ClampCoordinate(x);
        y = ClampCoordinate(y);
        TRect visible = VisibleRect(bitmap.Width(), bitmap.Height(), clip, TRect{x, y, x + Width, y + Height});
        // Offsets and lengths are in bytes: at 2 bytes per pixel, a rectangle from column 10 to 30
        // clears 40 bytes from byte 20 on.
        for (int r = visible.top; r < visible.bottom; ++r)
            std::memset(bitmap.ScanLine(r) + size_t(visible.left) * size_t(bitmap.BytesPerPixel()), 0,
                        size_t(visible.Width()) * size_t(bitmap.BytesPerPixel()));
        return;
    }
    Target t{bitmap.Bits(), bitmap.Pitch(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerPixel(),
             CurrentSpriteDisplay().is565};
    DrawComposed(t, frame, x, y, clip);
}

// Writes two bytes per pixel, so the bitmap must be a 16-bit one and value must already be in its
// layout. The rectangle is cut to the bitmap first, so parts outside it are ignored.
void FillBitmapRect(Platform::Bitmap& bitmap, const TRect& rect, uint16_t value, const TRect* clip) {
    TRect r = Platform::IntersectRect(rect, TRect{0, 0, bitmap.Width(), bitmap.Height()});
    if (clip) r = Platform::IntersectRect(r, *clip);
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        // Copying the bytes avoids treating the row as an array of 16-bit values, which would
        // require it to be aligned.
        for (int x = r.left; x < r.right; ++x) std::memcpy(row + 2 * x, &value, 2);
    }
}

}  // namespace Gfx
