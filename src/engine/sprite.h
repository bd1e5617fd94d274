// TSprite: the game's multi-frame image with hot spot, colour key and shadow masks, stored as the
// "GFX " record. It is drawn in software from its frame buffers or, once moved there, from video
// surfaces and textures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprite_spans.h"
#include "engine/upright_quad.h"
#include "foundation/data_object.h"
#include "platform/pixel_format.h"

namespace Platform {
class Bitmap;
class Device3D;
class PreparedTexels565;
class Surface;
}  // namespace Platform

namespace Gfx {

// Sprite flag bits.
constexpr int32_t sfConvertToDisplay = 0x1;  // bring the pixels to the display's layout on load
constexpr int32_t sfOnVideoMemory = 0x2;     // the drawable frames are on surfaces or textures
constexpr int32_t sfSystemCopyFreed = 0x4;   // the frame buffers were freed after the move

constexpr uint32_t GfxSignature = 0x20584647;  // "GFX "
constexpr uint32_t NoColorKey = 0xFFFFFFFF;
constexpr int MaxSpriteFrames = 1024;
// Larger frames are refused when read: no picture of the game comes near, and every size product
// then stays far inside 32 bits.
constexpr int MaxSpriteSide = 8192;
constexpr int64_t MaxFramePixels = int64_t(1) << 24;

// Frame encodings (low byte of the encoding word).
enum : uint8_t {
    encRaw = 0,
    encByteRun = 1,
    encWordRun = 2,
    encLZRW1KH = 3,
    encSurfaceFirst = 4,
    encSurfaceLast = 8,
};
// Frame compositions (high byte of the encoding word).
enum : uint8_t {
    compComplete = 0,
    compDelta = 1,
    compBaseLast = 2,
    compBaseFirst = 3,
};
// Blend mode bytes with a rule of their own; every other non-zero value mixes by alpha.
constexpr uint8_t blendPremultiplied = 0xFF;
constexpr uint8_t blendAdditive = 0xFE;

// One frame as stored: encoded pixels and shadow-mask rows. The sizes stay recorded when the
// buffers are freed after a move to video memory.
struct TFrame {
    uint32_t PixelBytes = 0;
    std::vector<uint8_t> PixelData;
    uint32_t ShadowBytes = 0;
    std::vector<uint8_t> ShadowData;
};

class TSprite : public Data::TDataObject {
public:
    // A sprite list passes its own flags; the game's other owners pass sfConvertToDisplay.
    explicit TSprite(int32_t flags = sfConvertToDisplay);
    ~TSprite() override;
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Copies the picture (header fields and deep copies of every frame); flags, scale factors and
    // surfaces stay.
    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    // Back to the empty picture; releases the surfaces. Flags other than bit 1 and the scale
    // factors stay.
    void Clear() override;

    // One raw frame of width x height zero pixels in the given format word.
    void CreateBlank(int width, int height, uint16_t formatWord);
    // Converts the loaded pixels to the current display's layout (done at the end of every load).
    void ConvertToDisplay();
    // The same for a display of the given depth and 16-bit layout.
    void ConvertToDisplay(int displayBits, bool displayIs565);

    // Header fields.
    int32_t Flags;
    uint16_t EncodingWord = 0;
    uint16_t FormatWord = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t HotX = 0;
    int16_t HotY = 0;
    uint32_t ColorKey = NoColorKey;
    uint32_t ShadowKey = NoColorKey;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    std::vector<TFrame> Frames;
    // One per drawable frame while flag bit 1 is set.
    std::vector<std::shared_ptr<Platform::Surface>> Surfaces;

    uint8_t Encoding() const { return uint8_t(EncodingWord); }
    uint8_t Composition() const { return uint8_t(EncodingWord >> 8); }
    uint8_t BitsPerPixel() const { return uint8_t(FormatWord); }
    uint8_t BlendMode() const { return uint8_t(FormatWord >> 8); }
    bool IsBlended() const { return BlendMode() != 0; }
    bool HasColorKey() const { return ColorKey != NoColorKey; }
    bool HasShadowKey() const { return ShadowKey != NoColorKey; }
    bool OnVideoMemory() const { return (Flags & sfOnVideoMemory) != 0; }
    int FrameCount() const { return int(Frames.size()); }
    // Frames that can be drawn: with composition 2 the last one is only the base.
    int DrawableFrames() const;
    // True when drawing the frame, whole or clipped, sets every pixel it reaches to the frame's own
    // colour whatever lay beneath: a single 16-bit frame with nothing transparent, blended or
    // shaded in it. A drawing beneath it at the same place and no larger can be left out.
    bool CoversWholly(int frame) const;
    // What drawing a frame does to what lies beneath it, in the frame's own coordinates: Drawn
    // bounds the pixels it may change, Open those it may let show through; outside Open it hides
    // everything beneath. Judged from the pixels only for a blended frame on video memory, whose
    // textured quads give the same pixels whole or clipped: a clear texel changes no 565 pixel, a
    // solid premultiplied one hides it. Any other frame is taken as drawn and open all over (but
    // shut where CoversWholly).
    struct FrameCover {
        Platform::TRect Drawn, Open;
    };
    FrameCover CoverOf(int frame) const;
    // True with the value when the frame is a single 16-bit colour that covers wholly.
    bool IsSolidColour(int frame, uint16_t& value) const;

    // Software drawing (into a locked area, or a bitmap). A frame index outside the drawable
    // frames draws nothing.
    void DrawToLockedSurface(const Platform::SurfaceDesc& locked, int frame, int x, int y,
                             const Platform::TRect* clip) const;
    void DrawToBitmap(Platform::Bitmap& bitmap, int frame, int x, int y, const Platform::TRect* clip) const;

    // Drawing on display surfaces and the 3D device. A sprite on video memory is blitted from its
    // keyed surfaces (blend byte 0) or drawn as a textured quad (blended); Draw alone falls back to
    // software drawing into the locked target. An out-of-range frame draws nothing and answers
    // DDERR_INVALIDPARAMS.
    Platform::HResult Draw(Platform::Surface* surface, int frame, int x, int y, const Platform::TRect* clip);
    // Mirrored left to right (blended sprites; others are blitted as they are). Video memory only.
    void DrawFromSurface(Platform::Surface* surface, int frame, int x, int y, const Platform::TRect* clip);
    // Into a rectangle that lies wholly inside the target. Video memory only.
    Platform::HResult DrawStretched(Platform::Surface* surface, int frame, const Platform::TRect& destination,
                                    const Platform::TRect* clip, bool useColorKey);
    // Scaled and turned about the hot spot (blended) or the centre (others, by a rotating blit).
    Platform::HResult DrawRotated(Platform::Surface* surface, int frame, int x, int y, float angle, float scaleX,
                                  float scaleY);
    // Stretched along the line, turned by orientation x 90 degrees; blended sprites only.
    void DrawBeam(int frame, int x1, int y1, int x2, int y2, int orientation);

    // Video memory.
    void CreateSurfaces();
    void DestroySurfaces();
    void ReleaseSurfaces();
    void RecreateSurfaces();
    void RestoreSurfaces();
    // Moves the frames to surfaces or textures (nothing without a display); with freeSystemCopy
    // the frame buffers are freed and only the sprite's list can rebuild it.
    void MoveToSurface(bool freeSystemCopy);

private:
    struct Target;
    void DrawComposed(const Target& target, int frame, int x, int y, const Platform::TRect* clip) const;
    void DrawFrame(const Target& target, int index, bool shadows, const Platform::TRect& visible,
                   const Platform::TRect& destination) const;
    void ReadSurfaceFrames(Platform::Stream& stream, int count);
    void WriteSurfaceFrames(Platform::Stream& stream) const;
    void CheckFrame(const TFrame& frame) const;
    // CoverOf's answers for the frames on video memory, judged once; emptied with the surfaces.
    mutable std::vector<FrameCover> covers_;
    mutable std::vector<bool> coverJudged_;

    // The spans software drawing makes of a frame's word-run rows and shadow rows at its first
    // draw. They are made again when the frame's buffers are replaced or the layout changes; code
    // that rewrites a drawn frame's bytes in place forgets them (ForgetPreparedFrames).
    struct PreparedFrame {
        enum State : int8_t { NotMade, Ready, Refused };
        const uint8_t* pixelSource = nullptr;
        uint32_t pixelBytes = 0;
        const uint8_t* shadowSource = nullptr;
        uint32_t shadowBytes = 0;
        State pixelState = NotMade, shadowState = NotMade;
        TSpanRows pixels, shadows;
    };
    const TSpanRows* PreparedPixels(int frame) const;
    const TSpanRows* PreparedShadows(int frame) const;
    PreparedFrame& PreparedOf(int frame) const;
    void ForgetPreparedFrames() const;
    mutable std::vector<PreparedFrame> prepared_;
    mutable uint64_t preparedLayout_ = 0;
    // The texels of blended frames' textures made ready for blending over 565 pixels, made when
    // first drawn so; emptied with the surfaces.
    friend class TBlendedDrawing;
    const Platform::PreparedTexels565& PreparedTexture(int frame) const;
    mutable std::vector<std::shared_ptr<const Platform::PreparedTexels565>> preparedTextures_;
};

// Many frames drawn one after another, each as TSprite::Draw draws it, with what the 3D device
// needs looked up once instead of once a frame: blended frames on video memory go straight to the
// rasteriser with the device's target and viewport, everything else through Draw. The device is
// left with the states, filter and texture the last frame would have left it with. Meant for a
// single pass (the fog's edge tiles are hundreds a view) in which nothing else uses the device.
class TBlendedDrawing {
public:
    TBlendedDrawing();
    ~TBlendedDrawing();
    TBlendedDrawing(const TBlendedDrawing&) = delete;
    TBlendedDrawing& operator=(const TBlendedDrawing&) = delete;

    void Draw(TSprite& sprite, Platform::Surface* surface, int frame, int x, int y, const Platform::TRect* clip);
    // under and then over, frames of one size, at (x, y) and both cut to clip, as two Draws would
    // draw them; in one pass over the pixels where both take one texel a pixel.
    void DrawLayered(TSprite& under, TSprite& over, Platform::Surface* surface, int frame, int x, int y,
                     const Platform::TRect* clip);

private:
    // The frame's texture when it can be drawn straight into the target.
    const Platform::Surface* DirectTexture(const TSprite& sprite, const Platform::Surface* surface, int frame) const;
    // The device's states as the frames drawn here since the last Draw through the device left them.
    void Settle();
    std::shared_ptr<Platform::Device3D> device_;
    Platform::Surface* target_ = nullptr;
    Platform::TRect viewport_{};
    float pixelCenter_ = 0.5f;
    TUprightMappings mappings_;
    bool target565_ = false;
    const std::shared_ptr<Platform::Surface>* lastTexture_ = nullptr;
    uint8_t lastBlend_ = 0;
    uint32_t lastFilter_ = 0;
};

// Sprites that hold surfaces made from the system copy they keep (not owning).
std::vector<TSprite*> SurfaceOwners();
bool IsSurfaceOwner(const TSprite* sprite);
// Around display changes and lost surfaces: every registered sprite and every cached font.
void ReleaseAllSurfaces();
void RecreateAllSurfaces();
void RestoreAllSurfaces();

// Fills the rectangle (cut to the bitmap and the clip) of a 16-bit bitmap with value.
void FillBitmapRect(Platform::Bitmap& bitmap, const Platform::TRect& rect, uint16_t value, const Platform::TRect* clip);

}  // namespace Gfx
