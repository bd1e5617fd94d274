// The innermost pixel loops shared by surface blits and software sprite drawing: keyed copies and
// fills of 16-bit pixels, eight pixels at a time. They run for every pixel of every frame, so they
// work on wide loads instead of one pixel per call. Pointers may be unaligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace Platform {

// Copies each of count 16-bit pixels that differs from key; pixels equal to key leave the target as
// it was.
void CopyPixelsKeyed16(const void* source, void* target, int count, uint16_t key);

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
