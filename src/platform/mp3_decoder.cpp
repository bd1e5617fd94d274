/*
 * Turns an MPEG audio stream into 16-bit PCM one frame at a time, letting libmpg123 pull its bytes
 * through the read and seek callbacks. Open sets up the handle and fixes the rate and channel
 * count; DecodeFrame and SeekFrame then work on that handle until Close. Exceptions must not cross
 * the C library, so a callback stores one in streamError_ and returns -1, and the method that
 * called the library raises it again once control is back in C++.
 */
#include "platform/mp3_decoder.h"

#include <mpg123.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

// mpg123_init runs once per process however many decoders open; call_once makes a second thread
// wait until it has finished.
void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

inline mpg123_handle* H(void* p) { return static_cast<mpg123_handle*>(p); }

std::atomic<int> openDecoders{0};

}  // namespace

static_assert(sizeof(long) == sizeof(off_t), "the reader callbacks pass file offsets as long");

Mp3Decoder::~Mp3Decoder() { Close(); }

int Mp3Decoder::OpenDecoders() { return openDecoders; }

// The callbacks run inside the C library: they must never let an exception through.
long Mp3Decoder::ReadCallback(void* self, void* buffer, size_t bytes) {
    auto* d = static_cast<Mp3Decoder*>(self);
    try {
        return long(d->stream_->Read(buffer, int64_t(bytes)));
    } catch (...) {
        d->streamError_ = std::current_exception();
        return -1;
    }
}

long Mp3Decoder::SeekCallback(void* self, long offset, int whence) {
    auto* d = static_cast<Mp3Decoder*>(self);
    try {
        SeekOrigin origin = whence == SEEK_SET ? SeekOrigin::Begin
                            : whence == SEEK_CUR ? SeekOrigin::Current
                                                 : SeekOrigin::End;
        int64_t base = origin == SeekOrigin::Begin ? 0
                       : origin == SeekOrigin::Current ? d->stream_->GetPosition()
                                                       : d->stream_->GetSize();
        // Refuses a target outside the stream before the stream moves; the very end is allowed.
        // With 1000 bytes, SEEK_END and -128 give 872 and pass, while +1 gives 1001 and fails.
        if (base + offset < 0 || base + offset > d->stream_->GetSize()) return -1;
        return long(d->stream_->Seek(offset, origin));
    } catch (...) {
        d->streamError_ = std::current_exception();
        return -1;
    }
}

void Mp3Decoder::RethrowStreamError() {
    if (streamError_) {
        // Cleared before the throw, so that the next call does not raise the same error again.
        std::exception_ptr e = streamError_;
        streamError_ = nullptr;
        std::rethrow_exception(e);
    }
}

bool Mp3Decoder::Open(Stream* stream) {
    Close();
    InitialiseLibrary();
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return false;
    handle_ = h;
    ++openDecoders;
    stream_ = stream;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Drops the default output formats, then allows 16-bit samples alone at each rate the library
    // supports: DecodeFrame hands the bytes out as int16_t, so another encoding would be misread.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_replace_reader_handle(h, &Mp3Decoder::ReadCallback, &Mp3Decoder::SeekCallback, nullptr) ==
                  MPG123_OK &&
              mpg123_open_handle(h, this) == MPG123_OK;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (ok) ok = mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK;
    if (!ok || rate <= 0 || channels < 1 || channels > 2) {
        // Copied first, because Close resets streamError_.
        std::exception_ptr e = streamError_;
        Close();
        if (e) std::rethrow_exception(e);
        return false;
    }
    rate_ = int(rate);
    channels_ = channels;
    off_t frames = mpg123_framelength(h);
    estimatedFrames_ = frames > 0 ? int64_t(frames) : 0;
    secondsPerFrame_ = mpg123_tpf(h);
    if (secondsPerFrame_ < 0) secondsPerFrame_ = 0;
    framesDecoded_ = 0;
    RethrowStreamError();
    return true;
}

void Mp3Decoder::Close() {
    if (handle_) {
        mpg123_close(H(handle_));
        mpg123_delete(H(handle_));
        handle_ = nullptr;
        --openDecoders;
    }
    stream_ = nullptr;
    streamError_ = nullptr;
    rate_ = channels_ = 0;
    estimatedFrames_ = framesDecoded_ = 0;
    secondsPerFrame_ = 0;
}

bool Mp3Decoder::DecodeFrame(const int16_t** samples, size_t* bytes) {
    *samples = nullptr;
    *bytes = 0;
    if (!handle_) return false;
    for (;;) {
        off_t num = 0;
        // Will point into the handle's own buffer, which later decoding overwrites and Close
        // frees, so a caller must use or copy the samples before then.
        unsigned char* audio = nullptr;
        size_t size = 0;
        int r = mpg123_decode_frame(H(handle_), &num, &audio, &size);
        RethrowStreamError();
        if (r == MPG123_NEW_FORMAT) {
            // The output format is fixed once opened; a stream that changes it mid-way ends here.
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(H(handle_), &rate, &channels, &encoding);
            if (rate != rate_ || channels != channels_) return false;
            continue;
        }
        if (r != MPG123_OK) return false;
        ++framesDecoded_;
        *samples = reinterpret_cast<const int16_t*>(audio);
        *bytes = size;
        return true;
    }
}

bool Mp3Decoder::SeekFrame(int64_t index) {
    if (!handle_) return false;
    off_t r = mpg123_seek_frame(H(handle_), off_t(index), SEEK_SET);
    RethrowStreamError();
    if (r < 0) return false;
    // The count follows the frame the library reports, which need not be the one asked for.
    framesDecoded_ = int64_t(r);
    return true;
}

}  // namespace Platform
