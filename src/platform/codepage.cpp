/*
 * Converts text between UTF-8 and code page 1250 by going through Unicode code points, one
 * character at a time. Both directions share a single table for the upper 128 bytes, read by index
 * one way and searched the other, so the two mappings cannot drift apart. Bytes below 0x80 are the
 * same in both encodings and bypass the table. Nothing here fails or throws: input that cannot be
 * converted turns into question marks.
 */
#include "platform/codepage.h"

namespace Platform {

namespace {

// Indexed by byte - 0x80, so order matters. No entry is below 0x80, which leaves 0 free as the
// "not found" answer of the reverse search.
const char16_t kHighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// The code point's size picks the length. Byte 0xA3 gives 0x0141, which is written as C5 81.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t Cp1250ToCodePoint(uint8_t byte) { return byte < 0x80 ? char32_t(byte) : char32_t(kHighHalf[byte - 0x80]); }

uint8_t CodePointToCp1250(char32_t codePoint) {
    if (codePoint < 0x80) return uint8_t(codePoint);
    for (int i = 0; i < 128; ++i)
        if (char32_t(kHighHalf[i]) == codePoint) return uint8_t(0x80 + i);
    // Also the correct answer for code point 0, so callers must tell the two apart.
    return 0;
}

std::string Utf8ToCp1250(const std::string& utf8) {
    std::string out;
    // Each step consumes at least one byte and appends exactly one, so the output never outgrows
    // this.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below.
        auto b = uint8_t(utf8[i]);
        char32_t c;
        int extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        bool ok = i + size_t(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto next = uint8_t(utf8[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (next & 0x3F);
        }
        // An overlong form (C0 80 for 0, C1 81 for "A") is refused like any broken sequence:
        // each character has one spelling, or filters on the short one could be passed.
        static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && c < kLeast[extra]) ok = false;
        // Only the lead byte is skipped, so a valid character right after it survives. A trailing
        // E2 82 therefore yields two question marks.
        if (!ok) { out += '?'; ++i; continue; }
        i += size_t(extra) + 1;
        uint8_t mapped = CodePointToCp1250(c);
        // A real NUL character is kept; any other 0 means the code page lacks it.
        out += (mapped != 0 || c == 0) ? char(mapped) : '?';
    }
    return out;
}

std::string Cp1250ToUtf8(const std::string& cp1250) {
    std::string out;
    out.reserve(cp1250.size() * 2);
    for (char ch : cp1250) AppendUtf8(out, Cp1250ToCodePoint(uint8_t(ch)));
    return out;
}

}  // namespace Platform
