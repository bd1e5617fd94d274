// The innermost pixel loops shared by surface blits and software sprite drawing: copies, keyed
// copies, fills and shadow halvings of 16-bit pixels, eight pixels at a time. They run for every
// pixel of every frame, so they work on wide loads instead of one pixel per call. Pointers may be
// unaligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace Platform {

// Copies each of count 16-bit pixels that differs from key; pixels equal to key leave the target as
// it was.
void CopyPixelsKeyed16(const void* source, void* target, int count, uint16_t key);

// Copies count 16-bit pixels (the two buffers apart). Inline: run decoders copy literal runs of a
// few pixels each, where a call or a string move costs more than the pixels; fixed-size moves that
// may overlap within the run cover every length without a loop of single pixels.
inline void CopyPixels16(const void* source, void* target, int count) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    const size_t bytes = count > 0 ? size_t(count) * 2 : 0;
    if (bytes >= 16) {
        for (size_t i = 0; i + 16 < bytes; i += 16) std::memcpy(t + i, s + i, 16);
        std::memcpy(t + bytes - 16, s + bytes - 16, 16);
    } else if (bytes >= 8) {
        std::memcpy(t, s, 8);
        std::memcpy(t + bytes - 8, s + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(t, s, 4);
        std::memcpy(t + bytes - 4, s + bytes - 4, 4);
    } else if (bytes == 2) {
        std::memcpy(t, s, 2);
    }
}

// Halves count 16-bit pixels in place: (pixel & mask) >> 1, mask clearing each channel's lowest
// bit (shadows).
void HalvePixels16(void* target, int count, uint16_t mask);

// Writes value to count 16-bit pixels. Inline: run decoders call it for runs of a few pixels.
inline void FillPixels16(void* target, int count, uint16_t value) {
    uint8_t* t = static_cast<uint8_t*>(target);
    int i = 0;
    if (count >= 32 && uint8_t(value) == uint8_t(value >> 8)) {
        // Black and white rows (clears, the fog's black): both bytes alike, as the C library fills.
        std::memset(t, uint8_t(value), size_t(count) * 2);
        return;
    }
    if (count >= 16) {
        uint8_t pattern[16];
        for (int k = 0; k < 16; k += 2) std::memcpy(pattern + k, &value, 2);
        for (; i + 8 <= count; i += 8) std::memcpy(t + 2 * i, pattern, 16);
    }
    if (count - i >= 4) {
        const uint64_t pattern = uint64_t(value) * 0x0001000100010001ull;
        for (; i + 4 <= count; i += 4) std::memcpy(t + 2 * i, &pattern, 8);
    }
    for (; i < count; ++i) std::memcpy(t + 2 * i, &value, 2);
}

}  // namespace Platform
