/*
 * Turns a floating-point Signal into the bytes of a complete sound file, and packs such files into
 * one indexed list. Samples are first rounded to integer PCM, then pushed through a stream writer
 * or LAME. With the stream writers the order is Open, Write, Close and only then return, because
 * CaptureStream fills the result from its destructor. LAME errors and broken list rules are thrown
 * as runtime_error.
 */
#include "audio_files.h"

#include <lame/lame.h>

#include <memory>
#include <stdexcept>

#include "platform/stream.h"
#include "sound/ax_stream.h"
#include "sound/wav_stream.h"

namespace MkData {

namespace {

// A memory stream that hands its bytes over when the writer that owns it deletes it.
class CaptureStream : public Platform::MemoryStream {
public:
    explicit CaptureStream(MkData::Bytes& out) : out_(out) {}
    ~CaptureStream() override { out_ = std::move(MemoryStream::Bytes()); }

private:
    MkData::Bytes& out_;
};

}  // namespace

Bytes EncodeWav(const Signal& s) {
    Bytes out;
    Astreams::TWAVStream w;
    w.Open(new CaptureStream(out), 0, Astreams::TAudioFormat{uint32_t(s.rate), 16, uint32_t(s.channels)});
    auto pcm = ToPcm16(s);
    w.Write(pcm.data(), s.Frames());
    w.Close();
    return out;
}

Bytes EncodeAudx(const Signal& s, AudioCodec codec) {
    Bytes out;
    Astreams::TAXStream w;
    uint32_t bits = codec == AudioCodec::PCM8 ? 8 : 16;
    // PCM has to be asked for with a flag; without it the writer makes ADPCM. A codec of MP3 would
    // end up as 16-bit PCM here, so callers choose EncodeMp3 themselves.
    uint32_t flags = Astreams::axWrite | (codec == AudioCodec::ADPCM ? 0 : Astreams::axWritePCM);
    w.Open(new CaptureStream(out), flags, Astreams::TAudioFormat{uint32_t(s.rate), bits, uint32_t(s.channels)});
    if (codec == AudioCodec::PCM8) {
        auto pcm = ToPcm8(s);
        w.Write(pcm.data(), s.Frames());
    } else {
        auto pcm = ToPcm16(s);
        // In pieces, as a game would stream it: the seek table is made across the calls.
        const int piece = 10000;
        for (int at = 0; at < s.Frames(); at += piece)
            w.Write(pcm.data() + size_t(at) * s.channels, std::min(piece, s.Frames() - at));
    }
    w.Close();
    return out;
}

Bytes EncodeMp3(const Signal& s, int kbps) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), &lame_close);
    if (!lame) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(lame.get(), s.rate);
    lame_set_out_samplerate(lame.get(), s.rate);
    lame_set_num_channels(lame.get(), s.channels);
    lame_set_mode(lame.get(), s.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 5);
    // The Info frame at the start tells the decoder the encoder's delay and padding, so that a
    // looping theme comes back without a gap.
    lame_set_bWriteVbrTag(lame.get(), 1);
    // With no ID3 tag in front, the output starts with the Info frame, and the copy at the end of
    // this function relies on that.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("lame_init_params failed");
    auto pcm = ToPcm16(s);
    Bytes out;
    // LAME's documented worst case for one call of 8192 samples per channel: 1.25 * 8192 + 7200 =
    // 17440 bytes. It has to grow if piece does.
    std::vector<unsigned char> buffer(size_t(1.25 * 8192 + 7200));
    const int piece = 8192;
    for (int at = 0; at < s.Frames(); at += piece) {
        int n = std::min(piece, s.Frames() - at);
        int r;
        if (s.channels == 2) {
            r = lame_encode_buffer_interleaved(lame.get(), pcm.data() + size_t(at) * 2, n, buffer.data(),
                                               int(buffer.size()));
        } else {
            r = lame_encode_buffer(lame.get(), pcm.data() + at, pcm.data() + at, n, buffer.data(), int(buffer.size()));
        }
        if (r < 0) throw std::runtime_error("MP3 encoding failed");
        out.insert(out.end(), buffer.begin(), buffer.begin() + r);
    }
    int r = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (r < 0) throw std::runtime_error("MP3 encoding failed");
    out.insert(out.end(), buffer.begin(), buffer.begin() + r);
    std::vector<unsigned char> tag(4096);
    // The first frame in out is a placeholder until now, as its figures are known only after the
    // flush. It is overwritten in place.
    size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag.begin(), tag.begin() + tagSize, out.begin());
    return out;
}

// Uses the scale of ToPcm16, so 32767 becomes 1.0 and values survive the round trip, except that
// -32768 comes back as -32767.
Signal FromPcm16(const std::vector<int16_t>& pcm, int rate, int channels) {
    Signal s;
    s.rate = rate;
    s.channels = channels;
    s.samples.resize(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) s.samples[i] = float(pcm[i]) / 32767.0f;
    return s;
}

// The layout is 8 bytes of header, 16 bytes per entry, then the data in entry order. Offsets count
// from the start of the data: entries of 100 and 50 bytes get 0 and 100, and the first one lies at
// byte 8 + 2 * 16 = 40 of the list.
Bytes WriteAudioList(const std::vector<AudioListEntry>& entries) {
    Platform::MemoryStream s;
    s.WriteValue<uint32_t>(0x4C445541);  // "AUDL"
    s.WriteValue<int32_t>(int32_t(entries.size()));
    uint64_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (i > 0 && e.id < entries[i - 1].id) throw std::runtime_error("audio list IDs out of order");
        if (offset + e.data.size() > 0xFFFFFFFFu) throw std::runtime_error("audio list too large");
        s.WriteValue<uint32_t>(e.id);
        s.WriteValue<uint32_t>(uint32_t(offset));
        s.WriteValue<uint32_t>(uint32_t(e.data.size()));
        s.WriteValue<uint8_t>(e.type);
        for (int k = 0; k < 3; ++k) s.WriteValue<uint8_t>(0);
        offset += e.data.size();
    }
    for (const auto& e : entries) s.WriteBuffer(e.data.data(), int64_t(e.data.size()));
    return s.Bytes();
}

}  // namespace MkData
