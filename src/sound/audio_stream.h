// The sample source that every mixer track plays, the records it shares with the mixer, and the
// conversions between sample frames and milliseconds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace Astreams {

using TStream = Platform::Stream;

struct TAudioFormat {
    uint32_t SampleRate = 44100;
    uint32_t BitsPerSample = 16;
    uint32_t Channels = 2;
};

// The reading state of a stream that several tracks play at once; the mixer keeps one per track.
struct TAudioStreamState {
    int32_t Position = 0;
    int32_t BufferIndex = 0;
    int32_t LeftPredictor = 0;
    int32_t LeftStepIndex = 0;
    int32_t RightPredictor = 0;
    int32_t RightStepIndex = 0;
};

class EAudioStreamError : public Platform::Exception {
public:
    using Platform::Exception::Exception;
};

[[noreturn]] void RaiseAudioStreamError(const std::string& message);

// Open flags shared by the stream classes.
constexpr uint32_t afRead = 0x00001;

// Win32 MulDiv: 64-bit product, quotient rounded to nearest (halves away from zero); -1 for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
int32_t FramesToMilliseconds(int32_t frames, int32_t rate);
int32_t MillisecondsToFrames(int32_t milliseconds, int32_t rate);

// A seekable source of PCM sample frames of a fixed format.
class TAudioStream {
public:
    TAudioStream() = default;
    virtual ~TAudioStream() = default;
    TAudioStream(const TAudioStream&) = delete;
    TAudioStream& operator=(const TAudioStream&) = delete;

    // Takes stream over (also when opening fails). With afRead clear the stream is opened for
    // writing with the given format.
    virtual void Open(TStream* stream, uint32_t flags, const TAudioFormat& format) = 0;
    virtual void Seek(int32_t frame) = 0;
    // Fills interleaved samples (16-bit signed, or 8-bit unsigned) and returns the frames given.
    virtual int32_t Read(void* buffer, int32_t frames) = 0;
    virtual void Write(const void* buffer, int32_t frames) = 0;
    virtual void Close() = 0;
    virtual void SaveState(TAudioStreamState& state) { (void)state; }
    virtual void RestoreState(const TAudioStreamState& state) { (void)state; }

    const TAudioFormat& Format() const { return Format_; }
    int32_t BytesPerFrame() const { return BytesPerFrame_; }
    int32_t Length() const { return Length_; }
    int32_t Position() const { return Position_; }

protected:
    void SetFormat(const TAudioFormat& format) {
        Format_ = format;
        BytesPerFrame_ = int32_t(format.Channels * (format.BitsPerSample / 8));
    }

    TAudioFormat Format_;
    int32_t BytesPerFrame_ = 4;
    int32_t Length_ = 0;
    int32_t Position_ = 0;
};

// Format limits that every reader checks before it trusts a header.
inline bool IsValidPcmFormat(uint32_t rate, uint32_t bits, uint32_t channels) {
    return rate >= 1 && rate <= 96000 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2);
}

}  // namespace Astreams
