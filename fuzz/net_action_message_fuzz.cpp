// A peer's action message as it comes off the network: any length must be refused or read
// within its bytes, and what is read must write back to the same 68 bytes.
#include <cstdint>
#include <cstring>

#include "world/player_action.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameData::TNetActionMessage message{};
    if (!GameData::ReadNetActionMessage(data, size, message)) {
        if (size == size_t(GameData::kNetActionMessageSize)) __builtin_trap();
        return 0;
    }
    uint8_t out[GameData::kNetActionMessageSize];
    GameData::WriteNetActionMessage(message, out);
    if (std::memcmp(out, data, sizeof out) != 0) __builtin_trap();
    return 0;
}
