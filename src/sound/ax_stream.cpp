/*
 * Reads and writes AX sound streams, either raw PCM or 4-bit IMA ADPCM, through one buffer of
 * frames. Reading checks the header, loads the seek table that lies behind the sample data, then
 * refills the buffer as Read and Seek use it up; short or whole-data streams are loaded at once
 * and the source stream is dropped. ADPCM frames depend on the decoder state left by the frame
 * before, so Seek restarts from a stored state and decodes forward. Writing encodes into the same
 * buffer, and the header is written by Close, once the length is known.
 */
#include "sound/ax_stream.h"

#include <algorithm>
#include <cstring>

namespace Astreams {

namespace {

constexpr uint32_t kSignature = 0x58445541;  // "AUDX"
constexpr int32_t kBufferBytes = 4096;

[[noreturn]] void InvalidAX() { RaiseAudioStreamError("Invalid AX file."); }
[[noreturn]] void PastEnd() { RaiseAudioStreamError("Reading past end of stream."); }

}  // namespace

// An exception leaving a destructor would end the program, so a failed final write is swallowed
// here. A writer that has to know about it must call Close itself first.
TAXStream::~TAXStream() {
    try {
        Close();
    } catch (...) {
    }
}

// Gives the bytes that a run of frames takes up in the file and in the buffer. For 16-bit stereo
// PCM, 1024 frames take 4096 bytes.
int64_t TAXStream::BytesOf(int64_t frames) const {
    return IsADPCM() ? ADPCMBytes(frames, Format_.Channels) : frames * BytesPerFrame_;
}

void TAXStream::Open(TStream* stream, uint32_t flags, const TAudioFormat& format) {
    // The new stream is owned before Close runs, so it is freed even when finishing the previous
    // stream throws.
    std::unique_ptr<TStream> owned(stream);
    Close();
    Stream_ = std::move(owned);
    Flags_ = flags;
    try {
        if (flags & afRead)
            OpenForReading();
        else
            OpenForWriting(format);
    } catch (...) {
        // After a failure the object is left closed. With the flags at 0, a later Close will not
        // try to write a header.
        Stream_.reset();
        Buffer_.clear();
        SeekTable_.clear();
        Flags_ = 0;
        Header_ = TAXHeader{};
        throw;
    }
}

void TAXStream::OpenForReading() {
    TStream& s = *Stream_;
    TAXHeader h;
    h.Signature = s.ReadValue<uint32_t>();
    h.Codec = s.ReadValue<uint32_t>();
    h.SampleRate = s.ReadValue<uint32_t>();
    h.Channels = s.ReadValue<uint32_t>();
    h.BitsPerSample = s.ReadValue<uint32_t>();
    h.FrameCount = s.ReadValue<int32_t>();
    h.DataSize = s.ReadValue<uint32_t>();
    h.Reserved = s.ReadValue<uint32_t>();
    s.ReadBuffer(h.ReservedBytes, sizeof h.ReservedBytes);
    // A negative frame count has to be refused before the table size and byte counts are worked
    // out from it.
    if (h.Signature != kSignature || h.FrameCount < 0) InvalidAX();
    if (h.Codec != axCodecPCM && h.Codec != axCodecADPCM) InvalidAX();
    if (h.Codec == axCodecADPCM && h.BitsPerSample != 16) InvalidAX();
    if (!IsValidPcmFormat(h.SampleRate, h.BitsPerSample, h.Channels)) InvalidAX();
    Header_ = h;
    SetFormat(TAudioFormat{h.SampleRate, h.BitsPerSample, h.Channels});
    Length_ = h.FrameCount;
    // One entry for each started block: axSeekBlock frames need 1 entry, axSeekBlock + 1 frames
    // need 2. PCM has no table, since its frames can be reached directly.
    int32_t entries = (IsADPCM() && h.FrameCount > 0) ? (h.FrameCount - 1) / axSeekBlock + 1 : 0;
    // Every size from the header is checked in 64 bits against the stream before it is used.
    if (int64_t(h.DataSize) != BytesOf(h.FrameCount)) InvalidAX();
    // An entry is four 16-bit values, hence 8 bytes. The table must be present even when
    // axNoSeekTable says not to load it.
    if (int64_t(h.DataSize) + 8 * int64_t(entries) > s.Remaining()) InvalidAX();
    DataStart_ = int32_t(s.GetPosition());
    SeekTable_.clear();
    if (entries > 0 && !(Flags_ & axNoSeekTable)) {
        s.SetPosition(int64_t(DataStart_) + h.DataSize);
        SeekTable_.resize(size_t(entries));
        for (auto& e : SeekTable_) {
            e.LeftPredictor = s.ReadValue<int16_t>();
            e.LeftStepIndex = s.ReadValue<int16_t>();
            e.RightPredictor = s.ReadValue<int16_t>();
            e.RightStepIndex = s.ReadValue<int16_t>();
            // A step index outside the table would index past the codec tables.
            if (e.LeftStepIndex < 0 || e.LeftStepIndex > 88 || e.RightStepIndex < 0 || e.RightStepIndex > 88)
                InvalidAX();
        }
        // FillBuffer reads from wherever the stream stands, so the position must return from the
        // table to the first sample.
        s.SetPosition(DataStart_);
    }
    Position_ = 0;
    Left_ = Right_ = TImaChannel{};
    FramesInBuffer_ = BufferIndex_ = BufferStart_ = 0;
    Capacity_ = IsADPCM() ? ADPCMFrames(kBufferBytes, int32_t(h.Channels)) : kBufferBytes / BytesPerFrame_;
    // A sound shorter than one buffer is treated as whole data. Its capacity becomes the exact
    // frame count, so the single FillBuffer below takes in everything and the stream is no longer
    // needed. With 0 frames nothing is read.
    if (h.FrameCount < Capacity_) Flags_ |= axWholeData;
    if (Flags_ & axWholeData) Capacity_ = h.FrameCount;
    Buffer_.assign(size_t(BytesOf(Capacity_)), 0);
    if (Flags_ & axWholeData) {
        FillBuffer();
        Stream_.reset();
    }
}

// Sets up the encoder and leaves room for the header, which Close fills in. The header needs the
// final frame count and data size, so the stream must be able to seek back to 0.
void TAXStream::OpenForWriting(const TAudioFormat& format) {
    bool adpcm = !(Flags_ & axWritePCM);
    // The encoder reads 16-bit samples only, so ADPCM always needs 16-bit input.
    if (format.BitsPerSample != 16 && ((Flags_ & axRequire16Bit) || adpcm))
        RaiseAudioStreamError("Only 16-bit wave can be encoded.");
    if (!IsValidPcmFormat(format.SampleRate, format.BitsPerSample, format.Channels)) InvalidAX();
    SetFormat(format);
    Header_ = TAXHeader{};
    Header_.Signature = kSignature;
    Header_.Codec = adpcm ? axCodecADPCM : axCodecPCM;
    Header_.SampleRate = format.SampleRate;
    Header_.Channels = format.Channels;
    Header_.BitsPerSample = format.BitsPerSample;
    Position_ = Length_ = DataStart_ = 0;
    Left_ = Right_ = TImaChannel{};
    // Block 0 starts from the zero state, so its entry exists from the beginning. From then on
    // SeekTable_.size() * axSeekBlock is the frame where the next entry is due.
    SeekTable_.assign(1, TAXSeekEntry{});
    Capacity_ = adpcm ? ADPCMFrames(kBufferBytes, int32_t(format.Channels)) : kBufferBytes / BytesPerFrame_;
    Buffer_.assign(kBufferBytes, 0);
    FramesInBuffer_ = BufferIndex_ = BufferStart_ = 0;
    Stream_->SetPosition(axHeaderSize);
    DataStart_ = axHeaderSize;
}

// Moves on to the frames that follow the current buffer. The stream must stand just behind the
// bytes read last, which holds after sequential reading and after EmptyBufferAt. At the end of the
// sound it leaves an empty buffer, and the callers turn that into an error.
void TAXStream::FillBuffer() {
    BufferStart_ += FramesInBuffer_;
    FramesInBuffer_ = std::min(Capacity_, Length_ - BufferStart_);
    if (FramesInBuffer_ < 0) FramesInBuffer_ = 0;
    BufferIndex_ = 0;
    if (FramesInBuffer_ == 0) return;
    if (!Stream_) PastEnd();
    Stream_->ReadBuffer(Buffer_.data(), BytesOf(FramesInBuffer_));
}

void TAXStream::FlushBuffer() {
    if (BufferIndex_ > 0) Stream_->WriteBuffer(Buffer_.data(), BytesOf(BufferIndex_));
    BufferIndex_ = 0;
}

// Drops the buffered frames so that the next read refills from this frame. A buffer has to begin
// on a whole byte, because the decoder picks the half of a mono byte by the buffer index; for
// ADPCM, Seek passes only block starts.
void TAXStream::EmptyBufferAt(int32_t frame) {
    FramesInBuffer_ = 0;
    BufferIndex_ = 0;
    BufferStart_ = frame;
    if (Stream_) Stream_->SetPosition(int64_t(DataStart_) + BytesOf(frame));
    Position_ = frame;
}

namespace {

// Whole data decodes once only up to this many samples: longer sounds keep their 4 bits a sample.
constexpr int64_t kMaxWholeSamples = int64_t(1) << 20;

// The delta table row by row, so that a step index times 16 plus a code finds its delta, and the
// index table likewise in steps of 16.
struct ImaRowTables {
    int32_t delta[89 * 16];
    int32_t move[16];
};
constexpr ImaRowTables MakeImaRowTables() {
    ImaRowTables t{};
    for (int s = 0; s < 89; ++s)
        for (int c = 0; c < 16; ++c) t.delta[s * 16 + c] = ImaDeltas.v[s][c];
    // The moves are scaled by 16 as well, so they can be added to a row offset without
    // multiplying.
    for (int c = 0; c < 16; ++c) t.move[c] = ImaIndexTable[c] * 16;
    return t;
}
constexpr ImaRowTables ImaRows = MakeImaRowTables();

// One channel's decoder state in locals, so that it stays in registers along a run; the step
// index is kept times 16. Clamping is rare in sound, so it is tested by one comparison first.
struct ImaState {
    int32_t predictor;
    // Offset of the current row in the delta table: step index 5 gives 80, and code 3 then reads
    // delta[83].
    uint32_t row;
    ImaState(const TImaChannel& c) : predictor(c.Predictor), row(uint32_t(c.StepIndex) * 16) {}
    int16_t Next(uint32_t code) {
        int32_t p = predictor + ImaRows.delta[row + code];
        // Adding 32768 maps the 16-bit range to 0..65535. A value of 32768 becomes 65536, and
        // -32769 wraps to 4294967295, so one test catches both sides.
        if (uint32_t(p + 32768) > 65535u) [[unlikely]]
            p = p < 0 ? -32768 : 32767;
        predictor = p;
        // Unsigned: a step below 0 wraps to a large value and is caught by the same comparison.
        uint32_t r = row + uint32_t(ImaRows.move[code]);
        if (r > 88u * 16u) [[unlikely]]
            r = int32_t(r) < 0 ? 0 : 88 * 16;
        // The row stays a multiple of 16 between 0 and 1408, so row + code reaches at most 1423,
        // the last element of the delta table. A move of -16 from row 0 wraps to 4294967280, is
        // negative when read as signed, and ends as 0.
        row = r;
        return int16_t(p);
    }
    TImaChannel Channel() const { return {predictor, int32_t(row / 16)}; }
};

// Decodes n frames of data from frame `first` on, into out (interleaved samples) and steps (each
// sample's step index after it) as asked.
template <int Channels, bool Samples, bool Steps>
void DecodeRun(const uint8_t* data, int32_t first, int32_t n, TImaChannel& left, TImaChannel& right, int16_t* out,
               uint8_t* steps) {
    ImaState l(left), r(right);
    // Four frames a pass: the loop's own counting is a fair share of a sample's few steps.
#pragma GCC unroll 4
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = first + i;
        if constexpr (Channels == 1) {
            // A mono byte holds two frames, the earlier one in the low half: index 5 is the high
            // half of byte 2.
            const uint32_t b = data[index >> 1];
            const int16_t v = l.Next((index & 1) ? b >> 4 : b & 15);
            if constexpr (Samples) out[i] = v;
            if constexpr (Steps) steps[i] = uint8_t(l.row / 16);
        } else {
            // A stereo byte holds one frame, left in the low half and right in the high half.
            const uint32_t b = data[index];
            const int16_t vl = l.Next(b & 15), vr = r.Next(b >> 4);
            if constexpr (Samples) {
                out[2 * i] = vl;
                out[2 * i + 1] = vr;
            }
            if constexpr (Steps) {
                steps[2 * i] = uint8_t(l.row / 16);
                steps[2 * i + 1] = uint8_t(r.row / 16);
            }
        }
    }
    // The state goes back to the caller so that the next run continues from it. In mono the right
    // channel returns as it came.
    left = l.Channel();
    right = r.Channel();
}

}  // namespace

// Decodes count frames from the current position and moves it along. It copies from the whole
// decoding when it can, otherwise it works buffer by buffer. A null out only advances the decoder
// state, which is how Seek skips frames.
void TAXStream::Decode(int16_t* out, int32_t count) {
    if (count > 0 && DecodeFromWhole(out, count)) return;
    const bool mono = Format_.Channels == 1;
    while (count > 0) {
        if (BufferIndex_ >= FramesInBuffer_) FillBuffer();
        if (FramesInBuffer_ == 0) PastEnd();
        int32_t take = std::min(FramesInBuffer_ - BufferIndex_, count);
        const uint8_t* data = Buffer_.data();
        if (mono)
            out ? DecodeRun<1, true, false>(data, BufferIndex_, take, Left_, Right_, out, nullptr)
                : DecodeRun<1, false, false>(data, BufferIndex_, take, Left_, Right_, nullptr, nullptr);
        else
            out ? DecodeRun<2, true, false>(data, BufferIndex_, take, Left_, Right_, out, nullptr)
                : DecodeRun<2, false, false>(data, BufferIndex_, take, Left_, Right_, nullptr, nullptr);
        if (out) out += size_t(take) * Format_.Channels;
        BufferIndex_ += take;
        Position_ += take;
        count -= take;
    }
}

// Tells whether the current decoder state equals the one that straight decoding from frame 0 has
// just before this frame. A restored state or a seek entry from the file may differ, and then
// copied samples would not be what the decoder produces.
bool TAXStream::MatchesWholeDecoding(int32_t frame) const {
    const size_t channels = Format_.Channels;
    auto matches = [&](const TImaChannel& c, size_t channel) {
        if (frame == 0) return c.Predictor == 0 && c.StepIndex == 0;
        const size_t at = size_t(frame - 1) * channels + channel;
        return c.Predictor == Whole_[at] && c.StepIndex == WholeSteps_[at];
    };
    return matches(Left_, 0) && (channels == 1 || matches(Right_, 1));
}

bool TAXStream::DecodeFromWhole(int16_t* out, int32_t count) {
    // Whole data sits in the buffer from its first frame on, so the buffer index is the frame.
    if (!HoldsWholeData() || !IsADPCM() || int64_t(Length_) * Format_.Channels > kMaxWholeSamples) return false;
    const size_t channels = Format_.Channels;
    // Decoded on first use and kept until Close. It costs 3 bytes a sample, two for the value and
    // one for the step index; the limit of 1048576 samples is 524288 stereo frames, about 11.9
    // seconds at 44100 Hz.
    if (Whole_.empty() && Length_ > 0) {
        Whole_.resize(size_t(Length_) * channels);
        WholeSteps_.resize(Whole_.size());
        TImaChannel l, r;
        if (channels == 1)
            DecodeRun<1, true, true>(Buffer_.data(), 0, Length_, l, r, Whole_.data(), WholeSteps_.data());
        else
            DecodeRun<2, true, true>(Buffer_.data(), 0, Length_, l, r, Whole_.data(), WholeSteps_.data());
    }
    const int32_t at = BufferIndex_;
    // On false nothing has been moved, so Decode can go on with the ordinary path from the same
    // frame.
    if (at < 0 || int64_t(at) + count > int64_t(Whole_.size() / channels) || !MatchesWholeDecoding(at)) return false;
    if (out) std::memcpy(out, &Whole_[size_t(at) * channels], size_t(count) * channels * 2);
    // The state after the last copied frame becomes the current one, so the next call matches
    // again and ordinary decoding could also take over here. This needs count to be at least 1,
    // which Decode checks.
    const size_t end = size_t(at + count - 1) * channels;
    Left_ = TImaChannel{Whole_[end], WholeSteps_[end]};
    if (channels == 2) Right_ = TImaChannel{Whole_[end + 1], WholeSteps_[end + 1]};
    BufferIndex_ += count;
    Position_ += count;
    return true;
}

// Moves to a frame from 0 up to and including Length_. PCM just repositions; ADPCM first goes to a
// frame with a known decoder state and then decodes up to the target.
void TAXStream::Seek(int32_t frame) {
    if (!(Flags_ & afRead)) PastEnd();
    if (frame < 0 || frame > Length_) PastEnd();
    if (frame == Position_) return;
    // The frame just behind the buffer counts as inside: the index then equals FramesInBuffer_,
    // and the next read refills from where the stream already stands. Whole data relies on this
    // for its end, having no stream to reposition.
    auto inBuffer = [&](int32_t f) { return BufferStart_ <= f && f <= BufferStart_ + FramesInBuffer_; };
    if (!IsADPCM()) {
        if (inBuffer(frame)) {
            Position_ = frame;
            BufferIndex_ = frame - BufferStart_;
        } else {
            EmptyBufferAt(frame);
        }
        return;
    }
    // The frame to decode from. Without a table, a forward seek keeps the current position and
    // state and simply decodes on.
    int32_t b = Position_;
    if (!SeekTable_.empty()) {
        // The end of a stream of whole blocks has no loaded entry: decode on from the last one.
        size_t k = std::min(size_t(frame / axSeekBlock), SeekTable_.size() - 1);
        // With a table even a short forward seek restarts at a block start, so at most axSeekBlock
        // frames are decoded. In a sound of exactly two blocks, seeking to the end uses entry 1
        // and decodes the whole second block.
        b = int32_t(k) * axSeekBlock;
        const TAXSeekEntry& e = SeekTable_[k];
        Left_ = TImaChannel{e.LeftPredictor, e.LeftStepIndex};
        Right_ = TImaChannel{e.RightPredictor, e.RightStepIndex};
    } else if (frame < Position_) {
        // Without a table the only known earlier state is the zero state at frame 0.
        b = 0;
        Left_ = Right_ = TImaChannel{};
    }
    if (b != Position_) {
        if (inBuffer(b)) {
            Position_ = b;
            BufferIndex_ = b - BufferStart_;
        } else {
            EmptyBufferAt(b);
        }
    }
    Decode(nullptr, frame - Position_);
}

// Gives all the frames asked for or raises; a request past the end is refused before anything is
// copied. The sum is taken in 64 bits so that a large count cannot overflow it.
int32_t TAXStream::Read(void* buffer, int32_t frames) {
    if (!(Flags_ & afRead) || frames < 0 || int64_t(Position_) + frames > Length_) PastEnd();
    if (IsADPCM()) {
        Decode(static_cast<int16_t*>(buffer), frames);
        return frames;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t left = frames;
    while (left > 0) {
        if (BufferIndex_ >= FramesInBuffer_) FillBuffer();
        if (FramesInBuffer_ == 0) PastEnd();
        int32_t take = std::min(FramesInBuffer_ - BufferIndex_, left);
        std::memcpy(out, Buffer_.data() + size_t(BufferIndex_) * BytesPerFrame_, size_t(take) * BytesPerFrame_);
        out += size_t(take) * BytesPerFrame_;
        BufferIndex_ += take;
        Position_ += take;
        left -= take;
    }
    return frames;
}

// Appends frames, encoding them for ADPCM. A pass ends at the end of the input, of the buffer or
// of the seek block, whichever comes first. Calls on a closed or reading stream, or with no
// frames, do nothing.
void TAXStream::Write(const void* buffer, int32_t frames) {
    if (!Stream_ || (Flags_ & afRead) || frames <= 0) return;
    const bool adpcm = IsADPCM();
    const bool mono = Format_.Channels == 1;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (frames > 0) {
        if (BufferIndex_ >= Capacity_) FlushBuffer();
        int32_t take = std::min(Capacity_ - BufferIndex_, frames);
        if (adpcm) {
            // Stopping exactly at the block boundary lets the coder state be stored before the
            // first frame of the next block changes it.
            int64_t toBoundary = int64_t(SeekTable_.size()) * axSeekBlock - Position_;
            take = int32_t(std::min<int64_t>(take, toBoundary));
            const int16_t* samples = reinterpret_cast<const int16_t*>(in);
            for (int32_t i = 0; i < take; ++i) {
                int32_t index = BufferIndex_ + i;
                if (mono) {
                    int16_t x;
                    // Copied bytewise, so the caller's buffer need not be aligned for 16-bit
                    // values.
                    std::memcpy(&x, samples + i, 2);
                    uint32_t c = ImaEncode(Left_, x);
                    // The even frame writes the whole byte and clears its high half; the odd frame
                    // then adds its code there and keeps the low half.
                    if (index & 1)
                        Buffer_[size_t(index >> 1)] = uint8_t((Buffer_[size_t(index >> 1)] & 15) | (c << 4));
                    else
                        Buffer_[size_t(index >> 1)] = uint8_t(c);
                } else {
                    int16_t l, r;
                    std::memcpy(&l, samples + 2 * i, 2);
                    std::memcpy(&r, samples + 2 * i + 1, 2);
                    uint32_t cl = ImaEncode(Left_, l);
                    uint32_t cr = ImaEncode(Right_, r);
                    Buffer_[size_t(index)] = uint8_t(cl | (cr << 4));
                }
            }
        } else {
            std::memcpy(Buffer_.data() + size_t(BufferIndex_) * BytesPerFrame_, in, size_t(take) * BytesPerFrame_);
        }
        in += size_t(take) * BytesPerFrame_;
        BufferIndex_ += take;
        Position_ += take;
        Length_ = Position_;
        frames -= take;
        // The entry is added as soon as a block is full, even if no frame follows. Two exact
        // blocks therefore give 3 entries in the file, of which OpenForReading loads 2.
        if (adpcm && int64_t(Position_) == int64_t(SeekTable_.size()) * axSeekBlock)
            SeekTable_.push_back(TAXSeekEntry{int16_t(Left_.Predictor), int16_t(Left_.StepIndex),
                                              int16_t(Right_.Predictor), int16_t(Right_.StepIndex)});
    }
}

// Finishes a written file and releases the buffers. The stream and flags are taken out of the
// object first, so a second call, such as the destructor's after a failed write, does not write
// again.
void TAXStream::Close() {
    std::unique_ptr<TStream> stream = std::move(Stream_);
    bool finish = (Flags_ & axWrite) && !(Flags_ & afRead) && stream;
    std::vector<TAXSeekEntry> table = std::move(SeekTable_);
    SeekTable_.clear();
    Flags_ = 0;
    if (finish) {
        try {
            // The order matters: remaining samples, then the seek table directly behind them,
            // where OpenForReading looks for it, and last the header at position 0.
            if (BufferIndex_ > 0) stream->WriteBuffer(Buffer_.data(), BytesOf(BufferIndex_));
            BufferIndex_ = 0;
            if (IsADPCM() && Length_ > 0) {
                for (const auto& e : table) {
                    stream->WriteValue<int16_t>(e.LeftPredictor);
                    stream->WriteValue<int16_t>(e.LeftStepIndex);
                    stream->WriteValue<int16_t>(e.RightPredictor);
                    stream->WriteValue<int16_t>(e.RightStepIndex);
                }
            }
            Header_.FrameCount = Length_;
            Header_.DataSize = uint32_t(BytesOf(Length_));
            stream->SetPosition(0);
            stream->WriteValue<uint32_t>(Header_.Signature);
            stream->WriteValue<uint32_t>(Header_.Codec);
            stream->WriteValue<uint32_t>(Header_.SampleRate);
            stream->WriteValue<uint32_t>(Header_.Channels);
            stream->WriteValue<uint32_t>(Header_.BitsPerSample);
            stream->WriteValue<int32_t>(Header_.FrameCount);
            stream->WriteValue<uint32_t>(Header_.DataSize);
            stream->WriteValue<uint32_t>(0);
            uint8_t zeros[32] = {};
            stream->WriteBuffer(zeros, sizeof zeros);
        } catch (...) {
            Buffer_.clear();
            FramesInBuffer_ = BufferIndex_ = BufferStart_ = Capacity_ = 0;
            throw;
        }
    }
    Buffer_.clear();
    // Clearing alone would keep the memory reserved, so a release is requested as well.
    Buffer_.shrink_to_fit();
    Whole_.clear();
    Whole_.shrink_to_fit();
    WholeSteps_.clear();
    WholeSteps_.shrink_to_fit();
    FramesInBuffer_ = BufferIndex_ = BufferStart_ = Capacity_ = 0;
}

// The buffer index is saved without the buffer's start frame, so a state fits only while the
// buffer holds the same frames, as it does with whole data.
void TAXStream::SaveState(TAudioStreamState& state) {
    state.Position = Position_;
    state.BufferIndex = BufferIndex_;
    state.LeftPredictor = Left_.Predictor;
    state.LeftStepIndex = Left_.StepIndex;
    state.RightPredictor = Right_.Predictor;
    state.RightStepIndex = Right_.StepIndex;
}

void TAXStream::RestoreState(const TAudioStreamState& state) {
    Position_ = state.Position;
    BufferIndex_ = state.BufferIndex;
    // A step index outside 0..88 would lead past the delta table, so it is limited before it
    // reaches the decoder.
    Left_ = TImaChannel{state.LeftPredictor, std::clamp(state.LeftStepIndex, 0, 88)};
    Right_ = TImaChannel{state.RightPredictor, std::clamp(state.RightStepIndex, 0, 88)};
}

}  // namespace Astreams
