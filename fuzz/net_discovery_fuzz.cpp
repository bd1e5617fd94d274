// Discovery datagrams from anyone on the network: a probe is read only at its exact size, an
// answer only when it is no larger than a probe, and what reads is written back to the same bytes.
#include <cstdint>
#include <vector>

#include "platform/net_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::NetProbe probe;
    if (Platform::DecodeProbe(data, size, probe) && size != Platform::kNetProbeSize) __builtin_trap();
    Platform::NetProbeReply reply;
    if (Platform::DecodeProbeReply(data, size, reply)) {
        const std::vector<uint8_t> again = Platform::EncodeProbeReply(reply);
        if (again.size() > Platform::kNetProbeSize || again != std::vector<uint8_t>(data, data + size))
            __builtin_trap();
    }
    return 0;
}
