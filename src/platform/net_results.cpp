/*
 * Turns a result code into its text from the shared code table, or into eight hex digits when the
 * table lacks it.
 */
#include "platform/net_results.h"

#include <cstdio>

namespace Platform {

std::string NetResultName(uint32_t code) {
    switch (code) {
#define THORNVALE_NET_RESULT_NAME(name, text, value) \
    case value: return text;
        THORNVALE_NET_RESULT_CODES(THORNVALE_NET_RESULT_NAME)
#undef THORNVALE_NET_RESULT_NAME
        default: break;
    }
    // The longest text is ten characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

}  // namespace Platform
