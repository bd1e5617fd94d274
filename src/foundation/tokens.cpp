#include "foundation/tokens.h"

#include <algorithm>

#include "foundation/base.h"
#include "foundation/data_object.h"

namespace Data {

namespace {

constexpr uint8_t CR = 13, LF = 10, Quote = 34;

// A table's bytes taken a few at a time instead of one read each; what was taken beyond the
// token goes back to the stream by one seek, also when the token is refused.
class TokenBytes {
public:
    explicit TokenBytes(Platform::Stream& stream) : stream_(stream) {}
    uint8_t Next() {
        if (at_ == held_) {
            held_ = size_t(std::max<int64_t>(stream_.Read(bytes_, sizeof bytes_), 0));
            at_ = 0;
            if (held_ == 0) throw Platform::EReadError();
        }
        return bytes_[at_++];
    }
    // Leaves the stream `skip` bytes after the last byte taken (-1: before it).
    void Finish(int64_t skip) {
        stream_.Seek(skip - int64_t(held_ - at_), Platform::SeekOrigin::Current);
        held_ = at_ = 0;
    }

private:
    Platform::Stream& stream_;
    // Most tokens and the blanks after them fit; a longer one takes more pieces.
    uint8_t bytes_[32];
    size_t at_ = 0, held_ = 0;
};

// Every byte that is 32 or below taken as a signed byte, so also every byte from 128 up.
bool IsBlank(uint8_t c) { return int8_t(c) <= 32; }
bool IsCommentStart(uint8_t c) { return c == ';' || c == '#'; }

void Append(std::string& token, uint8_t c, int maximum, int& length) {
    if (maximum > 0 && ++length > maximum) RaiseInvalidData();
    token += char(c);
}

}  // namespace

void ReadToken(Platform::Stream& stream, std::string& token, int maximum) {
    token.clear();
    int length = 0;
    bool quoted = false;
    TokenBytes bytes(stream);
    try {
        uint8_t c = bytes.Next();
        for (;;) {
            if (IsBlank(c)) {
                c = bytes.Next();
            } else if (IsCommentStart(c)) {
                do c = bytes.Next();
                while (c != CR && c != LF);
            } else if (c == Quote) {
                while ((c = bytes.Next()) != Quote) Append(token, c, maximum, length);
                quoted = true;
                break;
            } else {
                while (!IsBlank(c) && !IsCommentStart(c)) {
                    Append(token, c, maximum, length);
                    c = bytes.Next();
                }
                break;
            }
        }
        if (quoted) c = bytes.Next();
        while (c == ' ' || c == '\t') c = bytes.Next();
        // Only CR ends a comment after a token.
        if (IsCommentStart(c))
            do c = bytes.Next();
            while (c != CR);
        bytes.Finish(c == CR ? 1 : -1);
    } catch (...) {
        bytes.Finish(0);
        throw;
    }
}

void ReadTokenChars(Platform::Stream& stream, char* field, int n) {
    if (n <= 0) RaiseInvalidData();
    std::string token;
    ReadToken(stream, token, n - 1);
    CheckData(n > 1 || token.empty());  // a field of one byte holds only the empty text
    Base::BoundedStrCopy(field, token.c_str(), size_t(n));
}

std::string ReadTokenString(Platform::Stream& stream) {
    std::string token;
    ReadToken(stream, token, 0);
    return token;
}

int32_t StrToInt(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    bool digits = i < text.size();
    for (; i < text.size() && digits; ++i) {
        if (text[i] < '0' || text[i] > '9') digits = false;
        else if ((value = value * 10 + (text[i] - '0')) > int64_t(INT32_MAX) + 1) digits = false;
    }
    if (negative) value = -value;
    if (!digits || value > INT32_MAX || value < INT32_MIN)
        throw Platform::EConvertError(Base::QuotedToken(text) + " is not a valid integer value");
    return int32_t(value);
}

int32_t ReadTokenInt(Platform::Stream& stream) { return StrToInt(ReadTokenString(stream)); }

bool ReadTokenBool(Platform::Stream& stream) {
    int32_t v = ReadTokenInt(stream);
    CheckData(v == 0 || v == 1);
    return v == 1;
}

uint64_t ReadTokenBits(Platform::Stream& stream) { return Base::StrToBitSet(ReadTokenString(stream)); }

std::string FormatToken(const std::string& text) {
    bool plain = !text.empty();
    for (char ch : text) {
        uint8_t c = uint8_t(ch);
        CheckData(c != Quote);
        if (IsBlank(c) || IsCommentStart(c)) plain = false;
    }
    return plain ? text : "\"" + text + "\"";
}

}  // namespace Data
