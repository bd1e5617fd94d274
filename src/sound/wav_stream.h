// RIFF WAVE PCM files: reader and writer.
#pragma once

#include <memory>

#include "sound/audio_stream.h"

namespace Astreams {

class TWAVStream : public TAudioStream {
public:
    TWAVStream() = default;
    ~TWAVStream() override;

    void Open(TStream* stream, uint32_t flags, const TAudioFormat& format) override;
    void Seek(int32_t frame) override;
    int32_t Read(void* buffer, int32_t frames) override;
    void Write(const void* buffer, int32_t frames) override;
    void Close() override;

private:
    void OpenForReading();

    // Owned; null while nothing is open.
    std::unique_ptr<TStream> Stream_;
    // Byte offset of frame 0 in the stream; Seek counts from here.
    int32_t DataStart_ = 0;
    // Set by an Open for writing once the format is accepted; makes Close write the header.
    bool WriteMode_ = false;
};

}  // namespace Astreams
