// The video decoder on hostile files: open from memory, decode every picture at a small size with
// its sound, seek back and decode again.
#include <cstdint>
#include <vector>

#include "platform/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto decoder = Platform::VideoDecoder::OpenMemory(std::vector<uint8_t>(data, data + size), error);
    if (!decoder) return 0;
    decoder->SetOutput(32, 24, (size & 1) == 0);
    std::vector<int16_t> sound(4096 * Platform::kVideoAudioChannels);
    Platform::VideoFrame frame;
    auto drain = [&](int pictures) {
        for (int i = 0; i < pictures && decoder->ReadFrame(frame); ++i)
            while (decoder->TakeAudio(sound.data(), 4096) > 0) {
            }
    };
    drain(300);
    if (decoder->Seek(0.1)) drain(20);
    return 0;
}
