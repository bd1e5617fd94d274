// A byte stream from a peer cut into frames and read: nothing is read past a frame's end, a
// broken length stops the stream, and every frame that reads is written back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/net_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::NetFrameSplitter splitter;
    // Fed in two pieces, as the network may cut it.
    const size_t half = size / 2;
    splitter.Append(data, half);
    std::vector<uint8_t> body;
    int frames = 0;
    for (int piece = 0; piece < 2; ++piece) {
        while (splitter.Next(body)) {
            if (body.size() < 2 || body.size() > Platform::kNetMaxFrameBody) __builtin_trap();
            Platform::NetFrameData frame;
            if (Platform::DecodeFrameBody(body.data(), body.size(), frame)) {
                const std::vector<uint8_t> again = Platform::EncodeFrame(frame);
                if (again.size() != body.size() + 4 ||
                    !std::equal(body.begin(), body.end(), again.begin() + 4))
                    __builtin_trap();
            }
            ++frames;
        }
        if (piece == 0) splitter.Append(data + half, size - half);
    }
    if (size_t(frames) * 6 > size) __builtin_trap();
    return 0;
}
