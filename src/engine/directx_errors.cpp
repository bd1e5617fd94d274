/*
 * Turns result codes into symbolic names and into the finished message of an exception. The table
 * is expanded from one macro list of codes, the lookup scans it in order, and the formatter puts
 * the name found into the caller's text before the exception's base is built.
 */
#include "engine/directx_errors.h"

namespace DXWin {

namespace {

#define THORNVALE_NAME_ENTRY(constant, name, value) {int32_t(value), name},
const TDirectXErrorName NameTable[] = {THORNVALE_RESULT_CODES(THORNVALE_NAME_ENTRY)};
#undef THORNVALE_NAME_ENTRY

static_assert(sizeof(NameTable) / sizeof(NameTable[0]) == 254);

}  // namespace

int DirectXErrorNameCount() { return int(sizeof(NameTable) / sizeof(NameTable[0])); }
const TDirectXErrorName& DirectXErrorNameAt(int index) { return NameTable[index]; }

const char* GetDirectXErrorName(int32_t result) {
    for (const TDirectXErrorName& e : NameTable)
        if (e.Result == result) return e.Name;
    return "???";
}

std::string FormatDirectXError(const std::string& format, int32_t result) {
    // Only the first "%s" is a placeholder; "%%" stands for a percent sign, as in the C formatting.
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !used) {
                out += GetDirectXErrorName(result);
                used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

EDirectXError::EDirectXError(const std::string& format, int32_t result)
    : Exception(FormatDirectXError(format, result)), result_(result) {}

}  // namespace DXWin
