// Small videos for tests, written with the game's own encoder: the top half red, the bottom half
// blue, with a 440 Hz tone when asked for.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/video_decoder.h"
#include "platform/video_encoder.h"

namespace TestSupport {

constexpr uint32_t kVideoTop = 0xFFE02020;
constexpr uint32_t kVideoBottom = 0xFF2040E0;

inline std::string WriteTestVideo(const std::string& path, int width, int height, int frames, int fps,
                                  bool withSound) {
    std::string error;
    auto encoder = Platform::VideoEncoder::Create(path, width, height, fps, withSound, error);
    EXPECT_TRUE(encoder) << error;
    if (!encoder) return "";
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = y < height / 2 ? kVideoTop : kVideoBottom;
    const size_t soundPerFrame = size_t(Platform::kVideoAudioRate / fps);
    std::vector<int16_t> sound(soundPerFrame * 2);
    for (int k = 0; k < frames; ++k) {
        EXPECT_TRUE(encoder->WriteFrame(pixels.data()));
        for (size_t i = 0; i < soundPerFrame; ++i) {
            double t = double(k * soundPerFrame + i) / Platform::kVideoAudioRate;
            sound[2 * i] = sound[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * 440 * t));
        }
        EXPECT_TRUE(encoder->WriteAudio(sound.data(), soundPerFrame));
    }
    EXPECT_TRUE(encoder->Finish());
    return path;
}

// 0x00RRGGBB of an RGB565 pixel.
inline uint32_t RGBOf565(uint16_t p) { return ((p >> 11) << 19) | (((p >> 5) & 63) << 10) | ((p & 31) << 3); }

}  // namespace TestSupport
