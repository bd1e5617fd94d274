// The 4-bit IMA ADPCM codec of "AUDX" streams.
#pragma once

#include <cstdint>

namespace Astreams {

inline constexpr int32_t ImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr int32_t ImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct TImaDeltaTable {
    int32_t v[89][16];
};

// delta[s][c]: what code c adds to the predictor at step index s, made from the step table.
constexpr TImaDeltaTable BuildImaDeltaTable() {
    TImaDeltaTable t{};
    for (int s = 0; s < 89; ++s) {
        int32_t step = ImaStepTable[s];
        for (int c = 0; c < 8; ++c) {
            int32_t d = step >> 3;
            if (c & 4) d += step;
            if (c & 2) d += step >> 1;
            if (c & 1) d += step >> 2;
            t.v[s][c] = d;
            t.v[s][c | 8] = -d;
        }
    }
    return t;
}
inline constexpr TImaDeltaTable ImaDeltas = BuildImaDeltaTable();

struct TImaChannel {
    int32_t Predictor = 0;
    int32_t StepIndex = 0;
};

inline int16_t ImaDecode(TImaChannel& ch, uint32_t code) {
    int32_t p = ch.Predictor + ImaDeltas.v[ch.StepIndex][code & 15];
    if (p > 32767) p = 32767;
    if (p < -32768) p = -32768;
    ch.Predictor = p;
    int32_t s = ch.StepIndex + ImaIndexTable[code & 15];
    if (s < 0) s = 0;
    if (s > 88) s = 88;
    ch.StepIndex = s;
    return int16_t(p);
}

// Encodes one sample and moves the state exactly as the decoder will.
inline uint32_t ImaEncode(TImaChannel& ch, int32_t sample) {
    int32_t step = ImaStepTable[ch.StepIndex];
    int32_t diff = sample - ch.Predictor;
    uint32_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    if (diff >= (step >> 1)) {
        code |= 2;
        diff -= step >> 1;
    }
    if (diff >= (step >> 2)) code |= 1;
    ImaDecode(ch, code);
    return code;
}

// Bytes that frames of ADPCM data take: two frames per byte in mono, one in stereo.
inline int64_t ADPCMBytes(int64_t frames, int64_t channels) {
    return (frames * channels) / 2 + ((frames & 1) && channels == 1 ? 1 : 0);
}
inline int32_t ADPCMFrames(int32_t bytes, int32_t channels) { return bytes * 2 / channels; }

}  // namespace Astreams
