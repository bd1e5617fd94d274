/*
 * Reads one byte range of a file as if it were a file of its own, and unscrambles what comes out.
 * A bound stream keeps its own position and adds the range's offset to find the file byte, so
 * streams sharing one handle do not disturb each other. Bytes come from the mapping when there is
 * one, else through a small read-ahead cache. The scrambling layer asks for the absolute file
 * position before each transfer, since that position and the key decide how a byte is changed. A
 * stream opened for writing skips the range logic and uses the handle's position.
 */
#include "foundation/sub_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/scramble.h"

namespace Data {

namespace {
// Size of one read-ahead. A read with this much or more still to fetch goes straight to the
// caller's buffer.
constexpr int64_t CacheSize = 4096;
}

TSubStream::TSubStream(const std::string& fileName, Platform::FileMode mode)
    : Platform::FileStream(fileName, mode), fileName_(fileName) {
    if (mode == Platform::FileMode::OpenRead)
        BindRange(0, Platform::FileStream::Seek(0, Platform::SeekOrigin::End));
    else
        passThrough_ = true;
}

TSubStream::TSubStream(const std::string& fileName, int64_t offset, int64_t size)
    : Platform::FileStream(fileName, Platform::FileMode::OpenRead), fileName_(fileName) {
    BindRange(offset, size);
}

// The offset counts from the start of the file, not of the parent's range; CreateSubStream does
// the conversion.
TSubStream::TSubStream(const TSubStream& parent, int64_t offset, int64_t size)
    : Platform::FileStream(parent, Platform::FileStream::ShareFile{}), fileName_(parent.fileName_) {
    BindRange(offset, size);
}

void TSubStream::BindRange(int64_t offset, int64_t size) {
    int64_t fileSize = Platform::FileStream::Seek(0, Platform::SeekOrigin::End);
    if (offset < 0 || offset > fileSize) throw Platform::EStreamError("Invalid offset of substream.");
    // Compared by subtraction, so a huge size cannot overflow offset + size. In a file of 100
    // bytes, offset 100 with size 0 passes and gives an empty range.
    if (size < 0 || size > fileSize - offset) throw Platform::EStreamError("Invalid size of substream.");
    offset_ = offset;
    size_ = size;
    position_ = 0;
    Platform::FileStream::Seek(offset, Platform::SeekOrigin::Begin);
}

int64_t TSubStream::FilePosition() {
    return passThrough_ ? Platform::FileStream::Seek(0, Platform::SeekOrigin::Current) : offset_ + position_;
}

// The returned pointer must be tested before n: nullptr means "read from the file", and the
// position has not moved then. A non-null pointer with n = 0 means the range has no byte here.
const uint8_t* TSubStream::TakeMapped(int64_t count, int64_t& n) {
    int64_t mapped = 0;
    const uint8_t* bytes = passThrough_ ? nullptr : MappedBytes(mapped);
    if (!bytes) return nullptr;
    n = std::min(count, size_ - position_);
    // Seek does not clamp, so the position can lie before the range or past its end.
    if (n <= 0 || position_ < 0) {
        n = 0;
        return bytes;
    }
    const int64_t at = offset_ + position_;
    // A file that grew since it was mapped is read past the mapping as before.
    if (at + n > mapped) return nullptr;
    position_ += n;
    return bytes + at;
}

int64_t TSubStream::Read(void* buffer, int64_t count) {
    if (passThrough_) return Platform::FileStream::Read(buffer, count);
    int64_t taken = 0;
    if (const uint8_t* from = TakeMapped(count, taken)) {
        if (taken > 0) std::memcpy(buffer, from, size_t(taken));
        return taken;
    }
    int64_t n = std::min(count, size_ - position_);
    if (n <= 0 || position_ < 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < n) {
        int64_t at = offset_ + position_;
        // The cache holds the file bytes from cacheStart_ up to here. An empty cache makes both
        // ends equal, so the test below fails and the cache is filled.
        int64_t cached = cacheStart_ + int64_t(cache_.size());
        if (at >= cacheStart_ && at < cached) {
            // A read may straddle the cache: 10 bytes wanted at 4090 with 0..4095 cached take 6
            // here, then the next round refills at 4096 and takes 4.
            int64_t take = std::min(n - done, cached - at);
            std::memcpy(out + done, cache_.data() + (at - cacheStart_), size_t(take));
            done += take;
            position_ += take;
            continue;
        }
        // Another stream on the same handle may have moved it, so the place is set before each raw
        // read.
        Platform::FileStream::Seek(at, Platform::SeekOrigin::Begin);
        if (n - done >= CacheSize) {
            int64_t got = Platform::FileStream::Read(out + done, n - done);
            done += got;
            position_ += got;
            break;
        }
        // Stops at the end of the range. At least one byte is asked for, because done < n puts
        // `at` inside the range.
        cache_.resize(size_t(std::min(CacheSize, offset_ + size_ - at)));
        int64_t got = Platform::FileStream::Read(cache_.data(), int64_t(cache_.size()));
        // Shrunk to what arrived, so the cache never claims bytes that were not read.
        cache_.resize(size_t(std::max<int64_t>(got, 0)));
        cacheStart_ = at;
        if (got <= 0) break;
    }
    return done;
}

int64_t TSubStream::Write(const void* buffer, int64_t count) {
    // Cached bytes may predate this write. Only this stream's cache is dropped.
    cache_.clear();
    return Platform::FileStream::Write(buffer, count);
}

// On a bound stream this only moves position_: the file is not touched and nothing is checked, and
// a read outside the range returns 0. From the end, -10 in a range of 100 gives 90.
int64_t TSubStream::Seek(int64_t offset, Platform::SeekOrigin origin) {
    if (passThrough_) return Platform::FileStream::Seek(offset, origin);
    switch (origin) {
        case Platform::SeekOrigin::Begin: position_ = offset; break;
        case Platform::SeekOrigin::Current: position_ += offset; break;
        case Platform::SeekOrigin::End: position_ = size_ + offset; break;
    }
    return position_;
}

void TSubStream::SetSize(int64_t size) {
    cache_.clear();
    Platform::FileStream::SetSize(size);
}

int64_t TSubStream::GetSize() { return passThrough_ ? Platform::FileStream::GetSize() : size_; }

void TSubStream::CheckSubRange(int64_t offset, int64_t size) {
    if (offset < 0) throw Platform::EStreamError("Invalid offset of substream.");
    if (size < 0 || offset > GetSize() || size > GetSize() - offset)
        throw Platform::EStreamError("Invalid size of substream.");
}

TSubStream* TSubStream::CreateSubStream(int64_t offset, int64_t size) {
    CheckSubRange(offset, size);
    // The offset given is relative to this range: 50 within a range that starts at 1000 becomes
    // file offset 1050.
    return new TSubStream(*this, offset_ + offset, size);
}

TCryptoStream::TCryptoStream(const std::string& fileName, Platform::FileMode mode) : TSubStream(fileName, mode) {
    SetKey(fileName);
}

TCryptoStream::TCryptoStream(const std::string& fileName, int64_t offset, int64_t size)
    : TSubStream(fileName, offset, size) {
    SetKey(fileName);
}

TCryptoStream::TCryptoStream(const TCryptoStream& parent, int64_t offset, int64_t size)
    : TSubStream(parent, offset, size) {
    SetKey(parent.key_);
}

TCryptoStream::TCryptoStream(const std::string& fileName, Platform::FileMode mode, const std::string& keyName)
    : TSubStream(fileName, mode) {
    SetKey(keyName);
}

TCryptoStream::TCryptoStream(const std::string& fileName, int64_t offset, int64_t size, const std::string& keyName)
    : TSubStream(fileName, offset, size) {
    SetKey(keyName);
}

// Must run in each constructor, as reading and writing use scrambler_ unchecked. Folding comes
// before hashing, so "DATA.DAT" and "data.dat" give the same key.
void TCryptoStream::SetKey(const std::string& keyName) {
    key_ = ScrambleKey(keyName);
    // Every byte's key character is taken modulo the key's length.
    if (key_.empty()) throw Platform::EFOpenError("Cannot open file " + FileName());
    hash_ = HashFileName(key_);
    scrambler_.emplace(key_, hash_);
}

int64_t TCryptoStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    // A mapped file is unscrambled straight from the mapping: one pass, no copy before it.
    const int64_t at = FilePosition();
    int64_t taken = 0;
    // `at` had to be taken first, because this call moves the position past the bytes it hands
    // out.
    if (const uint8_t* from = TakeMapped(count, taken)) {
        if (taken > 0) scrambler_->UnscrambleCopy(from, out, size_t(taken), at);
        return taken;
    }
    // Large reads go in pieces that stay in the processor's cache between the read and the
    // unscrambling.
    constexpr int64_t kPiece = 256 * 1024;
    int64_t total = 0;
    while (total < count) {
        const int64_t want = std::min(count - total, kPiece);
        // Taken before the read moves it on; unscrambling needs the place of the piece's first
        // byte.
        const int64_t p = FilePosition();
        const int64_t n = TSubStream::Read(out + total, want);
        if (n > 0) {
            scrambler_->Unscramble(out + total, size_t(n), p);
            total += n;
        }
        if (n < want) break;
    }
    return total;
}

int64_t TCryptoStream::Write(const void* buffer, int64_t count) {
    int64_t p = FilePosition();
    int64_t total = 0;
    // The caller's bytes are const, so they are scrambled in a copy. 600 bytes go out as 256, 256
    // and 88, at p, p + 256 and p + 512.
    uint8_t chunk[256];
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        int64_t n = std::min<int64_t>(count - total, int64_t(sizeof chunk));
        std::memcpy(chunk, in + total, size_t(n));
        scrambler_->Scramble(chunk, size_t(n), p);
        int64_t written = TSubStream::Write(chunk, n);
        if (written > 0) {
            p += written;
            total += written;
        }
        if (written < n) break;
    }
    return total;
}

TSubStream* TCryptoStream::CreateSubStream(int64_t offset, int64_t size) {
    CheckSubRange(offset, size);
    return new TCryptoStream(*this, RangeOffset() + offset, size);
}

// RangeOffset is not added here: offset 50 means byte 50 of the file, even when this stream's
// range starts at 1000.
TCryptoStream* TCryptoStream::ShareRange(int64_t offset, int64_t size) { return new TCryptoStream(*this, offset, size); }

}  // namespace Data
