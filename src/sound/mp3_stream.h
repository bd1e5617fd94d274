// MPEG audio files as audio streams.
#pragma once

#include <memory>

#include "platform/mp3_decoder.h"
#include "sound/audio_stream.h"

namespace Mp3 {

using Astreams::TAudioFormat;
using Astreams::TStream;

// Reads only. Its length is one second longer than the estimated duration: the end is found by
// a short read. Each stream has its own decoder, so music and speech may both be MP3.
class TMP3Stream : public Astreams::TAudioStream {
public:
    TMP3Stream() = default;
    ~TMP3Stream() override;

    void Open(TStream* stream, uint32_t flags, const TAudioFormat& format) override;
    void Seek(int32_t frame) override;
    int32_t Read(void* buffer, int32_t frames) override;
    void Write(const void*, int32_t) override {}
    void Close() override;

private:
    bool NextFrame();

    std::unique_ptr<TStream> Stream_;
    Platform::Mp3Decoder Decoder_;
    const int16_t* Output_ = nullptr;
    int32_t BufferIndex_ = 0;
    int32_t BufferCount_ = 0;
};

}  // namespace Mp3
