// The definition tables: positional token files in code page 1250. Blanks, control characters
// and every byte from 128 up separate tokens, so texts with Slovak letters are written in double
// quotes; ';' and '#' begin comments.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace Data {

// The next token. With maximum > 0 a longer token raises "Invalid data."; 0 means no limit.
// Running out of bytes (also after the last token) raises "Stream read error".
void ReadToken(Platform::Stream& stream, std::string& token, int maximum);
// A token of at most n - 1 characters copied with its terminating zero into a field of n bytes.
void ReadTokenChars(Platform::Stream& stream, char* field, int n);
std::string ReadTokenString(Platform::Stream& stream);
// EConvertError "'%s' is not a valid integer value" for anything but a decimal int32.
int32_t ReadTokenInt(Platform::Stream& stream);
// Only 0 and 1 (in any form that converts to them); anything else is invalid data.
bool ReadTokenBool(Platform::Stream& stream);
// Binary digits, the last one bit 0.
uint64_t ReadTokenBits(Platform::Stream& stream);

// The text-to-integer conversion of the tables: optional sign and decimal digits within int32.
int32_t StrToInt(const std::string& text);

// How a table writer spells a text so that ReadToken gives it back: plain when it is a run of
// bytes 33..127 without '"', ';' and '#', else in double quotes. A text holding '"' cannot be
// written and raises "Invalid data.".
std::string FormatToken(const std::string& text);

}  // namespace Data
