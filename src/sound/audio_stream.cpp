/*
 * Converts between sample frames and milliseconds with a rounded 64-bit multiply and divide, and
 * raises the audio error for the stream classes.
 */
#include "sound/audio_stream.h"

#include <cstdlib>

namespace Astreams {

void RaiseAudioStreamError(const std::string& message) { throw EAudioStreamError(message); }

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t p = int64_t(a) * int64_t(b);
    bool negative = (p < 0) != (c < 0);
    uint64_t up = uint64_t(p < 0 ? -p : p);
    uint64_t uc = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
    uint64_t q = (up + uc / 2) / uc;
    // A quotient above 2147483647 gives -1, as a zero divisor does; -2147483648 is therefore out
    // of reach too.
    if (q > 0x7FFFFFFFull) return -1;
    return negative ? -int32_t(q) : int32_t(q);
}

int32_t FramesToMilliseconds(int32_t frames, int32_t rate) { return MulDiv(frames, 1000, rate); }
int32_t MillisecondsToFrames(int32_t milliseconds, int32_t rate) { return MulDiv(milliseconds, rate, 1000); }

}  // namespace Astreams
