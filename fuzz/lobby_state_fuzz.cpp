// A lobby player's published data as a peer sent it: whatever it holds, the side it yields is
// one of the scenario's and the ready flag 0 or 1; a whole valid record reads as written.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontend/network_lobby.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t sides = int32_t(data[0] % 6);  // 0 to 5: beyond the four a game can have too
    const std::vector<uint8_t> record(data + 1, data + size);
    const Main::TLobbyState state = Main::ReadLobbyState(record, sides);
    if (state.Side < 0 || state.Side > sides || state.Side > Main::kMaxSides || state.Ready > 1) __builtin_trap();
    if ((state.Side != 0 || state.Ready != 0) && record.size() != Main::kLobbyStateSize) __builtin_trap();
    if (state.Side != 0 || state.Ready != 0) {
        const std::vector<uint8_t> again = Main::WriteLobbyState(state);
        if (!std::equal(again.begin(), again.begin() + 5, record.begin())) __builtin_trap();
    }
    return 0;
}
