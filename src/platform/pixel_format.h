// Pixel formats, surface descriptions and the small records the display layer shares with the
// engine. These are our own records; the few flag values the game stores or states are kept.
#pragma once

#include <cstdint>

namespace Platform {

using HResult = int32_t;

// Pixel-format flags.
constexpr uint32_t PF_ALPHAPIXELS = 0x00000001;
constexpr uint32_t PF_FOURCC = 0x00000004;
constexpr uint32_t PF_RGB = 0x00000040;
constexpr uint32_t PF_ZBUFFER = 0x00000400;
constexpr uint32_t PF_LUMINANCE = 0x00020000;
constexpr uint32_t PF_BUMPLUMINANCE = 0x00040000;
constexpr uint32_t PF_BUMPDUDV = 0x00080000;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// 32 bytes when stored: size, flags, FourCC code, bit count, red, green, blue and alpha masks.
// For z-buffer formats the bit count is the depth and rMask holds the depth mask.
struct PixelFormat {
    uint32_t size = 32;
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t rMask = 0;
    uint32_t gMask = 0;
    uint32_t bMask = 0;
    uint32_t aMask = 0;

    bool operator==(const PixelFormat& o) const {
        return flags == o.flags && fourCC == o.fourCC && rgbBitCount == o.rgbBitCount && rMask == o.rMask &&
               gMask == o.gMask && bMask == o.bMask && aMask == o.aMask;
    }
};

constexpr PixelFormat MakeRGBFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
    PixelFormat f;
    f.flags = PF_RGB | (a ? PF_ALPHAPIXELS : 0);
    f.rgbBitCount = bits;
    f.rMask = r;
    f.gMask = g;
    f.bMask = b;
    f.aMask = a;
    return f;
}
constexpr PixelFormat MakeFourCCFormat(uint32_t code) {
    PixelFormat f;
    f.flags = PF_FOURCC;
    f.fourCC = code;
    return f;
}

constexpr PixelFormat FormatRGB565 = MakeRGBFormat(16, 0xF800, 0x07E0, 0x001F);
constexpr PixelFormat FormatRGB555 = MakeRGBFormat(16, 0x7C00, 0x03E0, 0x001F);
constexpr PixelFormat FormatA8R8G8B8 = MakeRGBFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
constexpr PixelFormat FormatX8R8G8B8 = MakeRGBFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
constexpr PixelFormat FormatA4R4G4B4 = MakeRGBFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
constexpr PixelFormat FormatA1R5G5B5 = MakeRGBFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
constexpr PixelFormat FormatR8G8B8 = MakeRGBFormat(24, 0x00FF0000, 0x0000FF00, 0x000000FF);

// Surface-description flags (which fields are valid).
constexpr uint32_t SD_CAPS = 0x00000001;
constexpr uint32_t SD_HEIGHT = 0x00000002;
constexpr uint32_t SD_WIDTH = 0x00000004;
constexpr uint32_t SD_PITCH = 0x00000008;
constexpr uint32_t SD_BACKBUFFERCOUNT = 0x00000020;
constexpr uint32_t SD_LPSURFACE = 0x00000800;
constexpr uint32_t SD_PIXELFORMAT = 0x00001000;
constexpr uint32_t SD_CKSRCBLT = 0x00010000;
constexpr uint32_t SD_LINEARSIZE = 0x00080000;
constexpr uint32_t SD_TEXTURESTAGE = 0x00100000;

// Surface capabilities (first caps word).
constexpr uint32_t SCAPS_3DDEVICE = 0x00002000;
constexpr uint32_t SCAPS_BACKBUFFER = 0x00000004;
constexpr uint32_t SCAPS_COMPLEX = 0x00000008;
constexpr uint32_t SCAPS_FLIP = 0x00000010;
constexpr uint32_t SCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr uint32_t SCAPS_PRIMARYSURFACE = 0x00000200;
constexpr uint32_t SCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t SCAPS_TEXTURE = 0x00001000;
constexpr uint32_t SCAPS_VIDEOMEMORY = 0x00004000;
constexpr uint32_t SCAPS_ZBUFFER = 0x00020000;
// Second caps word.
constexpr uint32_t SCAPS2_TEXTUREMANAGE = 0x00000010;

struct ColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

struct SurfaceCaps {
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t caps4 = 0;
};

// The 124-byte surface description. Stored layout (little-endian, pointer-free):
//   0 size (124)       4 flags           8 height          12 width
//  16 pitch or linear size               20 back-buffer count
//  24 refresh rate    28 alpha depth    32 reserved        36 surface memory (always 0 when stored)
//  40 dest overlay key  48 dest blit key  56 source overlay key  64 source blit key (low, high)
//  72 pixel format (32 bytes)           104 caps, caps2, caps3, caps4   120 texture stage
// In memory `surface` is the locked memory and is never stored.
struct SurfaceDesc {
    uint32_t size = 124;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;  // doubles as the linear size of compressed surfaces (offset 16)
    uint32_t backBufferCount = 0;
    uint32_t refreshRate = 0;
    uint32_t alphaBitDepth = 0;
    uint32_t reserved = 0;
    void* surface = nullptr;
    ColorKey ckDestOverlay;
    ColorKey ckDestBlt;
    ColorKey ckSrcOverlay;
    ColorKey ckSrcBlt;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
    uint32_t textureStage = 0;

    uint32_t LinearSize() const { return uint32_t(pitch); }
    void SetLinearSize(uint32_t n) { pitch = int32_t(n); }
};
constexpr int SurfaceDescStoredSize = 124;

struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TRect&) const = default;
};

inline TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
           a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.IsEmpty()) return TRect{};
    return r;
}

// Channel layout of an uncompressed format, for packing and unpacking by mask.
struct ChannelLayout {
    int shift = 0;  // position of the lowest set bit
    int bits = 0;   // width from the lowest to the highest set bit
};
ChannelLayout GetChannelLayout(uint32_t mask);

// Bytes per pixel of an uncompressed format (0 for compressed or unknown ones).
int BytesPerPixel(const PixelFormat& f);
bool IsUncompressedRGB(const PixelFormat& f);

// 0xAARRGGBB to a pixel of the format and back, by masks. Channels are cut to their width by
// truncation; widening repeats the top bits so that full channels stay full (0x1F -> 0xFF).
uint32_t PackARGB(uint32_t argb, const PixelFormat& f);
uint32_t UnpackARGB(uint32_t pixel, const PixelFormat& f);

// The display's 16-bit colour rules: truncating pack; unpacking leaves the low bits zero.
constexpr uint16_t PackRGB565Pixel(uint32_t c) {
    return uint16_t((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 | ((c & 0xFF) >> 3));
}
constexpr uint16_t PackRGB555Pixel(uint32_t c) {
    return uint16_t((((c >> 16) & 0xFF) >> 3) << 10 | (((c >> 8) & 0xFF) >> 3) << 5 | ((c & 0xFF) >> 3));
}
constexpr uint32_t UnpackRGB565Pixel(uint32_t p) {
    return (((p >> 11) & 0x1F) << 3) << 16 | (((p >> 5) & 0x3F) << 2) << 8 | ((p & 0x1F) << 3);
}
constexpr uint32_t UnpackRGB555Pixel(uint32_t p) {
    return (((p >> 10) & 0x1F) << 3) << 16 | (((p >> 5) & 0x1F) << 3) << 8 | ((p & 0x1F) << 3);
}

}  // namespace Platform
