/*
 * Reads tokens from a text stream and converts them to numbers, flags, bit sets and strings. Each
 * reader takes one token through ReadToken and then checks its form. The stream position is all
 * that carries over between calls, so they must follow the order of the values in the text.
 */
#include "foundation/game_definitions_tokens.h"

#include <cstring>

#include "foundation/data_object.h"
#include "platform/exceptions.h"

namespace Data2::Tokens {

namespace {

uint8_t NextByte(Platform::Stream& stream) {
    uint8_t c;
    stream.ReadBuffer(&c, 1);
    return c;
}

// Every byte that is 32 or below as a signed byte separates tokens, so 128 .. 255 do too.
bool IsBlank(uint8_t c) { return int8_t(c) <= 32; }

// One token: blanks and comments skipped, a quoted token taken literally; afterwards the stream
// stands at the first byte of the next line (after CR LF) or right after the token.
std::string ReadToken(Platform::Stream& stream, int maximum) {
    std::string token;
    int length = 0;
    auto append = [&](uint8_t c) {
        // A maximum of 0 means no limit; otherwise the first byte beyond it raises invalid data.
        if (maximum > 0 && ++length > maximum) Data::RaiseInvalidData();
        token += char(c);
    };
    uint8_t c = NextByte(stream);
    for (;;) {
        if (IsBlank(c)) {
            c = NextByte(stream);
        } else if (c == ';' || c == '#') {
            while (c != 13 && c != 10) c = NextByte(stream);
        } else if (c == '"') {
            // Between quotes, blanks, ';' and '#' are ordinary characters, and "" gives an empty
            // token.
            for (c = NextByte(stream); c != '"'; c = NextByte(stream)) append(c);
            c = NextByte(stream);
            break;
        } else {
            while (!IsBlank(c) && c != ';' && c != '#') {
                append(c);
                c = NextByte(stream);
            }
            break;
        }
    }
    while (c == ' ' || c == '\t') c = NextByte(stream);
    if (c == ';' || c == '#')
        while (c != 13) c = NextByte(stream);
    // The byte after CR is consumed unseen as its LF; any other byte read ahead is given back for
    // the next token.
    if (c == 13)
        NextByte(stream);
    else
        stream.Seek(-1, Platform::SeekOrigin::Current);
    return token;
}

}  // namespace

int32_t Int(Platform::Stream& stream) {
    std::string token = ReadToken(stream, 0);
    // A lone sign leaves no digit after it and fails the next test.
    size_t i = (!token.empty() && (token[0] == '-' || token[0] == '+')) ? 1 : 0;
    bool ok = i < token.size();
    int64_t value = 0;
    for (; ok && i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') ok = false;
        value = value * 10 + (token[i] - '0');
        // One more than INT32_MAX passes here so that -2147483648 can be read; without the minus
        // the range test below refuses it. Stopping at the first excess also keeps value far from
        // overflowing 64 bits.
        if (value > int64_t(INT32_MAX) + 1) ok = false;
    }
    if (!token.empty() && token[0] == '-') value = -value;
    if (!ok || value > INT32_MAX || value < INT32_MIN)
        throw Platform::EConvertError("'" + token + "' is not a valid integer value");
    return int32_t(value);
}

bool Bool(Platform::Stream& stream) {
    int32_t value = Int(stream);
    Data::CheckData(value == 0 || value == 1);
    return value == 1;
}

uint64_t Bits(Platform::Stream& stream) {
    std::string token = ReadToken(stream, 0);
    uint64_t bits = 0;
    bool ok = !token.empty();
    for (char c : token) {
        if (c != '0' && c != '1') ok = false;
        // "101" builds 1, 2, 5.
        bits = (bits << 1) | uint64_t(c == '1');
    }
    if (!ok) throw Platform::EConvertError("'" + token + "' is not a valid binary value.");
    return bits;
}

std::string Text(Platform::Stream& stream) { return ReadToken(stream, 0); }

void Chars(Platform::Stream& stream, char* field, int n) {
    // The limit leaves room for the terminator copied below: a field of 16 takes 15 characters.
    // Bytes after the terminator keep their old values.
    std::string token = ReadToken(stream, n - 1);
    std::memcpy(field, token.c_str(), token.size() + 1);
}

}  // namespace Data2::Tokens
