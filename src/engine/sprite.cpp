/*
 * Reads, checks, saves and converts multi-frame sprites. Loading takes the header first, then the
 * frames, and brings the pixels to the display's layout at the end. The frames read here are
 * checked against the header's geometry before conversion walks their rows, so the header fields
 * must be in place before the first frame. Spans prepared for drawing depend on the frame bytes,
 * so the methods that clear, copy, load or rewrite 16-bit pixels in place also forget those spans.
 */
#include "engine/sprite.h"

#include <cstring>

#include "engine/lzrw1kh.h"
#include "engine/pixel_rows.h"
#include "engine/sprite_display.h"
#include "engine/unaligned_words.h"
#include "platform/stream.h"

namespace Gfx {

using Data::CheckData;

namespace {

// A chunk sequence cannot expand by more than a run item does (4 bytes and two control bits
// for 4111 bytes); a claim beyond that is refused before anything is allocated for it.
bool CanExpandTo(uint64_t packed, uint64_t expanded) { return expanded <= packed * 1028 + 16; }

// Checks one frame's stored data against the sprite's geometry, so that drawing and conversion
// never meet a row that runs past its buffer. Raises EInvalidData.
void CheckPixelData(const TSprite& s, const TFrame& f) {
    const int w = s.Width, h = s.Height;
    const uint8_t* p = f.PixelData.data();
    const uint8_t* end = p + f.PixelBytes;
    const uint64_t rowBytes = uint64_t(w) * (s.BitsPerPixel() / 8);
    // A blended frame is one block of four-byte pixels, and when compressed it is a single chunk
    // sequence for the whole picture. Other compressed sprites hold a separate sequence for each
    // row.
    if (s.IsBlended()) {
        const uint64_t need = uint64_t(w) * uint64_t(h) * 4;
        if (s.Encoding() == encRaw) {
            CheckData(f.PixelBytes >= need);
        } else {
            CheckData(CanExpandTo(f.PixelBytes, need));
            CheckData(MeasureChunkSequence(p, f.PixelBytes, need) == int64_t(need));
        }
        return;
    }
    if (w == 0 || h == 0) return;
    switch (s.Encoding()) {
        case encRaw:
            CheckData(f.PixelBytes >= rowBytes * uint64_t(h));
            break;
        case encByteRun:
            if (s.BitsPerPixel() != 16) break;  // never decoded at other depths
            for (int r = 0; r < h; ++r) {
                const uint8_t* next;
                // A byte-run row must describe exactly the sprite's width, while a word-run row
                // below may stop short of it. The next row's start is taken only after the check
                // has passed.
                CheckData(MeasureByteRunRow(p, end, &next) == w);
                p = next;
            }
            break;
        case encWordRun:
            if (s.BitsPerPixel() != 16) break;
            for (int r = 0; r < h; ++r) {
                const uint8_t* next;
                int n = MeasureWordRunRow(p, end, &next);
                CheckData(n >= 0 && n <= w);
                p = next;
            }
            break;
        case encLZRW1KH: {
            for (int r = 0; r < h; ++r) {
                // Each row is a two-byte length followed by that many packed bytes, so a length of
                // 50 moves p on by 52. The length itself must fit before it is read, and the
                // packed bytes before they are measured. For a 1280-byte row a length of 1 is
                // refused at once, since it allows at most 1044 bytes.
                CheckData(end - p >= 2);
                uint16_t n = Load16(p);
                CheckData(end - p - 2 >= n && CanExpandTo(n, rowBytes));
                CheckData(MeasureChunkSequence(p + 2, n, rowBytes) == int64_t(rowBytes));
                p += 2 + n;
            }
            break;
        }
    }
}

void CheckShadowData(const TSprite& s, const TFrame& f) {
    // Shadow rows are walked only for an unblended sprite that has a shadow key and stored shadow
    // bytes.
    if (f.ShadowBytes == 0 || !s.HasShadowKey() || s.IsBlended()) return;
    const uint8_t* p = f.ShadowData.data();
    const uint8_t* end = p + f.ShadowBytes;
    for (int r = 0; r < s.Height; ++r) {
        const uint8_t* next;
        CheckData(MeasureShadowRow(p, end, &next) >= 0);
        p = next;
    }
}

// Little-endian fields of a record read in one piece.
uint16_t Field16(const uint8_t* p, size_t at) { return uint16_t(p[at] | p[at + 1] << 8); }
// Each byte is widened to unsigned before the shift, because a high byte moved up by 24 bits would
// reach the sign bit of an int.
uint32_t Field32(const uint8_t* p, size_t at) {
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}

void ReadBlock(Platform::Stream& stream, std::vector<uint8_t>& buffer, uint32_t size) {
    // A damaged size must not make us allocate what the stream cannot hold.
    CheckData(int64_t(size) <= stream.Remaining());
    buffer.resize(size);
    if (size > 0) stream.ReadBuffer(buffer.data(), size);
}

}  // namespace

TSprite::TSprite(int32_t flags) : Flags(flags) {}

TSprite::~TSprite() { Clear(); }

int TSprite::DrawableFrames() const {
    int n = FrameCount();
    // Five stored frames with the base last give four drawable ones, and an empty sprite gives 0,
    // not -1.
    return Composition() == compBaseLast ? (n > 0 ? n - 1 : 0) : n;
}

void TSprite::Clear() {
    EncodingWord = 0;
    FormatWord = 0;
    Width = Height = HotX = HotY = 0;
    ColorKey = NoColorKey;
    ShadowKey = NoColorKey;
    ReleaseSurfaces();
    Frames.clear();
    ForgetPreparedFrames();
}

void TSprite::Assign(const Data::TDataObject& source) {
    const TSprite* other = dynamic_cast<const TSprite*>(&source);
    // A source that is not a sprite is left to the base class, and nothing here is changed.
    if (!other) {
        Data::TDataObject::Assign(source);
        return;
    }
    EncodingWord = other->EncodingWord;
    FormatWord = other->FormatWord;
    Width = other->Width;
    Height = other->Height;
    HotX = other->HotX;
    HotY = other->HotY;
    ColorKey = other->ColorKey;
    ShadowKey = other->ShadowKey;
    Frames = other->Frames;
    // Copying a vector may reuse its old storage, so new pixels can sit at the same address with
    // the same size. Comparing pointer and size would then miss the change, and spans of the old
    // picture would be drawn.
    ForgetPreparedFrames();
}

void TSprite::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    try {
        // The 36-byte header in one read (sprites come by the thousand), then field by field.
        uint8_t head[36];
        // The fields below use the first 28 bytes. The last eight are read to reach the frames but
        // are not looked at.
        stream.ReadBuffer(head, sizeof head);
        const uint32_t signature = Field32(head, 0);
        const uint8_t encoding = head[4];
        const uint8_t composition = head[5];
        const uint16_t reserved = Field16(head, 6);
        const uint8_t bits = head[8];
        const uint8_t blend = head[9];
        const uint16_t count = Field16(head, 10);
        const int16_t width = int16_t(Field16(head, 12));
        const int16_t height = int16_t(Field16(head, 14));
        const int16_t hotX = int16_t(Field16(head, 16));
        const int16_t hotY = int16_t(Field16(head, 18));
        const uint32_t colorKey = Field32(head, 20);
        const uint32_t shadowKey = Field32(head, 24);

        // The checks work on local values, so no header field of the sprite is set from a record
        // that fails them.
        CheckData(signature == GfxSignature);
        CheckData(encoding <= encSurfaceLast);
        CheckData(composition <= compBaseFirst);
        CheckData(reserved == 0);
        CheckData(bits == 16 || bits == 24 || bits == 32);
        CheckData(count >= 1 && count <= MaxSpriteFrames);
        // The sides are signed 16-bit values, so a stored 0x8000 or more arrives negative and is
        // refused here.
        CheckData(width >= 0 && height >= 0);
        // Beyond the stored format: bounded sizes, and blended pixels are always 32-bit ARGB,
        // raw or compressed, which is all the blending paths can read.
        CheckData(width <= MaxSpriteSide && height <= MaxSpriteSide && int64_t(width) * height <= MaxFramePixels);
        CheckData(blend == 0 || (bits == 32 && (encoding == encRaw || encoding == encLZRW1KH)));

        // The low byte is the encoding and the high byte the composition: word runs (2) with delta
        // frames (1) give 0x0102.
        EncodingWord = uint16_t(encoding | composition << 8);
        FormatWord = uint16_t(bits | blend << 8);
        Width = width;
        Height = height;
        HotX = hotX;
        HotY = hotY;
        ColorKey = colorKey;
        ShadowKey = shadowKey;
        Frames.assign(count, TFrame{});
        ForgetPreparedFrames();

        if (encoding >= encSurfaceFirst) {
            ReadSurfaceFrames(stream, count);
        } else {
            for (TFrame& f : Frames) {
                // Two sizes and four bytes that are not used come before each frame's data.
                uint8_t block[12];
                stream.ReadBuffer(block, sizeof block);
                f.PixelBytes = Field32(block, 0);
                f.ShadowBytes = Field32(block, 4);
                ReadBlock(stream, f.PixelData, f.PixelBytes);
                ReadBlock(stream, f.ShadowData, f.ShadowBytes);
                // The check reads the width, height, encoding and depth from the sprite itself,
                // which is why they are set before this loop.
                CheckFrame(f);
            }
        }
    } catch (const Data::EInvalidData&) {
        // Frames read before the bad one are dropped too, so the caller is left with an empty
        // sprite and not half a picture.
        Clear();
        throw;
    }
    // This stands outside the try block, so an error raised by the conversion does not empty the
    // sprite.
    ConvertToDisplay();
}

void TSprite::CheckFrame(const TFrame& frame) const {
    CheckPixelData(*this, frame);
    CheckShadowData(*this, frame);
}

void TSprite::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint32_t>(GfxSignature);
    stream.WriteValue<uint8_t>(Encoding());
    stream.WriteValue<uint8_t>(Composition());
    // The reserved field must be zero, or LoadFromStream refuses the record.
    stream.WriteValue<uint16_t>(0);
    stream.WriteValue<uint8_t>(BitsPerPixel());
    stream.WriteValue<uint8_t>(BlendMode());
    stream.WriteValue<uint16_t>(uint16_t(FrameCount()));
    stream.WriteValue<int16_t>(Width);
    stream.WriteValue<int16_t>(Height);
    stream.WriteValue<int16_t>(HotX);
    stream.WriteValue<int16_t>(HotY);
    stream.WriteValue<uint32_t>(ColorKey);
    stream.WriteValue<uint32_t>(ShadowKey);
    // Two zero words bring the 28 bytes written so far to the 36 that loading reads.
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(0);
    if (Encoding() >= encSurfaceFirst) {
        WriteSurfaceFrames(stream);
        return;
    }
    for (const TFrame& f : Frames) {
        stream.WriteValue<uint32_t>(f.PixelBytes);
        stream.WriteValue<uint32_t>(f.ShadowBytes);
        // Fills the frame's block up to the 12 bytes that loading takes before the pixel data.
        stream.WriteValue<uint32_t>(0);
        // A frame whose buffers were freed after the move to video memory has nothing to write.
        if (f.PixelData.size() != f.PixelBytes || f.ShadowData.size() != f.ShadowBytes)
            throw Platform::EWriteError("Sprite frames are no longer in memory.");
        if (f.PixelBytes) stream.WriteBuffer(f.PixelData.data(), f.PixelBytes);
        if (f.ShadowBytes) stream.WriteBuffer(f.ShadowData.data(), f.ShadowBytes);
    }
}

void TSprite::CreateBlank(int width, int height, uint16_t formatWord) {
    Clear();
    // Both sides are stored in 16 bits, but the buffer size below is worked out from the full
    // values, so the caller must pass sides that fit an int16_t.
    Width = int16_t(width);
    Height = int16_t(height);
    FormatWord = formatWord;
    EncodingWord = 0;
    TFrame f;
    // The low byte of the format word is the depth: 64 x 32 at 16 bits takes 64 * 2 * 32 = 4096
    // bytes.
    f.PixelBytes = uint32_t(uint64_t(width) * (uint8_t(formatWord) / 8) * uint64_t(height));
    f.PixelData.assign(f.PixelBytes, 0);
    Frames.push_back(std::move(f));
}

void TSprite::ConvertToDisplay() {
    SpriteDisplayFormat display = CurrentSpriteDisplay();
    // Without a display there is no layout to aim for, so the pixels stay as they were loaded.
    if (!display.present) return;
    ConvertToDisplay(display.bits, display.is565);
}

void TSprite::ConvertToDisplay(int displayBits, bool displayIs565) {
    // Sprites on video memory are left out, as their frame buffers may already be freed.
    if (Width == 0 || Height == 0 || OnVideoMemory() || !(Flags & sfConvertToDisplay)) return;
    if (IsBlended()) return;
    const int bits = BitsPerPixel();
    const uint64_t pixels = uint64_t(Width) * uint64_t(Height);
    if (bits == 16) {
        if (displayBits != 16) RaiseUnsupportedConversion();
        // A 565 display needs no change to 16-bit pixels, which are taken to be 565 already.
        if (!displayIs565) {
            ForgetPreparedFrames();  // the rows change in place
            for (TFrame& f : Frames) {
                uint8_t* p = f.PixelData.data();
                uint8_t* end = p + f.PixelData.size();
                switch (Encoding()) {
                    case encRaw:
                        // Source and destination are the same buffer, which works because a pixel
                        // keeps its two bytes and its place.
                        ConvertRect565To555(p, p, Width, Height, 2 * Width, 2 * Width);
                        break;
                    case encByteRun:
                        // Encoded rows differ in length, so each call hands back the start of the
                        // next row. A null pointer ends the walk early.
                        for (int r = 0; r < Height && p; ++r) p = ConvertByteRunRow(p, end);
                        break;
                    case encWordRun:
                        for (int r = 0; r < Height && p; ++r) p = ConvertWordRunRow(p, end);
                        break;
                    default:  // compressed rows are converted as they are drawn
                        break;
                }
            }
            // The keys must change along with the pixels, or they would no longer match them:
            // 0xF81F becomes 0x7C1F. The no-key value is a marker and not a colour, so it must
            // stay untouched.
            if (ColorKey != NoColorKey) ColorKey = RGB565To555(ColorKey);
            if (ShadowKey != NoColorKey) ShadowKey = RGB565To555(ShadowKey);
        }
    } else if (bits == 24 || bits == 32) {
        if (displayBits != 24 && displayBits != 32) RaiseUnsupportedConversion();
        if (displayBits != bits) {
            // Widening and narrowing treat the data as raw rows; encoded rows cannot be.
            if (Encoding() != encRaw) RaiseUnsupportedConversion();
            for (TFrame& f : Frames) {
                // The pixel size changes, so a new buffer is needed: 100 x 50 pixels grow from
                // 15000 bytes at 24 bits to 20000 at 32.
                std::vector<uint8_t> out(pixels * (displayBits / 8));
                if (bits == 24)
                    WidenRect24To32(f.PixelData.data(), out.data(), Width, Height, 3 * Width, 4 * Width);
                else
                    NarrowRect32To24(f.PixelData.data(), out.data(), Width, Height, 4 * Width, 3 * Width);
                f.PixelData = std::move(out);
                // The recorded size has to follow the buffer, because SaveToStream refuses a frame
                // where the two differ.
                f.PixelBytes = uint32_t(f.PixelData.size());
            }
        }
    } else {
        RaiseUnsupportedConversion();
    }
    // This also sets the blend byte to zero, which loses nothing because blended sprites returned
    // earlier.
    FormatWord = uint16_t(displayBits);
}

}  // namespace Gfx
