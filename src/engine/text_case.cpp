#include "engine/text_case.h"

namespace Gfx {

unsigned char UpperCase1250(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: return static_cast<unsigned char>(c - 0x10);
        case 0xB3: return 0xA3;
        case 0xB9: return 0xA5;
        case 0xBA: return 0xAA;
        case 0xBE: return 0xBC;
        case 0xBF: return 0xAF;
        default: break;
    }
    // The accented letters of the upper half, but the division sign, which has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

std::string UpperCase1250(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(UpperCase1250(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace Gfx
