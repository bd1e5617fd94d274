// MPEG audio files as audio streams.
#pragma once

#include <memory>

#include "platform/mp3_decoder.h"
#include "sound/audio_stream.h"

namespace Mp3 {

using Astreams::TAudioFormat;
using Astreams::TStream;

// Reads only. Its length is one second longer than the estimated duration: the end is found by
// a short read. Each stream has its own decoder, so music and speech may both be MP3. The decoder
// lives only while the stream is read: opening learns the format and closes it again, the first
// seek or read opens it anew, and the end of the data closes it, so that a preloaded list of many
// MP3 entries holds no decoder for the ones that are silent.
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
    // Opens the decoder from the start of the data when it is closed; false when it cannot be.
    bool Wake();

    std::unique_ptr<TStream> Stream_;
    Platform::Mp3Decoder Decoder_;
    int64_t EstimatedFrames_ = 0;
    double SecondsPerFrame_ = 0;
    bool Ended_ = false;  // the data has run out: reads give nothing until the next seek
    const int16_t* Output_ = nullptr;
    int32_t BufferIndex_ = 0;
    int32_t BufferCount_ = 0;
};

}  // namespace Mp3
