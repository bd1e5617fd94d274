/*
 * Plays MPEG audio by decoding one MPEG frame at a time and handing out PCM frames from the
 * decoder's output. Open takes the format and the estimated length from the decoder, then closes
 * it; Seek and Read bring it back through Wake. Read drains Output_ between BufferIndex_ and
 * BufferCount_ and calls NextFrame when nothing is left. At the end of the data NextFrame closes
 * the decoder and sets Ended_, which makes Read return 0 until Seek or Open clears it.
 */
#include "sound/mp3_stream.h"

#include <cmath>
#include <cstring>

namespace Mp3 {

using Astreams::MillisecondsToFrames;

TMP3Stream::~TMP3Stream() {
    try {
        Close();
    } catch (...) {
    }
}

void TMP3Stream::Open(TStream* stream, uint32_t, const TAudioFormat&) {
    // Owned before anything can throw, so that the stream is freed on each failing path.
    std::unique_ptr<TStream> owned(stream);
    Close();
    bool ok = false;
    try {
        ok = Decoder_.Open(owned.get());
    } catch (...) {
        Decoder_.Close();
        throw;  // an error of the stream itself passes on unchanged
    }
    if (!ok) throw Platform::Exception("Error opening MP3.");
    Stream_ = std::move(owned);
    Position_ = 0;
    SetFormat(TAudioFormat{uint32_t(Decoder_.Rate()), 16, uint32_t(Decoder_.Channels())});
    double ms = double(Decoder_.EstimatedFrames()) * Decoder_.SecondsPerFrame() * 1000.0;
    int64_t total = int64_t(ms) + 1000;
    // Caps the length at 22369621 ms, so that even 96 frames per millisecond stay within 32 bits.
    if (total > 0x7FFFFFFF / 96) total = 0x7FFFFFFF / 96;
    Length_ = MillisecondsToFrames(int32_t(total), Decoder_.Rate());
    EstimatedFrames_ = Decoder_.EstimatedFrames();
    SecondsPerFrame_ = Decoder_.SecondsPerFrame();
    Output_ = nullptr;
    BufferIndex_ = BufferCount_ = 0;
    Ended_ = false;
    // Decoded on demand: the decoder comes back at the first seek or read.
    Decoder_.Close();
}

bool TMP3Stream::Wake() {
    if (Decoder_.IsOpen()) return true;
    // Earlier decoding left the stream somewhere else, and the decoder must start at the first
    // byte.
    Stream_->SetPosition(0);
    const bool ok = Decoder_.Open(Stream_.get());
    // The data was read once already: a stream that no longer opens has nothing to give.
    return ok && Decoder_.Rate() == int(Format_.SampleRate) && Decoder_.Channels() == int(Format_.Channels);
}

void TMP3Stream::Close() {
    // The decoder reads from Stream_, so it is closed first.
    Decoder_.Close();
    Stream_.reset();
    Output_ = nullptr;
    BufferIndex_ = BufferCount_ = 0;
    Ended_ = false;
}

bool TMP3Stream::NextFrame() {
    const int16_t* samples = nullptr;
    size_t bytes = 0;
    BufferIndex_ = BufferCount_ = 0;
    Output_ = nullptr;
    if (!Decoder_.DecodeFrame(&samples, &bytes)) {
        Decoder_.Close();
        Ended_ = true;
        return false;
    }
    Output_ = samples;
    BufferCount_ = int32_t(bytes / size_t(BytesPerFrame_));
    return true;
}

void TMP3Stream::Seek(int32_t frame) {
    if (!Stream_) return;
    Ended_ = false;
    if (!Wake()) {
        Decoder_.Close();
        Ended_ = true;
        return;
    }
    // The target goes from PCM frames to milliseconds to an MPEG frame: at 48000 Hz and 24 ms per
    // MPEG frame, frame 96000 is 2000 ms and index 83.
    int32_t perMs = MillisecondsToFrames(1, int32_t(Format_.SampleRate));
    int64_t ms = perMs > 0 ? frame / perMs : 0;
    double frameMs = SecondsPerFrame_ * 1000.0;
    if (frameMs > 0) {
        int64_t index = int64_t(double(ms) / frameMs);
        if (index <= EstimatedFrames_) Decoder_.SeekFrame(index);
    }
    BufferIndex_ = BufferCount_ = 0;
    Output_ = nullptr;
    Position_ = frame;
    // The decoder needs a few frames to settle after a jump: their output is dropped.
    for (int i = 0; i < 3; ++i)
        if (!NextFrame()) break;
    BufferIndex_ = BufferCount_ = 0;
    Output_ = nullptr;
}

int32_t TMP3Stream::Read(void* buffer, int32_t frames) {
    if (!Stream_ || frames <= 0 || Ended_) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t given = 0;
    try {
        if (!Wake()) {
            Decoder_.Close();
            Ended_ = true;
            return 0;
        }
        while (given < frames) {
            if (BufferIndex_ >= BufferCount_ && !NextFrame()) break;
            // A decoded frame may hold no samples: the read then ends short, but Ended_ stays
            // false and the next read tries again.
            if (BufferIndex_ >= BufferCount_) break;
            int32_t take = std::min(BufferCount_ - BufferIndex_, frames - given);
            // Output_ counts 16-bit samples and out counts bytes, hence the two different factors.
            std::memcpy(out + size_t(given) * BytesPerFrame_, Output_ + size_t(BufferIndex_) * Format_.Channels,
                        size_t(take) * BytesPerFrame_);
            Position_ += take;
            BufferIndex_ += take;
            given += take;
        }
    } catch (...) {
        // A failing decoder ends the read at once.
        given = 0;
    }
    if (Position_ > Length_) Position_ = Length_;
    return given;
}

}  // namespace Mp3
