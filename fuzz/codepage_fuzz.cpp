// The code page conversion on hostile text: UTF-8 in, code page 1250 out, and every code page
// 1250 text comes back from UTF-8 as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string narrow = Platform::Utf8ToCp1250(text);
    if (narrow.size() > text.size()) std::abort();
    if (Platform::Utf8ToCp1250(Platform::Cp1250ToUtf8(text)) != text) std::abort();
    (void)narrow;
    return 0;
}
