/*
 * Opens a video from a path or from bytes in memory and turns its packets into scaled 16-bit
 * pictures and 44100 Hz stereo samples. Step drives the work: it reads one packet, Decode feeds it
 * to the codec of its stream, and TakePicture or TakeSound appends the result to a queue in State.
 * ReadFrame calls Step itself until a picture is there, while TakeAudio only hands over sound that
 * is already decoded. Times count from the start of the picture stream. Seek empties both queues
 * and sets a target time, and output that lies before it is decoded but dropped.
 */
#include "platform/video_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Platform {

namespace {

constexpr int kIOBufferSize = 4096;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct VideoDecoder::State {
    // Handles may still be null when Open stopped halfway; the library calls accept that, and io
    // is tested. The format context goes before io because it reads through it. The buffer is
    // freed by way of io->buffer, since the library may have replaced the one first allocated.
    ~State() {
        sws_freeContext(sws);
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Reading from memory.
    std::vector<uint8_t> bytes;
    // May lie past the end of bytes after a seek; Read then reports the end of the file.
    int64_t position = 0;
    AVIOContext* io = nullptr;

    AVFormatContext* format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    int outWidth = 0, outHeight = 0;
    bool out565 = true;
    double frameRate = 25;
    double startTime = 0;  // of the picture stream, in seconds

    std::deque<VideoFrame> frames;
    std::vector<int16_t> sound;  // interleaved stereo
    size_t soundRead = 0;        // samples of sound already taken
    int64_t soundDecoded = 0;    // frames
    bool readEnd = false;
    bool drained = false;
    double seekTarget = 0;
    // Time of the last picture, counting those dropped before seekTarget; -1 means none since
    // opening or the last seek.
    double lastTime = -1;

    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* s = static_cast<State*>(opaque);
        int64_t left = int64_t(s->bytes.size()) - s->position;
        // The library expects AVERROR_EOF when nothing is left, not a count of 0.
        if (left <= 0) return AVERROR_EOF;
        int n = int(std::min<int64_t>(left, size));
        std::memcpy(buffer, s->bytes.data() + s->position, size_t(n));
        s->position += n;
        return n;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<State*>(opaque);
        const int64_t size = int64_t(s->bytes.size());
        // AVSEEK_SIZE only asks for the total length, so position must not move.
        if (whence & AVSEEK_SIZE) return size;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = s->position; break;
            case SEEK_END: base = size; break;
            default: return -1;
        }
        // Like a file: a position past the end is allowed and reads nothing.
        if (offset > (int64_t(1) << 40) || offset < -(int64_t(1) << 40)) return -1;
        // With 1000 bytes, SEEK_END and an offset of -100 give 900; an offset of -1001 is refused
        // and leaves position as it was.
        int64_t target = base + offset;
        if (target < 0) return -1;
        s->position = target;
        return target;
    }

    bool Open(const std::string* path, std::string& error);
    AVCodecContext* OpenCodec(int index);
    void Decode(AVCodecContext* codec, const AVPacket* pkt);
    void TakePicture();
    void TakeSound(AVFrame* input);
    double FrameTime(const AVFrame* f, int streamIndex) const;
};

// When this returns false the caller drops the State, whose destructor frees whatever was made so
// far. A null path means reading from bytes, which must be filled beforehand because opening
// already reads through the callbacks.
bool VideoDecoder::State::Open(const std::string* path, std::string& error) {
    av_log_set_level(AV_LOG_QUIET);
    format = avformat_alloc_context();
    if (!format) {
        error = "Out of memory.";
        return false;
    }
    if (!path) {
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
        // The callbacks get this State back as their opaque pointer, so it must stay at one
        // address; moving the unique_ptr that holds it does not change that.
        io = buffer ? avio_alloc_context(buffer, kIOBufferSize, 0, this, &State::Read, nullptr, &State::Seek) : nullptr;
        if (!io) {
            av_free(buffer);
            error = "Out of memory.";
            return false;
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    int r = avformat_open_input(&format, path ? path->c_str() : nullptr, nullptr, nullptr);
    if (r < 0) {
        error = ErrorText(r);
        return false;  // the context is freed by the failed open
    }
    if ((r = avformat_find_stream_info(format, nullptr)) < 0) {
        error = ErrorText(r);
        return false;
    }
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || !(video = OpenCodec(videoIndex))) {
        error = "No picture stream.";
        return false;
    }
    if (video->width <= 0 || video->height <= 0 || video->width > kVideoMaxSide || video->height > kVideoMaxSide) {
        error = "The pictures have no usable size.";
        return false;
    }
    AVStream* stream = format->streams[videoIndex];
    AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) {
        double fps = av_q2d(rate);
        // Any other rate leaves the default of 25. TakePicture divides by frameRate, so it must
        // never be zero.
        if (fps >= 1 && fps <= 240) frameRate = fps;
    }
    // A start of 90000 in units of 1/90000 gives 1.0 second, which FrameTime then subtracts from
    // pictures and sound alike, keeping the two in step.
    if (stream->start_time != AV_NOPTS_VALUE) startTime = double(stream->start_time) * av_q2d(stream->time_base);
    if (!std::isfinite(startTime)) startTime = 0;

    // Sound is a bonus: a video whose sound cannot be decoded plays silent.
    audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex >= 0) {
        audio = OpenCodec(audioIndex);
        // Only allocated here; the first sound frame sets it up in swr_convert_frame. If either
        // part is missing both are given up, so a non-null audio means the converter exists too.
        swr = audio ? swr_alloc() : nullptr;
        if (!swr) {
            avcodec_free_context(&audio);
            audioIndex = -1;
        }
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) {
        error = "Out of memory.";
        return false;
    }
    outWidth = video->width;
    outHeight = video->height;
    return true;
}

AVCodecContext* VideoDecoder::State::OpenCodec(int index) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    // One thread: the game decodes a small picture at a time and wants the same result every run.
    context->thread_count = 1;
    // Caps the area, 4096 x 4096 = 16777216 pixels, and still applies if the picture size changes
    // after Open has checked it.
    context->max_pixels = int64_t(kVideoMaxSide) * kVideoMaxSide;
    if (avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// Converts a frame's timestamp to seconds from the start of the picture stream. The result is
// negative for a frame without a usable time, and also for one that lies before that start;
// callers treat both alike.
double VideoDecoder::State::FrameTime(const AVFrame* f, int streamIndex) const {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = f->pts;
    if (pts == AV_NOPTS_VALUE) return -1;
    double t = double(pts) * av_q2d(format->streams[streamIndex]->time_base) - startTime;
    return std::isfinite(t) ? t : -1;
}

void VideoDecoder::State::TakePicture() {
    if (frame->width <= 0 || frame->height <= 0) return;
    double t = FrameTime(frame, videoIndex);
    // Pictures without a time follow the last one at the stated rate, and time never runs back.
    if (t < 0 || t <= lastTime) t = lastTime < 0 ? 0 : lastTime + 1.0 / frameRate;
    // Stored before the drop below, so that pictures without a time keep counting through a
    // skipped stretch. At 25 pictures a second, one that follows 0.48 gets 0.52.
    lastTime = t;
    // Half a picture's length of tolerance keeps the picture nearest the target. At 25 a second
    // and a target of 2.0, a picture at 1.96 is dropped (1.98 < 2.0) and one at 1.99 is kept.
    if (t + 0.5 / frameRate < seekTarget) return;
    // The converter is reused while sizes and formats stay the same, and rebuilt when the stream
    // or SetOutput changes them.
    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), outWidth, outHeight,
                               out565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE, SWS_BILINEAR, nullptr, nullptr,
                               nullptr);
    if (!sws) return;
    VideoFrame picture;
    picture.Time = t;
    picture.Width = outWidth;
    picture.Height = outHeight;
    picture.Pixels.assign(size_t(outWidth) * size_t(outHeight), 0);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture.Pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {outWidth * 2, 0, 0, 0};
    if (sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return;
    frames.push_back(std::move(picture));
}

// Converts one decoded frame and appends it to sound. A null input asks the converter for the
// samples it still holds, which is possible only if an earlier frame has set it up.
void VideoDecoder::State::TakeSound(AVFrame* input) {
    if (input) {
        if (input->nb_samples <= 0 || input->sample_rate <= 0) return;
        // Such a frame states a channel count but no arrangement. The default layout for that
        // count is filled in, for example stereo for 2, so the converter knows how to mix.
        if (input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            int channels = input->ch_layout.nb_channels;
            av_channel_layout_uninit(&input->ch_layout);
            av_channel_layout_default(&input->ch_layout, channels);
        }
        if (input->ch_layout.nb_channels <= 0) return;
        double t = FrameTime(input, audioIndex);
        // Frames are dropped whole, never cut. With a target of 10.0, 1152 samples at 48000 Hz
        // last 0.024 seconds: a frame at 9.97 ends at 9.994 and goes, one at 9.98 ends at 10.004
        // and stays. A frame without a time is kept.
        if (t >= 0 && t + double(input->nb_samples) / input->sample_rate < seekTarget) return;
    } else if (!swr_is_initialized(swr)) {
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        AVFrame* out = av_frame_alloc();
        if (!out) return;
        out->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        out->sample_rate = kVideoAudioRate;
        out->format = AV_SAMPLE_FMT_S16;
        // out has no buffer yet, so the converter allocates one that fits the result.
        int r = swr_convert_frame(swr, out, input);
        if (r == AVERROR_INPUT_CHANGED && attempt == 0) {
            // The stream changed its layout or rate midway: start the converter anew.
            av_frame_free(&out);
            // Closing makes the converter take its settings afresh from the same input on the
            // second pass. A second refusal falls through and the frame is dropped.
            swr_close(swr);
            continue;
        }
        if (r >= 0 && out->nb_samples > 0 && out->data[0]) {
            const auto* samples = reinterpret_cast<const int16_t*>(out->data[0]);
            sound.insert(sound.end(), samples, samples + size_t(out->nb_samples) * kVideoAudioChannels);
            soundDecoded += out->nb_samples;
        }
        av_frame_free(&out);
        return;
    }
}

void VideoDecoder::State::Decode(AVCodecContext* codec, const AVPacket* pkt) {
    // A damaged packet is dropped; decoding goes on with the next one.
    if (avcodec_send_packet(codec, pkt) < 0 && pkt) return;
    // Takes everything the codec has ready, so that the next packet is not turned away for unread
    // output. A null packet starts draining, and this loop then runs until the codec is empty.
    while (avcodec_receive_frame(codec, frame) >= 0) {
        if (codec == video)
            TakePicture();
        else
            TakeSound(frame);
        av_frame_unref(frame);
    }
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::OpenFile(const std::string& path, std::string& error) {
    auto state = std::make_unique<State>();
    if (!state->Open(&path, error)) return nullptr;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenMemory(std::vector<uint8_t> bytes, std::string& error) {
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    if (!state->Open(nullptr, error)) return nullptr;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

int VideoDecoder::Width() const { return state_->video->width; }
int VideoDecoder::Height() const { return state_->video->height; }
double VideoDecoder::FrameRate() const { return state_->frameRate; }

double VideoDecoder::Duration() const {
    const AVFormatContext* f = state_->format;
    if (f->duration == AV_NOPTS_VALUE || f->duration <= 0) return 0;
    return double(f->duration) / AV_TIME_BASE;
}

bool VideoDecoder::HasAudio() const { return state_->audio != nullptr; }

// Affects pictures decoded from now on; those already in the queue keep the size and layout they
// were scaled to.
void VideoDecoder::SetOutput(int width, int height, bool rgb565) {
    state_->outWidth = std::clamp(width, 1, kVideoMaxSide);
    state_->outHeight = std::clamp(height, 1, kVideoMaxSide);
    state_->out565 = rgb565;
}

// One packet may yield no picture or several, so true means only that work was done. The draining
// step also returns true, since it can add the last pictures; the call after it returns false.
bool VideoDecoder::Step() {
    State& s = *state_;
    if (s.drained) return false;
    if (!s.readEnd) {
        int r = av_read_frame(s.format, s.packet);
        if (r >= 0) {
            if (s.packet->stream_index == s.videoIndex)
                s.Decode(s.video, s.packet);
            else if (s.audio && s.packet->stream_index == s.audioIndex)
                s.Decode(s.audio, s.packet);
            av_packet_unref(s.packet);
            return true;
        }
        // Any read error ends the video just as the end of the file does, and what was decoded up
        // to there is still delivered.
        s.readEnd = true;
    }
    // The file is read: let both decoders and the converter give what they hold back.
    s.Decode(s.video, nullptr);
    if (s.audio) {
        s.Decode(s.audio, nullptr);
        s.TakeSound(nullptr);
    }
    s.drained = true;
    return true;
}

bool VideoDecoder::ReadFrame(VideoFrame& frame) {
    // Sound packets met on the way are decoded too, and their samples wait in sound until
    // TakeAudio fetches them.
    while (state_->frames.empty())
        if (!Step()) return false;
    frame = std::move(state_->frames.front());
    state_->frames.pop_front();
    return true;
}

std::deque<VideoFrame>& VideoDecoder::Frames() { return state_->frames; }

// Counts pairs, not single samples: 4608 samples with 1000 taken leave 3608, or 1804 frames.
size_t VideoDecoder::AudioFramesReady() const {
    return (state_->sound.size() - state_->soundRead) / kVideoAudioChannels;
}

size_t VideoDecoder::TakeAudio(int16_t* out, size_t frames) {
    State& s = *state_;
    size_t n = std::min(frames, AudioFramesReady());
    if (n == 0) return 0;
    std::memcpy(out, s.sound.data() + s.soundRead, n * kVideoAudioChannels * sizeof(int16_t));
    s.soundRead += n * kVideoAudioChannels;
    // A partial take only moves soundRead; the vector is emptied once all of it has been taken.
    if (s.soundRead == s.sound.size()) {
        s.sound.clear();
        s.soundRead = 0;
    }
    return n;
}

int64_t VideoDecoder::AudioFramesDecoded() const { return state_->soundDecoded; }
bool VideoDecoder::Drained() const { return state_->drained; }
bool VideoDecoder::AtEnd() const { return state_->drained && state_->frames.empty(); }

bool VideoDecoder::Seek(double seconds) {
    State& s = *state_;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    int64_t target = int64_t((seconds + s.startTime) * AV_TIME_BASE);
    // Stream -1 means the target is in AV_TIME_BASE units: 2.5 seconds with a startTime of 1 gives
    // 3500000. The backward flag lands at or before the target, so that decoding can start from a
    // key frame. On failure the queues and codecs are left untouched.
    if (av_seek_frame(s.format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops pictures of the old position and lets a codec that was already drained accept packets
    // again.
    avcodec_flush_buffers(s.video);
    if (s.audio) avcodec_flush_buffers(s.audio);
    // Discards samples held from the old position; the next sound frame sets the converter up
    // again.
    if (s.swr) swr_close(s.swr);
    s.frames.clear();
    s.sound.clear();
    s.soundRead = 0;
    s.soundDecoded = 0;
    s.readEnd = false;
    s.drained = false;
    s.seekTarget = seconds;
    s.lastTime = -1;
    return true;
}

}  // namespace Platform
