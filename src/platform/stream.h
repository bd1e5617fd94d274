// The one byte-stream interface that every record, table and archive member goes through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace Platform {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns the new one.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetSize(int64_t size) = 0;
    virtual int64_t GetSize();

    int64_t GetPosition() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
    // Bytes left between the position and the end: readers check counts from a file against it.
    int64_t Remaining() { return GetSize() - GetPosition(); }

    // All or error: raise EReadError / EWriteError when the stream falls short.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source at its position (count 0: the whole source from its start).
    int64_t CopyFrom(Stream& source, int64_t count);

    // Little-endian integers of the declared width.
    template <typename T>
    T ReadValue() {
        uint8_t bytes[sizeof(T)];
        ReadBuffer(bytes, sizeof(T));
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(bytes[i]) << (8 * i);
        T out;
        if constexpr (sizeof(T) == 1) {
            uint8_t b = uint8_t(v);
            __builtin_memcpy(&out, &b, 1);
        } else if constexpr (sizeof(T) == 2) {
            uint16_t b = uint16_t(v);
            __builtin_memcpy(&out, &b, 2);
        } else if constexpr (sizeof(T) == 4) {
            uint32_t b = uint32_t(v);
            __builtin_memcpy(&out, &b, 4);
        } else {
            __builtin_memcpy(&out, &v, 8);
        }
        return out;
    }
    template <typename T>
    void WriteValue(T value) {
        uint64_t v = 0;
        __builtin_memcpy(&v, &value, sizeof(T));
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(v >> (8 * i));
        WriteBuffer(bytes, sizeof(T));
    }
};

// A growable stream in memory.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetSize(int64_t size) override;
    int64_t GetSize() override { return int64_t(data_.size()); }

    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t>& Bytes() { return data_; }
    void LoadFromStream(Stream& source);
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

enum class FileMode { OpenRead, OpenReadWrite, Create };

// A file on disk. Raises EFOpenError when it cannot be opened or created. Each stream keeps its
// own position; streams made with ShareFile read the same open file, so many streams over one
// file (the entries of an audio list) hold one handle between them.
class FileStream : public Stream {
public:
    FileStream(const std::string& path, FileMode mode);
    struct ShareFile {};
    FileStream(const FileStream& other, ShareFile);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& Path() const { return path_; }

    // Maps a file opened for reading into memory, for this stream and every stream that shares
    // its handle, so reads copy from the mapping instead of asking the system each time. Meant
    // for data that nothing rewrites while it is open (a file cut shorter while mapped cannot be
    // read); call it before the handle is shared between threads. False where the file cannot be
    // mapped (opened for writing, empty, not a plain file): reads then go on as before.
    bool MapForReading();
    // The mapped bytes and how many there are; nullptr when the file is not mapped.
    const uint8_t* MappedBytes(int64_t& size) const;

private:
    struct Handle;
    std::string path_;
    std::shared_ptr<Handle> handle_;
    int64_t position_ = 0;
};

}  // namespace Platform
