// 16-bit words read and written at any address, as sprite rows and surfaces hold them. They are in
// the machine's order: the stored formats are little-endian, as every machine we build for is.
#pragma once

#include <cstdint>
#include <cstring>

namespace Gfx {

inline uint16_t Load16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void Store16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace Gfx
