// "AUDX": the game's own audio files, plain PCM or 4-bit IMA ADPCM with a seek table.
#pragma once

#include <memory>
#include <vector>

#include "sound/audio_stream.h"
#include "sound/ima_adpcm.h"

namespace Astreams {

// Open flags of TAXStream (afRead = 0x1 is shared).
constexpr uint32_t axWrite = 0x00002;         // Close finishes the file
constexpr uint32_t axWholeData = 0x00004;     // keep the whole data in memory
constexpr uint32_t axNoSeekTable = 0x10000;   // do not load the seek table
constexpr uint32_t axWritePCM = 0x20000;      // write PCM instead of ADPCM
constexpr uint32_t axRequire16Bit = 0x40000;  // refuse input that is not 16-bit

constexpr uint32_t axCodecPCM = 1;
constexpr uint32_t axCodecADPCM = 2;
constexpr int32_t axSeekBlock = 65536;  // frames between seek-table entries
constexpr int axHeaderSize = 64;

struct TAXHeader {
    uint32_t Signature = 0;
    uint32_t Codec = 0;
    uint32_t SampleRate = 0;
    uint32_t Channels = 0;
    uint32_t BitsPerSample = 0;
    int32_t FrameCount = 0;
    uint32_t DataSize = 0;
    uint32_t Reserved = 0;
    uint8_t ReservedBytes[32] = {};
};

// The decoder state before frame k * 65536.
struct TAXSeekEntry {
    int16_t LeftPredictor = 0;
    int16_t LeftStepIndex = 0;
    int16_t RightPredictor = 0;
    int16_t RightStepIndex = 0;
};

class TAXStream : public TAudioStream {
public:
    TAXStream() = default;
    ~TAXStream() override;

    void Open(TStream* stream, uint32_t flags, const TAudioFormat& format) override;
    void Seek(int32_t frame) override;
    int32_t Read(void* buffer, int32_t frames) override;
    void Write(const void* buffer, int32_t frames) override;
    void Close() override;
    void SaveState(TAudioStreamState& state) override;
    void RestoreState(const TAudioStreamState& state) override;

    const TAXHeader& Header() const { return Header_; }
    uint32_t OpenFlags() const { return Flags_; }
    bool HoldsWholeData() const { return (Flags_ & afRead) && (Flags_ & axWholeData); }
    int32_t SeekTableCount() const { return int32_t(SeekTable_.size()); }

private:
    bool IsADPCM() const { return Header_.Codec == axCodecADPCM; }
    int64_t BytesOf(int64_t frames) const;
    void OpenForReading();
    void OpenForWriting(const TAudioFormat& format);
    void FillBuffer();
    void FlushBuffer();
    void EmptyBufferAt(int32_t frame);
    // Decodes count frames from the buffer index on (refilling as needed); out may be null.
    void Decode(int16_t* out, int32_t count);
    // Whole ADPCM data decoded once from its first frame with the initial state: a read that
    // starts where that decoding had the reader's state gives its samples without decoding.
    bool DecodeFromWhole(int16_t* out, int32_t count);
    bool MatchesWholeDecoding(int32_t frame) const;

    TAXHeader Header_;
    uint32_t Flags_ = 0;
    std::unique_ptr<TStream> Stream_;
    int32_t DataStart_ = 0;
    std::vector<uint8_t> Buffer_;
    int32_t Capacity_ = 0;
    int32_t FramesInBuffer_ = 0;
    int32_t BufferIndex_ = 0;
    int32_t BufferStart_ = 0;
    std::vector<TAXSeekEntry> SeekTable_;
    TImaChannel Left_;
    TImaChannel Right_;
    // The whole decoding (interleaved samples) and each sample's step index after it: with the
    // sample, the decoder's state before the next frame. Empty until the first read.
    std::vector<int16_t> Whole_;
    std::vector<uint8_t> WholeSteps_;
};

}  // namespace Astreams
