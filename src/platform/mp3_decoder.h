// MPEG audio decoding through libmpg123, one decoder handle per object so that several MP3
// streams (music and speech) decode side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/stream.h"

namespace Platform {

class Mp3Decoder {
public:
    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Opens the decoder on a stream (kept, not owned) from its start and reads the first frame
    // header. False when no valid MPEG frame is found; an error of the stream itself is raised.
    bool Open(Stream* stream);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Decoders open in the whole program at this moment: each holds the library's buffers.
    static int OpenDecoders();

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Estimated from the first frame's length and the file size (constant bit rate).
    int64_t EstimatedFrames() const { return estimatedFrames_; }
    double SecondsPerFrame() const { return secondsPerFrame_; }
    int64_t FramesDecoded() const { return framesDecoded_; }

    // Decodes the next MPEG frame into 16-bit interleaved samples. False at the end of the data
    // or on a decoder error; an error of the stream is raised.
    bool DecodeFrame(const int16_t** samples, size_t* bytes);
    // Goes to the MPEG frame with that index; false when the decoder refuses.
    bool SeekFrame(int64_t index);

private:
    static long ReadCallback(void* self, void* buffer, size_t bytes);
    static long SeekCallback(void* self, long offset, int whence);
    void RethrowStreamError();

    void* handle_ = nullptr;  // mpg123_handle
    Stream* stream_ = nullptr;
    std::exception_ptr streamError_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t estimatedFrames_ = 0;
    double secondsPerFrame_ = 0;
    int64_t framesDecoded_ = 0;
};

}  // namespace Platform
