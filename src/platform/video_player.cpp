#include "platform/video_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/sound_device.h"
#include "platform/window.h"

namespace Platform {

namespace {

constexpr uint32_t kBytesPerSoundFrame = kVideoAudioChannels * sizeof(int16_t);
// The sound ring holds a second; it is kept filled half a second ahead of the play cursor.
constexpr uint32_t kRingFrames = kVideoAudioRate;
constexpr double kSoundAhead = 0.5;
// Pictures are decoded this far ahead of the clock.
constexpr double kPicturesAhead = 0.1;
// Packets read in one update at most, so that a file of tiny packets cannot stall a tick.
constexpr int kStepsPerUpdate = 256;

}  // namespace

VideoPlayer::VideoPlayer(std::unique_ptr<VideoDecoder> decoder) : decoder_(std::move(decoder)) {}

VideoPlayer::~VideoPlayer() { CloseSound(); }

std::unique_ptr<VideoPlayer> VideoPlayer::Open(const std::string& path, std::string& error) {
    auto decoder = VideoDecoder::OpenFile(path, error);
    if (!decoder) return nullptr;
    return std::unique_ptr<VideoPlayer>(new VideoPlayer(std::move(decoder)));
}

void VideoPlayer::SetPictureSize(int width, int height, bool rgb565) { decoder_->SetOutput(width, height, rgb565); }

bool VideoPlayer::SetPosition(double seconds) {
    if (running_) return false;
    if (!decoder_->Seek(seconds)) return false;
    startPosition_ = seconds;
    return true;
}

double VideoPlayer::Position() const {
    if (!running_) return startPosition_;
    return startPosition_ + double(uint32_t(TimeGetTime() - startTime_)) / 1000.0;
}

void VideoPlayer::Run(uint32_t notifyMessage) {
    if (running_) return;
    notifyMessage_ = notifyMessage;
    ended_ = false;
    lastPictureEnd_ = startPosition_;
    OpenSound();
    if (soundBuffer_) {
        // Sound goes out ahead of the clock, so the first half second is decoded before it starts.
        for (int steps = 0; steps < 16 * kStepsPerUpdate; ++steps)
            if (double(decoder_->AudioFramesReady()) / kVideoAudioRate >= kSoundAhead || !decoder_->Step()) break;
    }
    startTime_ = TimeGetTime();
    running_ = true;
    FeedSound(true);
}

void VideoPlayer::Stop() {
    if (!running_) return;
    startPosition_ = Position();
    running_ = false;
    CloseSound();
}

double VideoPlayer::SoundAheadSeconds() const {
    return double(bytesWritten_ - bytesPlayed_) / double(kBytesPerSoundFrame * kVideoAudioRate);
}

const VideoFrame* VideoPlayer::Update() {
    if (!running_) return nullptr;
    const double clock = Position();
    auto& queue = decoder_->Frames();
    for (int steps = 0; steps < kStepsPerUpdate; ++steps) {
        bool picturesEnough = !queue.empty() && queue.back().Time > clock + kPicturesAhead;
        bool soundEnough = !decoder_->HasAudio() || !soundBuffer_ ||
                           double(decoder_->AudioFramesReady()) / kVideoAudioRate >= kSoundAhead;
        if ((picturesEnough && soundEnough) || !decoder_->Step()) break;
    }
    if (!decoder_->HasAudio() || !soundBuffer_) {
        // Nobody listens: sound that was decoded is dropped as it comes.
        std::vector<int16_t> sink(4096 * kVideoAudioChannels);
        while (decoder_->TakeAudio(sink.data(), 4096) > 0) {
        }
    }
    FeedSound(false);

    bool fresh = false;
    while (!queue.empty() && queue.front().Time <= clock) {
        current_ = std::move(queue.front());
        queue.pop_front();
        fresh = true;
    }
    if (fresh) {
        ++picturesShown_;
        lastPictureEnd_ = current_.Time + 1.0 / decoder_->FrameRate();
    }

    if (!ended_ && decoder_->AtEnd()) {
        double soundEnd = startPosition_ + double(decoder_->AudioFramesDecoded()) / kVideoAudioRate;
        if (clock >= std::max(lastPictureEnd_, soundBuffer_ ? soundEnd : 0.0)) {
            ended_ = true;
            events_.push_back(EC_COMPLETE);
            if (notifyMessage_) CurrentBackend().PostMessage(notifyMessage_, 0, 0);
        }
    }
    return fresh ? &current_ : nullptr;
}

bool VideoPlayer::GetEvent(int32_t& code) {
    if (events_.empty()) return false;
    code = events_.front();
    events_.pop_front();
    return true;
}

void VideoPlayer::OpenSound() {
    if (!decoder_->HasAudio() || soundBuffer_) return;
    auto system = CreateSoundSystem();
    std::vector<SoundDeviceInfo> devices = system->EnumerateDevices();
    if (devices.empty()) return;
    int index = 0;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].Primary) index = int(i);
    PcmFormat format;
    format.SampleRate = kVideoAudioRate;
    format.Channels = kVideoAudioChannels;
    format.BitsPerSample = 16;
    if (system->CreateDevice(index) != DS_OK) return;
    std::unique_ptr<SoundBuffer> buffer;
    if (system->SetPrimaryFormat(format) != DS_OK || system->PlayPrimary() != DS_OK ||
        system->CreateBuffer(format, kRingFrames * kBytesPerSoundFrame, buffer) != DS_OK || !buffer) {
        system->ReleaseDevice();
        return;
    }
    soundSystem_ = std::move(system);
    soundBuffer_ = std::move(buffer);
    ringBytes_ = soundBuffer_->Size();
    writeOffset_ = 0;
    lastPlayCursor_ = 0;
    bytesWritten_ = 0;
    bytesPlayed_ = 0;
}

void VideoPlayer::CloseSound() {
    if (soundBuffer_) soundBuffer_->Stop();
    soundBuffer_.reset();
    if (soundSystem_) soundSystem_->ReleaseDevice();
    soundSystem_.reset();
}

void VideoPlayer::FeedSound(bool start) {
    if (!soundBuffer_) return;
    if (!start) {
        uint32_t play = 0, write = 0;
        if (soundBuffer_->GetCurrentPosition(&play, &write) != DS_OK) return;
        bytesPlayed_ += (play + ringBytes_ - lastPlayCursor_) % ringBytes_;
        lastPlayCursor_ = play;
        if (bytesPlayed_ > bytesWritten_) {
            // The tick came late and the ring ran dry: go on from where it plays now.
            bytesWritten_ = bytesPlayed_;
            writeOffset_ = play;
        }
    }
    const int64_t wanted = int64_t(kSoundAhead * kVideoAudioRate) * kBytesPerSoundFrame;
    int64_t room = wanted - (bytesWritten_ - bytesPlayed_);
    if (room < int64_t(kBytesPerSoundFrame)) return;
    const uint32_t bytes = uint32_t(room) / kBytesPerSoundFrame * kBytesPerSoundFrame;
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    if (soundBuffer_->Lock(writeOffset_, bytes, &part1, &size1, &part2, &size2) != DS_OK) return;
    // The decoded sound goes in first; the rest of the room is silenced but not counted, so the
    // ring never plays an old lap when decoding falls behind, and real sound replaces the
    // silence on the next feed.
    uint32_t taken = 0;
    auto fill = [this, &taken](void* part, uint32_t size) {
        if (!part) return;
        auto* samples = static_cast<int16_t*>(part);
        size_t frames = size / kBytesPerSoundFrame;
        size_t got = decoder_->TakeAudio(samples, frames);
        std::memset(samples + got * kVideoAudioChannels, 0, (frames - got) * kBytesPerSoundFrame);
        taken += uint32_t(got) * kBytesPerSoundFrame;
    };
    fill(part1, size1);
    // The second part follows the first only when the first was filled completely.
    if (taken == size1) fill(part2, size2);
    else if (part2) std::memset(part2, 0, size2);
    soundBuffer_->Unlock(part1, size1, part2, size2);
    // After the end of the file the silence counts too: there is nothing left to replace it.
    if (decoder_->Drained() && decoder_->AudioFramesReady() == 0) taken = bytes;
    writeOffset_ = (writeOffset_ + taken) % ringBytes_;
    bytesWritten_ += taken;
    if (start) soundBuffer_->Play(true);
}

}  // namespace Platform
