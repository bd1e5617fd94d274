/*
 * Converts between 8-bit ARGB channels and pixels whose layout is given by bit masks. Packing and
 * unpacking each derive a channel's shift and width from its mask on every call, then move the
 * bits. A zero mask stands for an absent channel.
 */
#include "platform/pixel_format.h"

namespace Platform {

ChannelLayout GetChannelLayout(uint32_t mask) {
    ChannelLayout c;
    // Must return here, as the scans below stop only at a set bit.
    if (mask == 0) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    int top = 31;
    while (!((mask >> top) & 1)) --top;
    // For 0x07E0 the shift is 5 and the top bit 10, giving 6 bits.
    c.bits = top - c.shift + 1;
    return c;
}

bool IsUncompressedRGB(const PixelFormat& f) {
    return !(f.flags & PF_FOURCC) && (f.rgbBitCount == 16 || f.rgbBitCount == 24 || f.rgbBitCount == 32);
}

int BytesPerPixel(const PixelFormat& f) { return IsUncompressedRGB(f) ? int(f.rgbBitCount / 8) : 0; }

namespace {

uint32_t PackChannel(uint32_t v8, uint32_t mask) {
    ChannelLayout c = GetChannelLayout(mask);
    if (c.bits == 0) return 0;
    uint32_t v = c.bits >= 8 ? v8 << (c.bits - 8) : v8 >> (8 - c.bits);
    return (v << c.shift) & mask;
}

uint32_t UnpackChannel(uint32_t pixel, uint32_t mask, uint32_t absent) {
    ChannelLayout c = GetChannelLayout(mask);
    if (c.bits == 0) return absent;
    uint32_t v = (pixel & mask) >> c.shift;
    if (c.bits >= 8) return v >> (c.bits - 8);
    // Repeat the top bits so that a full channel becomes 0xFF.
    uint32_t out = 0;
    // A 5-bit 0x10 becomes 0x210 after two rounds (10 bits), and dropping the 2 extra bits gives
    // 0x84.
    int filled = 0;
    while (filled < 8) {
        out = (out << c.bits) | v;
        filled += c.bits;
    }
    return out >> (filled - 8);
}

}  // namespace

uint32_t PackARGB(uint32_t argb, const PixelFormat& f) {
    return PackChannel((argb >> 16) & 0xFF, f.rMask) | PackChannel((argb >> 8) & 0xFF, f.gMask) |
           PackChannel(argb & 0xFF, f.bMask) | PackChannel(argb >> 24, f.aMask);
}

// Without an alpha mask the pixel reads as opaque, while missing colours read as 0.
uint32_t UnpackARGB(uint32_t pixel, const PixelFormat& f) {
    return (UnpackChannel(pixel, f.aMask, 0xFF) << 24) | (UnpackChannel(pixel, f.rMask, 0) << 16) |
           (UnpackChannel(pixel, f.gMask, 0) << 8) | UnpackChannel(pixel, f.bMask, 0);
}

}  // namespace Platform
