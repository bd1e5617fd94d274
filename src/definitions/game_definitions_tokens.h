// The typed token readers that the definition tables use, in one place so that every table
// reads its fields the same way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace Data2::Tokens {

int32_t Int(Platform::Stream& stream);
bool Bool(Platform::Stream& stream);
uint64_t Bits(Platform::Stream& stream);
std::string Text(Platform::Stream& stream);
// A text into a char field of n bytes: at most n - 1 bytes, else "Invalid data.".
void Chars(Platform::Stream& stream, char* field, int n);
template <int N>
void Chars(Platform::Stream& stream, char (&field)[N]) {
    Chars(stream, field, N);
}

}  // namespace Data2::Tokens
