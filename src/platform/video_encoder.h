// Writes video files with FFmpeg's libraries: AVI holding MPEG-4 pictures and, when asked for,
// MPEG audio layer II sound at 44100 Hz stereo. The data tool makes the game's videos with it,
// and tests make the small videos they play. The output is the same byte for byte on every run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class VideoEncoder {
public:
    // Starts the file. Null, with the reason in error, when it cannot be written; sides must be
    // even and positive, the rate 1 to 60 pictures a second.
    static std::unique_ptr<VideoEncoder> Create(const std::string& path, int width, int height, int framesPerSecond,
                                                bool withSound, std::string& error);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One picture of width x height pixels, 0xAARRGGBB (alpha ignored), rows top first.
    bool WriteFrame(const uint32_t* pixels);
    // Interleaved stereo samples at 44100 Hz; ignored without sound.
    bool WriteAudio(const int16_t* samples, size_t frames);
    // Flushes everything and closes the file; the destructor does it too when it was not called.
    bool Finish();

    int FramesWritten() const;

private:
    struct State;
    explicit VideoEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Platform
