// The "credits.txt" reader on hostile files, and how each line it keeps is shown.
#include <cstdint>
#include <vector>

#include "frontend/credits_window.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::MemoryStream s(std::vector<uint8_t>(data, data + size));
    Main::TCreditsText text;
    try {
        Main::ReadCreditsText(s, text);
    } catch (const Platform::Exception&) {
        return 0;
    }
    for (const std::string& line : text.Lines) Main::CreditsLineOf(line);
    return 0;
}
