// `mkdata wav2audx`, `wav2mp3` and `audio-export`: sound files converted through the game's own
// readers and writers, so that what comes out is what the game plays.
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "archive_commands.h"
#include "audio_files.h"
#include "foundation/archive.h"
#include "platform/stream.h"
#include "sound/audio_list.h"
#include "sound/wav_stream.h"

namespace MkData {

namespace {

Signal ReadWav(const std::string& path) {
    Astreams::TWAVStream w;
    w.Open(new Platform::FileStream(path, Platform::FileMode::OpenRead), Astreams::afRead, {});
    const auto& f = w.Format();
    Signal s;
    s.rate = int(f.SampleRate);
    s.channels = int(f.Channels);
    s.samples.resize(size_t(w.Length()) * f.Channels);
    if (f.BitsPerSample == 8) {
        std::vector<uint8_t> pcm(s.samples.size());
        w.Read(pcm.data(), w.Length());
        for (size_t i = 0; i < pcm.size(); ++i) s.samples[i] = float(int(pcm[i]) - 128) / 127.0f;
    } else {
        std::vector<int16_t> pcm(s.samples.size());
        w.Read(pcm.data(), w.Length());
        for (size_t i = 0; i < pcm.size(); ++i) s.samples[i] = float(pcm[i]) / 32767.0f;
    }
    return s;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    Platform::MemoryStream m(bytes);
    m.SaveToFile(path);
}

int Wav2Audx(const std::vector<std::string>& args) {
    if (args.size() != 3 || (args[0] != "pcm" && args[0] != "adpcm"))
        throw std::runtime_error("usage: mkdata wav2audx pcm|adpcm IN.wav OUT.aud");
    Signal s = ReadWav(args[1]);
    // PCM keeps the width of the file; ADPCM encodes 16-bit samples.
    Astreams::TWAVStream probe;
    probe.Open(new Platform::FileStream(args[1], Platform::FileMode::OpenRead), Astreams::afRead, {});
    AudioCodec codec = args[0] == "adpcm" ? AudioCodec::ADPCM
                       : probe.Format().BitsPerSample == 8 ? AudioCodec::PCM8
                                                           : AudioCodec::PCM16;
    WriteFile(args[2], EncodeAudx(s, codec));
    std::printf("mkdata: %d frames at %d Hz written to %s\n", s.Frames(), s.rate, args[2].c_str());
    return 0;
}

int Wav2Mp3(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) throw std::runtime_error("usage: mkdata wav2mp3 IN.wav OUT.mp3 [KBPS]");
    Signal s = ReadWav(args[0]);
    int kbps = args.size() == 3 ? std::stoi(args[2]) : 96;
    WriteFile(args[1], EncodeMp3(s, kbps));
    return 0;
}

// Opens the list either as a member of an archive (a ".dat" file or an archive folder, read the
// way the game reads it) or, with two arguments, as a plain list file.
std::unique_ptr<Astreams::TAudioList> OpenList(const std::vector<std::string>& args, size_t& next) {
    auto list = std::make_unique<Astreams::TAudioList>();
    if (args.size() == 4) {
        auto archive = OpenArchive(args[0]);
        list->Open(*archive, args[1], false);
        next = 2;
    } else {
        list->OpenFromStream(new Platform::FileStream(args[0], Platform::FileMode::OpenRead), false);
        next = 1;
    }
    return list;
}

int AudioExport(const std::vector<std::string>& args) {
    if (args.size() != 3 && args.size() != 4)
        throw std::runtime_error("usage: mkdata audio-export [ARCHIVE] LIST ID OUT.wav");
    size_t next = 0;
    auto list = OpenList(args, next);
    uint32_t id = uint32_t(std::stoul(args[next]));
    std::unique_ptr<Astreams::TAudioStream> stream(list->GetStream(id));
    if (!stream) throw std::runtime_error("no sound with ID 0");
    const auto& f = stream->Format();
    Astreams::TWAVStream out;
    out.Open(new Platform::FileStream(args[next + 1], Platform::FileMode::Create), 0, f);
    // Read to the end of the data: an MP3's length is only an upper bound, found by a short read.
    std::vector<uint8_t> buffer(size_t(4096) * size_t(stream->BytesPerFrame()));
    int32_t total = 0;
    while (stream->Position() < stream->Length()) {
        int32_t want = std::min<int32_t>(4096, stream->Length() - stream->Position());
        int32_t got = stream->Read(buffer.data(), want);
        out.Write(buffer.data(), got);
        total += got;
        if (got < want) break;
    }
    out.Close();
    std::printf("mkdata: sound %u: %d frames, %u Hz, %u bit, %u channel(s)\n", id, total, f.SampleRate,
                f.BitsPerSample, f.Channels);
    return 0;
}

}  // namespace

MKDATA_COMMAND("wav2audx", "pcm|adpcm IN.wav OUT.aud", "convert a WAV file into an AUDX stream (PCM or IMA ADPCM)",
               Wav2Audx);
MKDATA_COMMAND("wav2mp3", "IN.wav OUT.mp3 [KBPS]", "encode a WAV file as a constant bit rate MP3", Wav2Mp3);
MKDATA_COMMAND("audio-export", "[ARCHIVE] LIST ID OUT.wav",
               "decode one sound of an audio list (a member of ARCHIVE, or a plain list file) into a WAV file",
               AudioExport);

}  // namespace MkData
