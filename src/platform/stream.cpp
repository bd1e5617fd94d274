/*
 * Builds the all-or-error helpers on top of the virtual Read, Write and Seek, then implements a
 * stream over a byte vector and one over a POSIX file. The helpers turn a short transfer into an
 * exception, so code above them gets the full count or an error. File streams pass their own
 * position to pread and pwrite, so the descriptor's offset plays no part. Streams over one file
 * share a Handle that owns the descriptor and an optional mapping. Once MapForReading has filled
 * in that mapping, Read copies from it first and asks the descriptor for the rest.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform {

// Finds the size by seeking to the end and back, so the position is the same afterwards.
// FileStream inherits this version, and a failed end seek there comes out as a size of -1.
int64_t Stream::GetSize() {
    int64_t pos = Seek(0, SeekOrigin::Current);
    int64_t size = Seek(0, SeekOrigin::End);
    Seek(pos, SeekOrigin::Begin);
    return size;
}

// A count of 0 returns before Read is called, so the buffer pointer is not used. After a short
// read the position has already moved past the bytes that did arrive.
void Stream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError();
}

void Stream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError();
}

int64_t Stream::CopyFrom(Stream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    int64_t left = count;
    // Chunks hold at most 65536 bytes: 150000 bytes travel as 65536, 65536 and 18928. The lower
    // bound of 1 keeps the vector's size valid when there is nothing to copy.
    std::vector<uint8_t> chunk(size_t(std::min<int64_t>(std::max<int64_t>(left, 1), 1 << 16)));
    while (left > 0) {
        int64_t n = std::min<int64_t>(left, int64_t(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

int64_t MemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ >= int64_t(data_.size())) return 0;
    int64_t n = std::min<int64_t>(count, int64_t(data_.size()) - position_);
    std::memcpy(buffer, data_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing beyond the end fills the gap with zeros: with 10 bytes and position 14, writing 4
    // gives 18 bytes, of which 10 to 13 are zero.
    if (position_ + count > int64_t(data_.size())) data_.resize(size_t(position_ + count));
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ += count;
    return count;
}

// A target before the start is clamped to 0, where FileStream refuses it. A target past the end is
// kept; Read then returns 0 and Write grows the data.
int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : int64_t(data_.size());
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
}

// Growth adds zero bytes; shrinking pulls the position back to the new end.
void MemoryStream::SetSize(int64_t size) {
    data_.resize(size_t(std::max<int64_t>(0, size)));
    position_ = std::min<int64_t>(position_, int64_t(data_.size()));
}

void MemoryStream::LoadFromStream(Stream& source) {
    source.SetPosition(0);
    int64_t size = source.GetSize();
    data_.assign(size_t(size), 0);
    source.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void MemoryStream::LoadFromFile(const std::string& path) {
    FileStream file(path, FileMode::OpenRead);
    LoadFromStream(file);
}

// Writes the whole vector whatever the position, which stays where it was.
void MemoryStream::SaveToFile(const std::string& path) {
    FileStream file(path, FileMode::Create);
    file.WriteBuffer(data_.data(), int64_t(data_.size()));
}

// The open file, closed when the last stream over it goes. Reads and writes name their position,
// so streams sharing it never move one another.
struct FileStream::Handle {
    int fd = -1;
    bool readOnly = false;
    const uint8_t* map = nullptr;
    int64_t mapSize = 0;
    ~Handle() {
        if (map) ::munmap(const_cast<uint8_t*>(map), size_t(mapSize));
        if (fd >= 0) ::close(fd);
    }
};

FileStream::FileStream(const std::string& path, FileMode mode) : path_(path), handle_(std::make_shared<Handle>()) {
    int flags = mode == FileMode::OpenRead ? O_RDONLY : mode == FileMode::OpenReadWrite ? O_RDWR : (O_RDWR | O_CREAT | O_TRUNC);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX, so it is turned away here and joins the
    // failed opens below.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        if (mode == FileMode::Create) throw EFOpenError("Cannot create file " + path);
        throw EFOpenError("Cannot open file " + path);
    }
    handle_->fd = fd;
    handle_->readOnly = mode == FileMode::OpenRead;
}

bool FileStream::MapForReading() {
    Handle& h = *handle_;
    if (h.map) return true;
    struct stat st {};
    // mmap rejects a length of zero, so an empty file stays unmapped.
    if (!h.readOnly || ::fstat(h.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, h.fd, 0);
    if (map == MAP_FAILED) return false;
    h.map = static_cast<const uint8_t*>(map);
    h.mapSize = int64_t(st.st_size);
    return true;
}

const uint8_t* FileStream::MappedBytes(int64_t& size) const {
    size = handle_->mapSize;
    return handle_->map;
}

// The new stream starts at position 0, not at the other stream's position.
FileStream::FileStream(const FileStream& other, ShareFile) : path_(other.path_), handle_(other.handle_) {}

FileStream::~FileStream() = default;

int64_t FileStream::Read(void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    const Handle& h = *handle_;
    // With 100 bytes mapped, position 90 and count 20, 10 bytes come from the mapping and the loop
    // below asks the file for the other 10 at offset 100.
    if (h.map && count > 0 && position_ >= 0 && position_ < h.mapSize) {
        total = std::min(count, h.mapSize - position_);
        std::memcpy(p, h.map + position_, size_t(total));
        position_ += total;
    }
    // Past the mapping (a file that grew since), or unmapped: from the file.
    while (total < count) {
        ssize_t n = ::pread(handle_->fd, p + total, size_t(count - total), off_t(position_));
        // A signal can interrupt the call before any byte moves, so it is repeated. End of file
        // and real errors both stop the loop with a short count.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
        position_ += n;
    }
    return total;
}

int64_t FileStream::Write(const void* buffer, int64_t count) {
    int64_t total = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        ssize_t n = ::pwrite(handle_->fd, p + total, size_t(count - total), off_t(position_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
        position_ += n;
    }
    return total;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t base = position_;
    if (origin == SeekOrigin::Begin) {
        base = 0;
    } else if (origin == SeekOrigin::End) {
        struct stat st {};
        if (::fstat(handle_->fd, &st) != 0) return -1;
        base = int64_t(st.st_size);
    }
    // As the system's seek: a position before the start is refused and leaves the position.
    if (offset < 0 && base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
}

// The position is left alone, unlike in MemoryStream, so it may end up past the new end.
void FileStream::SetSize(int64_t size) {
    if (::ftruncate(handle_->fd, off_t(size)) != 0) throw EWriteError();
}

}  // namespace Platform
