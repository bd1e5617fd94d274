// File streams that can be bound to one byte range of a file (an archive member reads like a
// file of its own), and the scrambling stream over them through which every data file passes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/scramble.h"
#include "platform/stream.h"

namespace Data {

class TSubStream : public Platform::FileStream {
public:
    // OpenRead binds the stream to the whole file; the writing modes pass straight through.
    TSubStream(const std::string& fileName, Platform::FileMode mode);
    // Read-only over [offset, offset + size) of the file; raises "Invalid offset of substream."
    // or "Invalid size of substream." when the range does not lie within the file.
    TSubStream(const std::string& fileName, int64_t offset, int64_t size);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Platform::SeekOrigin origin) override;
    void SetSize(int64_t size) override;
    int64_t GetSize() override;

    // A new stream of the same class over [offset, offset + size) of this one; the caller owns it.
    // It reads through this stream's open file (one handle for any number of sub-streams), from
    // a position of its own.
    virtual TSubStream* CreateSubStream(int64_t offset, int64_t size);

    const std::string& FileName() const { return fileName_; }
    int64_t RangeOffset() const { return offset_; }
    bool PassThrough() const { return passThrough_; }

protected:
    // Over [offset, offset + size) of the file that parent reads, sharing its handle.
    TSubStream(const TSubStream& parent, int64_t offset, int64_t size);
    // Where the next byte sits in the file, counted from its first byte.
    int64_t FilePosition();
    // Where the file is mapped: the next n bytes of the range (at most count), read past;
    // nullptr where they must be read from the file.
    const uint8_t* TakeMapped(int64_t count, int64_t& n);
    void CheckSubRange(int64_t offset, int64_t size);

private:
    void BindRange(int64_t offset, int64_t size);

    std::string fileName_;
    int64_t offset_ = 0;
    int64_t size_ = 0;
    int64_t position_ = 0;
    bool passThrough_ = false;
    // Read-ahead of raw file bytes: tables are read one byte at a time.
    std::vector<uint8_t> cache_;
    int64_t cacheStart_ = 0;
};

// Scrambles on the way to the file and unscrambles on the way back, by each byte's absolute
// position in the file and keyed by the file's lower-case name.
class TCryptoStream : public TSubStream {
public:
    TCryptoStream(const std::string& fileName, Platform::FileMode mode);
    TCryptoStream(const std::string& fileName, int64_t offset, int64_t size);
    // Keyed by keyName instead of the file's own name: a file written under a temporary name
    // and renamed afterwards must carry the key of its final name.
    TCryptoStream(const std::string& fileName, Platform::FileMode mode, const std::string& keyName);
    TCryptoStream(const std::string& fileName, int64_t offset, int64_t size, const std::string& keyName);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    TSubStream* CreateSubStream(int64_t offset, int64_t size) override;
    // A new stream over [offset, offset + size) of the whole file (offsets from its first byte),
    // sharing this one's handle, mapping and key; the caller owns it. The range is checked as
    // the constructor over a range checks it.
    TCryptoStream* ShareRange(int64_t offset, int64_t size);

    const std::string& KeyText() const { return key_; }
    uint32_t KeyHash() const { return hash_; }

protected:
    // Over [offset, offset + size) of the file that parent reads, sharing its handle and key.
    TCryptoStream(const TCryptoStream& parent, int64_t offset, int64_t size);

private:
    void SetKey(const std::string& keyName);

    std::string key_;
    uint32_t hash_ = 0;
    std::optional<TScrambleKey> scrambler_;
};

}  // namespace Data
