// Code page 1250: the byte encoding of every text the game shows or stores. Sources and the
// desktop speak UTF-8; conversion happens once, at the edge.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The Unicode code point of a code page 1250 byte (the five unassigned bytes map to themselves).
char32_t Cp1250ToCodePoint(uint8_t byte);
// The code page 1250 byte of a code point, or 0 when the code page has none.
uint8_t CodePointToCp1250(char32_t codePoint);

// UTF-8 text to code page 1250; characters the code page lacks become '?', broken UTF-8 too.
std::string Utf8ToCp1250(const std::string& utf8);
std::string Cp1250ToUtf8(const std::string& cp1250);

}  // namespace Platform
