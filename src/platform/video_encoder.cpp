/*
 * Encodes pictures and optional sound into an AVI file. Create prepares the codecs, the picture
 * converter and the file header. WriteFrame converts each picture and sends it at once, while
 * WriteAudio collects samples until they fill a whole encoder frame. Both go through Send, which
 * hands a frame to the codec and lets Drain write the finished packets. Finish flushes the
 * encoders and closes the file through Close, after which no more pictures are accepted. The
 * running counts in State supply the timestamps.
 */
#include "platform/video_encoder.h"

#include <algorithm>
#include <vector>

#include "platform/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace Platform {

struct VideoEncoder::State {
    ~State() {
        // Also runs when Create gives up halfway. Close then writes a trailer only if the header
        // was written, and closes the file only if it was opened.
        if (!finished) Close(false);
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // Frees the streams as well, so videoStream and audioStream are not released on their own.
        avformat_free_context(output);
    }

    AVFormatContext* output = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    int64_t framesWritten = 0;
    // Stereo frames sent so far, which is also the timestamp of the next one in units of 1/44100
    // second.
    int64_t soundWritten = 0;
    // Interleaved samples not yet sent; WriteAudio leaves less than one encoder frame here when it
    // succeeds.
    std::vector<int16_t> pendingSound;
    bool headerWritten = false;
    bool finished = false;
    // Stays set once a write has failed, so that later writes are refused and Close reports the
    // failure.
    bool failed = false;

    bool Drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, and EOF that it is fully flushed; neither
            // is an error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Codec and stream may count time differently, since writing the header can change the
            // stream's time base. Without this step the packets would carry wrong times.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so the next
            // round can reuse it without an unref.
            if (av_interleaved_write_frame(output, packet) < 0) return false;
        }
    }
    // A null frame tells the encoder that no more input follows, and Drain then collects what it
    // held back.
    bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        return Drain(codec, stream);
    }
    // Needs at least this many stereo frames in pendingSound, and removes them from its front.
    // With 1152 to a frame, the timestamps run 0, 1152, 2304.
    bool SendSound(size_t frames) {
        AVFrame* f = av_frame_alloc();
        if (!f) return false;
        f->nb_samples = int(frames);
        f->format = AV_SAMPLE_FMT_S16;
        f->sample_rate = kVideoAudioRate;
        f->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        bool ok = av_frame_get_buffer(f, 0) >= 0;
        if (ok) {
            std::copy_n(pendingSound.begin(), frames * kVideoAudioChannels, reinterpret_cast<int16_t*>(f->data[0]));
            pendingSound.erase(pendingSound.begin(), pendingSound.begin() + ptrdiff_t(frames * kVideoAudioChannels));
            f->pts = soundWritten;
            soundWritten += int64_t(frames);
            ok = Send(audio, audioStream, f);
        }
        av_frame_free(&f);
        return ok;
    }
    bool Close(bool flush) {
        // Set first, so that the destructor does not close the file a second time.
        finished = true;
        bool ok = !failed;
        if (headerWritten) {
            if (flush && audio) {
                // The last sound frame is padded with silence: the encoder takes whole frames.
                size_t frameSize = size_t(audio->frame_size);
                size_t left = pendingSound.size() / kVideoAudioChannels;
                if (left > 0) {
                    // Rounds up to whole encoder frames: 500 left with a frame size of 1152 gives
                    // 1 x 1152 x 2 = 2304 samples.
                    pendingSound.resize((left + frameSize - 1) / frameSize * frameSize * kVideoAudioChannels, 0);
                    while (ok && !pendingSound.empty()) ok = SendSound(frameSize);
                }
                ok = ok && Send(audio, audioStream, nullptr);
            }
            if (flush) ok = ok && Send(video, videoStream, nullptr);
            // The trailer comes first in the condition, so it is written even when an earlier step
            // failed.
            ok = av_write_trailer(output) >= 0 && ok;
        }
        if (output && output->pb) avio_closep(&output->pb);
        return ok;
    }
};

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const std::string& path, int width, int height,
                                                   int framesPerSecond, bool withSound, std::string& error) {
    // The sides must be even because YUV420P stores colour at half the width and height.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > kVideoMaxSide || height > kVideoMaxSide ||
        framesPerSecond < 1 || framesPerSecond > 60) {
        error = "Unsupported picture size or rate.";
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);
    auto s = std::make_unique<State>();
    s->width = width;
    s->height = height;
    if (avformat_alloc_output_context2(&s->output, nullptr, "avi", path.c_str()) < 0 || !s->output) {
        error = "No AVI writer.";
        return nullptr;
    }
    // Together with the codecs' own bit-exact flags, this keeps library version text out of the
    // file, which would otherwise differ between library builds.
    s->output->flags |= AVFMT_FLAG_BITEXACT;
    // Some containers want the codec headers once at the front instead of in the packets; the
    // encoders must be told before they are opened.
    const bool globalHeader = (s->output->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    s->video = mpeg4 ? avcodec_alloc_context3(mpeg4) : nullptr;
    s->videoStream = avformat_new_stream(s->output, nullptr);
    if (!s->video || !s->videoStream) {
        error = "No MPEG-4 encoder.";
        return nullptr;
    }
    AVCodecContext* v = s->video;
    v->width = width;
    v->height = height;
    v->time_base = AVRational{1, framesPerSecond};
    v->framerate = AVRational{framesPerSecond, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most one second of pictures lies between key frames, which limits how far a reader must
    // decode after a seek.
    v->gop_size = framesPerSecond;
    v->thread_count = 1;
    v->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // With the QSCALE flag this asks for a constant quantizer of 3 instead of a target bit rate,
    // so the file size follows the content.
    v->global_quality = FF_QP2LAMBDA * 3;
    if (globalHeader) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The parameters are copied after opening, because the encoder fills in its header data only
    // then.
    if (avcodec_open2(v, mpeg4, nullptr) < 0 || avcodec_parameters_from_context(s->videoStream->codecpar, v) < 0) {
        error = "The MPEG-4 encoder refused the settings.";
        return nullptr;
    }
    s->videoStream->time_base = v->time_base;

    if (withSound) {
        const AVCodec* mp2 = avcodec_find_encoder(AV_CODEC_ID_MP2);
        s->audio = mp2 ? avcodec_alloc_context3(mp2) : nullptr;
        s->audioStream = avformat_new_stream(s->output, nullptr);
        if (!s->audio || !s->audioStream) {
            error = "No MPEG audio encoder.";
            return nullptr;
        }
        AVCodecContext* a = s->audio;
        // Interleaved 16-bit samples, the same arrangement as pendingSound, so SendSound can copy
        // them into a single plane.
        a->sample_fmt = AV_SAMPLE_FMT_S16;
        a->sample_rate = kVideoAudioRate;
        a->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        a->bit_rate = 128000;
        a->time_base = AVRational{1, kVideoAudioRate};
        a->thread_count = 1;
        a->flags |= AV_CODEC_FLAG_BITEXACT;
        if (globalHeader) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(a, mp2, nullptr) < 0 || avcodec_parameters_from_context(s->audioStream->codecpar, a) < 0) {
            error = "The MPEG audio encoder refused the settings.";
            return nullptr;
        }
        s->audioStream->time_base = a->time_base;
    }

    s->picture = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->picture || !s->packet) {
        error = "Out of memory.";
        return nullptr;
    }
    s->picture->format = AV_PIX_FMT_YUV420P;
    s->picture->width = width;
    s->picture->height = height;
    if (av_frame_get_buffer(s->picture, 0) < 0) {
        error = "Out of memory.";
        return nullptr;
    }
    // 0xAARRGGBB lies in little-endian memory as B, G, R, A, hence BGRA as the source format.
    s->sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                            nullptr, nullptr);
    if (!s->sws) {
        error = "No picture converter.";
        return nullptr;
    }
    // Opened only after codecs and converter are ready, so refused settings leave the path
    // untouched.
    if (avio_open(&s->output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "Cannot write " + path + ".";
        return nullptr;
    }
    if (avformat_write_header(s->output, nullptr) < 0) {
        error = "Cannot write the file header.";
        return nullptr;
    }
    s->headerWritten = true;
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(s)));
}

bool VideoEncoder::WriteFrame(const uint32_t* pixels) {
    State& s = *state_;
    if (s.finished || s.failed) return false;
    // The encoder may still hold a reference to the last picture; in that case this gives the
    // frame a buffer of its own before it is overwritten.
    if (av_frame_make_writable(s.picture) < 0) return s.failed = true, false;
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(pixels), nullptr, nullptr, nullptr};
    const int strides[4] = {s.width * 4, 0, 0, 0};
    sws_scale(s.sws, planes, strides, 0, s.height, s.picture->data, s.picture->linesize);
    // Counted in pictures, matching the codec's time base: at 25 a second, number 50 is shown at 2
    // seconds.
    s.picture->pts = s.framesWritten++;
    if (!s.Send(s.video, s.videoStream, s.picture)) s.failed = true;
    return !s.failed;
}

bool VideoEncoder::WriteAudio(const int16_t* samples, size_t frames) {
    State& s = *state_;
    // Tested before the state flags, so a caller may pass sound regardless of whether the file has
    // any.
    if (!s.audio) return true;
    if (s.finished || s.failed) return false;
    s.pendingSound.insert(s.pendingSound.end(), samples, samples + frames * kVideoAudioChannels);
    const size_t frameSize = size_t(s.audio->frame_size);
    // Sends whole frames and keeps the rest for the next call: of 2000 stereo frames at a frame
    // size of 1152, one is sent and 848 wait.
    while (s.pendingSound.size() >= frameSize * kVideoAudioChannels)
        if (!s.SendSound(frameSize)) return s.failed = true, false;
    return true;
}

bool VideoEncoder::Finish() {
    if (state_->finished) return !state_->failed;
    return state_->Close(true);
}

int VideoEncoder::FramesWritten() const { return int(state_->framesWritten); }

}  // namespace Platform
