// Plays one video file against the millisecond clock: the pictures that are due come out of
// Update, the sound goes to a sound device of its own (silent when there is none), and the end is
// announced once, by an event and by a message posted to the game window.
//
// Everything here runs on the main thread: Update is meant to be called every tick.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/video_decoder.h"

namespace Platform {

// Playback events, as the video window reads them after the end notice.
constexpr int32_t EC_COMPLETE = 0x01;
constexpr int32_t EC_USERABORT = 0x02;

class SoundSystem;
class SoundBuffer;

class VideoPlayer {
public:
    // Null, with the reason in error, when the file cannot be played (see VideoDecoder::OpenFile).
    static std::unique_ptr<VideoPlayer> Open(const std::string& path, std::string& error);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    int NativeWidth() const { return decoder_->Width(); }
    int NativeHeight() const { return decoder_->Height(); }
    // The size and pixel layout of the pictures handed out.
    void SetPictureSize(int width, int height, bool rgb565);

    // Where playback starts (or goes on) from, in seconds; false when the file cannot seek.
    bool SetPosition(double seconds);
    // Seconds into the video: the clock while running, the start position before.
    double Position() const;

    // Starts the clock and the sound. At the end, notifyMessage (unless 0) is posted to the
    // game window once, with wParam 0.
    void Run(uint32_t notifyMessage);
    void Stop();
    bool IsRunning() const { return running_; }

    // Decodes what is due and feeds the sound. The newest picture that has become due since the
    // last call, or null when the one shown is still current.
    const VideoFrame* Update();

    // Takes the next playback event; false when none is waiting.
    bool GetEvent(int32_t& code);

    // Pictures handed out by Update since opening.
    int PicturesShown() const { return picturesShown_; }
    bool HasSound() const { return soundBuffer_ != nullptr; }

private:
    explicit VideoPlayer(std::unique_ptr<VideoDecoder> decoder);
    void OpenSound();
    void CloseSound();
    void FeedSound(bool start);
    double SoundAheadSeconds() const;

    std::unique_ptr<VideoDecoder> decoder_;
    double startPosition_ = 0;
    uint32_t startTime_ = 0;
    bool running_ = false;
    bool ended_ = false;
    uint32_t notifyMessage_ = 0;
    VideoFrame current_;
    double lastPictureEnd_ = 0;
    int picturesShown_ = 0;
    std::deque<int32_t> events_;

    std::unique_ptr<SoundSystem> soundSystem_;
    std::unique_ptr<SoundBuffer> soundBuffer_;
    uint32_t ringBytes_ = 0;
    uint32_t writeOffset_ = 0;
    uint32_t lastPlayCursor_ = 0;
    int64_t bytesWritten_ = 0;
    int64_t bytesPlayed_ = 0;
};

}  // namespace Platform
