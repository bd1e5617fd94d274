/*
 * Reads and writes uncompressed PCM in RIFF files, with Position_ and Length_ counted in sample
 * frames and DataStart_ marking the byte where frame 0 lies. Opening for reading checks the header
 * and walks the chunks to the samples; opening for writing leaves room for a header, which Close
 * fills in once the length is known. A written file is therefore complete only after Close, which
 * the destructor also calls. Read gives the full count or raises, so callers must stay within
 * Length_.
 */
#include "sound/wav_stream.h"

#include <cstring>

namespace Astreams {

namespace {

// Packs four characters with the first in the lowest byte, as a little-endian read of the file
// gives them: "RIFF" becomes 0x46464952.
constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr int kHeaderSize = 44;

[[noreturn]] void InvalidWav() { RaiseAudioStreamError("Invalid WAV file."); }

}  // namespace

// An exception leaving a destructor would end the program, so a failed header write is dropped
// here.
TWAVStream::~TWAVStream() {
    try {
        Close();
    } catch (...) {
    }
}

void TWAVStream::Open(TStream* stream, uint32_t flags, const TAudioFormat& format) {
    std::unique_ptr<TStream> owned(stream);
    Close();
    Stream_ = std::move(owned);
    if (flags & afRead) {
        WriteMode_ = false;
        try {
            OpenForReading();
        } catch (...) {
            Stream_.reset();
            throw;
        }
        return;
    }
    if (!IsValidPcmFormat(format.SampleRate, format.BitsPerSample, format.Channels))
        RaiseAudioStreamError("Invalid WAV file.");
    WriteMode_ = true;
    SetFormat(format);
    Length_ = 0;
    Position_ = 0;
    DataStart_ = kHeaderSize;
    Stream_->SetPosition(kHeaderSize);
}

void TWAVStream::OpenForReading() {
    TStream& s = *Stream_;
    // Sizes come from the file: compare them with what the stream holds in 64 bits.
    if (s.ReadValue<uint32_t>() != Tag("RIFF")) InvalidWav();
    uint32_t riffSize = s.ReadValue<uint32_t>();
    if (int64_t(riffSize) > s.Remaining()) InvalidWav();
    if (s.ReadValue<uint32_t>() != Tag("WAVE")) InvalidWav();
    if (s.ReadValue<uint32_t>() != Tag("fmt ")) InvalidWav();
    uint32_t fmtSize = s.ReadValue<uint32_t>();
    // A format record shorter than the PCM fields cannot describe the samples.
    if (fmtSize < 16 || int64_t(fmtSize) > s.Remaining()) InvalidWav();
    int64_t fmtStart = s.GetPosition();
    uint16_t formatTag = s.ReadValue<uint16_t>();
    uint16_t channels = s.ReadValue<uint16_t>();
    uint32_t rate = s.ReadValue<uint32_t>();
    s.ReadValue<uint32_t>();  // average bytes per second
    s.ReadValue<uint16_t>();  // block align
    uint16_t bits = s.ReadValue<uint16_t>();
    if (formatTag != 1) RaiseAudioStreamError("Compressed WAV files are not supported.");
    // Chunks are padded to an even length: a 17-byte record is followed by one pad byte. Going by
    // fmtSize also skips fields beyond the first 16 bytes.
    int64_t next = fmtStart + int64_t(fmtSize) + (fmtSize & 1);
    uint32_t dataSize = 0;
    for (;;) {
        if (next > s.GetSize()) InvalidWav();
        s.SetPosition(next);
        uint32_t tag = s.ReadValue<uint32_t>();
        uint32_t size = s.ReadValue<uint32_t>();
        if (tag == Tag("data")) {
            dataSize = size;
            break;
        }
        // Chunk sizes are unsigned, so every step moves forward and the walk ends.
        next = s.GetPosition() + int64_t(size) + (size & 1);
    }
    TAudioFormat f{rate, bits, channels};
    // Lengths are signed 32-bit, so 0x80000000 bytes or more are refused.
    if (int32_t(dataSize) < 0 || int64_t(dataSize) > s.Remaining()) InvalidWav();
    if (!IsValidPcmFormat(rate, bits, channels)) InvalidWav();
    SetFormat(f);
    // A trailing partial frame is left out: 1003 bytes at 4 per frame give 250 frames.
    Length_ = int32_t(dataSize / uint32_t(BytesPerFrame_));
    Position_ = 0;
    DataStart_ = int32_t(s.GetPosition());
}

void TWAVStream::Seek(int32_t frame) {
    if (!Stream_) RaiseAudioStreamError("Reading past end of stream.");
    Stream_->SetPosition(int64_t(DataStart_) + int64_t(frame) * BytesPerFrame_);
    Position_ = frame;
}

int32_t TWAVStream::Read(void* buffer, int32_t frames) {
    // The sum is made in 64 bits so that a large count cannot wrap past the check.
    if (frames < 0 || !Stream_ || int64_t(Position_) + frames > Length_)
        RaiseAudioStreamError("Reading past end of stream.");
    Stream_->ReadBuffer(buffer, int64_t(frames) * BytesPerFrame_);
    Position_ += frames;
    return frames;
}

void TWAVStream::Write(const void* buffer, int32_t frames) {
    if (!Stream_ || !WriteMode_ || frames <= 0) return;
    Stream_->WriteBuffer(buffer, int64_t(frames) * BytesPerFrame_);
    Position_ += frames;
    Length_ = Position_;
}

void TWAVStream::Close() {
    // Taking the stream and clearing the flag first means a second Close does nothing, even if a
    // write below throws; the local pointer frees the stream on the way out.
    std::unique_ptr<TStream> stream = std::move(Stream_);
    bool writing = WriteMode_;
    WriteMode_ = false;
    if (!writing || !stream) return;
    uint32_t dataBytes = uint32_t(Length_) * uint32_t(BytesPerFrame_);
    stream->SetPosition(0);
    stream->WriteValue<uint32_t>(Tag("RIFF"));
    // 36 is the header less the 8 bytes up to the end of this field: 1000 data bytes give 1036.
    stream->WriteValue<uint32_t>(dataBytes + 36);
    stream->WriteValue<uint32_t>(Tag("WAVE"));
    stream->WriteValue<uint32_t>(Tag("fmt "));
    stream->WriteValue<uint32_t>(16);
    stream->WriteValue<uint16_t>(1);
    stream->WriteValue<uint16_t>(uint16_t(Format_.Channels));
    stream->WriteValue<uint32_t>(Format_.SampleRate);
    stream->WriteValue<uint32_t>(Format_.SampleRate * uint32_t(BytesPerFrame_));
    stream->WriteValue<uint16_t>(uint16_t(BytesPerFrame_));
    stream->WriteValue<uint16_t>(uint16_t(Format_.BitsPerSample));
    stream->WriteValue<uint32_t>(Tag("data"));
    stream->WriteValue<uint32_t>(dataBytes);
}

}  // namespace Astreams
