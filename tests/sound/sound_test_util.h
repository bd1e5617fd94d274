// Helpers for the sound tests: streams that outlive the objects that own them, and signals.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

namespace SoundTest {

// A stream over a byte vector that the test keeps, so the bytes survive the owner's Close.
class SharedBytesStream : public Platform::Stream {
public:
    explicit SharedBytesStream(std::shared_ptr<std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        // A position past the end makes the difference negative, so the outer max turns it into a
        // read of 0 bytes. With 10 bytes and position 8, asking for 5 gives 2.
        int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(bytes_->size()) - pos_));
        if (n > 0) std::copy(bytes_->begin() + pos_, bytes_->begin() + pos_ + n, static_cast<uint8_t*>(buffer));
        pos_ += n;
        return n;
    }
    int64_t Write(const void* buffer, int64_t count) override {
        // Grows the vector only when the write runs past its end, so overwriting in the middle
        // keeps the tail. If the position was already beyond the end, resize fills the gap with
        // zeros.
        if (pos_ + count > int64_t(bytes_->size())) bytes_->resize(size_t(pos_ + count));
        const uint8_t* in = static_cast<const uint8_t*>(buffer);
        std::copy(in, in + count, bytes_->begin() + pos_);
        pos_ += count;
        return count;
    }
    int64_t Seek(int64_t offset, Platform::SeekOrigin origin) override {
        int64_t base = origin == Platform::SeekOrigin::Begin ? 0
                       : origin == Platform::SeekOrigin::Current ? pos_
                                                                 : int64_t(bytes_->size());
        // Clamped at the start but not at the end: with 10 bytes, End and -4 gives 6, while Begin
        // and 15 stays 15.
        pos_ = std::max<int64_t>(0, base + offset);
        return pos_;
    }
    // Leaves pos_ alone, so after shrinking it may lie past the end.
    void SetSize(int64_t size) override { bytes_->resize(size_t(size)); }
    int64_t GetSize() override { return int64_t(bytes_->size()); }

private:
    // Shared with the test, which can still inspect the bytes once the stream is deleted.
    std::shared_ptr<std::vector<uint8_t>> bytes_;
    int64_t pos_ = 0;
};

inline std::shared_ptr<std::vector<uint8_t>> NewBytes() { return std::make_shared<std::vector<uint8_t>>(); }
// Writes through the stream show up in the caller's vector. The raw pointer must be deleted by
// whoever takes it.
inline Platform::Stream* Over(const std::shared_ptr<std::vector<uint8_t>>& bytes) {
    return new SharedBytesStream(bytes);
}
// Works on a private duplicate, so the same fixture can be opened repeatedly.
inline Platform::Stream* Copy(const std::vector<uint8_t>& bytes) {
    return new SharedBytesStream(std::make_shared<std::vector<uint8_t>>(bytes));
}

// Interleaved 16-bit samples: a sine per channel plus a little deterministic noise.
inline std::vector<int16_t> Signal(int frames, int channels, double freq = 440, double rate = 44100,
                                   double amplitude = 12000) {
    std::vector<int16_t> out(size_t(frames) * channels);
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 1999, giving noise from -1000 to 999.
            double noise = double(int32_t(seed >> 16) % 2000 - 1000);
            // Channel c runs at (c + 1) times freq, so swapped channels are noticeable.
            double v = amplitude * std::sin(2 * M_PI * freq * (c + 1) * i / rate) + noise;
            out[size_t(i) * channels + c] = int16_t(std::lround(v));
        }
    return out;
}

}  // namespace SoundTest
