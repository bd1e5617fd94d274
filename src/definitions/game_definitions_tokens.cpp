/*
 * Passes each typed read straight on to its Data::ReadToken counterpart and adds no checks, so the
 * token format and its errors are those of the foundation readers.
 */
#include "definitions/game_definitions_tokens.h"

#include "foundation/tokens.h"

namespace Data2::Tokens {

int32_t Int(Platform::Stream& stream) { return Data::ReadTokenInt(stream); }
bool Bool(Platform::Stream& stream) { return Data::ReadTokenBool(stream); }
uint64_t Bits(Platform::Stream& stream) { return Data::ReadTokenBits(stream); }
std::string Text(Platform::Stream& stream) { return Data::ReadTokenString(stream); }
void Chars(Platform::Stream& stream, char* field, int n) { Data::ReadTokenChars(stream, field, n); }

}  // namespace Data2::Tokens
