// The token reader and its typed field readers on hostile tables. The first byte picks the
// sequence of readers, the rest is the table.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t plan = data[0];
    Platform::MemoryStream table(std::vector<uint8_t>(data + 1, data + size));
    char field[32];
    std::string token;
    try {
        for (int i = 0; i < 4096; ++i) {
            switch ((plan >> (2 * (i % 4))) & 3) {
                case 0: Data::ReadToken(table, token, 0); break;
                case 1: Data::ReadTokenChars(table, field, sizeof field); break;
                case 2: Data::ReadTokenInt(table); break;
                case 3: Data::ReadTokenBits(table); break;
            }
        }
    } catch (const Platform::Exception&) {
    }
    return 0;
}
