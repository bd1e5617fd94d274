// Video files decoded with FFmpeg's libraries: the pictures come out as 16-bit frames scaled to
// the size the caller asks for, the sound as 44100 Hz 16-bit stereo. Packets are read in file
// order, so the sound of the stretch read so far is ready as soon as its pictures are.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// One decoded picture: time from the start of the video in seconds, 16-bit pixels without padding.
struct VideoFrame {
    double Time = 0;
    int Width = 0;
    int Height = 0;
    std::vector<uint16_t> Pixels;
};

// Sound of the videos as they are played.
constexpr int kVideoAudioRate = 44100;
constexpr int kVideoAudioChannels = 2;

// Pictures larger than this in either direction are refused; no game video comes near it.
constexpr int kVideoMaxSide = 4096;

class VideoDecoder {
public:
    // Opens a file or a file's bytes held in memory. Null, with the reason in error, when it
    // cannot be read, holds no picture stream, or its pictures have no size.
    static std::unique_ptr<VideoDecoder> OpenFile(const std::string& path, std::string& error);
    static std::unique_ptr<VideoDecoder> OpenMemory(std::vector<uint8_t> bytes, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The pictures' size as stored.
    int Width() const;
    int Height() const;
    // Pictures per second as the file states it; 25 when it states none.
    double FrameRate() const;
    // Length in seconds as the file states it; 0 when unknown.
    double Duration() const;
    bool HasAudio() const;

    // The size and layout of the frames handed out (default: the stored size, RGB565); sides
    // are at least 1. rgb565 false gives 555 pixels.
    void SetOutput(int width, int height, bool rgb565 = true);

    // Reads and decodes one packet; false once the file is exhausted and the decoders drained.
    bool Step();
    // The next picture, decoding packets as needed; false at the end of the video.
    bool ReadFrame(VideoFrame& frame);
    // Pictures decoded and not yet taken, in time order.
    std::deque<VideoFrame>& Frames();
    // Decoded sound frames (interleaved stereo samples) not yet taken.
    size_t AudioFramesReady() const;
    // Moves up to frames sound frames into out (two samples each); returns how many.
    size_t TakeAudio(int16_t* out, size_t frames);
    // Sound frames decoded since opening or the last seek.
    int64_t AudioFramesDecoded() const;
    // The file is read to its end and the decoders have given everything back.
    bool Drained() const;
    // Drained, and every picture taken.
    bool AtEnd() const;

    // Goes to a time in seconds: what is decoded afterwards starts there (pictures and sound
    // before it are dropped). False when the file cannot seek.
    bool Seek(double seconds);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Platform
