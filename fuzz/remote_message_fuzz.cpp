// What a remote player's worker makes of a message off the network (the first byte chooses a
// system or a player sender): system messages by their type, a player's message only when it is
// a whole action message, never read past its end.
#include <cstdint>
#include <vector>

#include "world/network_link.h"
#include "world/player_action.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t sender = data[0] & 1 ? 2 : GameData::kNetSystemSender;
    const std::vector<uint8_t> message(data + 1, data + size);
    const GameData::TNetMessageMeaning meaning = GameData::ClassifyNetMessage(sender, message);
    if (sender != GameData::kNetSystemSender && meaning != GameData::TNetMessageMeaning::Action) __builtin_trap();
    GameData::TNetActionMessage read{};
    if (meaning == GameData::TNetMessageMeaning::Action &&
        GameData::ReadNetActionMessage(message.data(), message.size(), read) != (message.size() == 68))
        __builtin_trap();
    return 0;
}
