// The audio files of the data set, written through the game's own stream writers (WAV, "AUDX")
// and libmp3lame (MP3), and the "AUDL" list writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_synth.h"
#include "registry.h"

namespace MkData {

enum class AudioCodec { PCM8, PCM16, ADPCM, MP3 };

Bytes EncodeWav(const Signal& s);
// PCM (8 or 16 bit) or IMA ADPCM "AUDX".
Bytes EncodeAudx(const Signal& s, AudioCodec codec);
// Constant bit rate MPEG-1/2 layer III without tags; raises when the encoder refuses.
Bytes EncodeMp3(const Signal& s, int kbps);
// Interleaved 16-bit samples as a signal.
Signal FromPcm16(const std::vector<int16_t>& pcm, int rate, int channels);

struct AudioListEntry {
    uint32_t id;
    uint8_t type;  // 1 "AUDX", 2 MP3
    Bytes data;
};
// Entries must be in ascending order of ID.
Bytes WriteAudioList(const std::vector<AudioListEntry>& entries);

}  // namespace MkData
