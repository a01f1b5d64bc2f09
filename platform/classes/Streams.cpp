// TStream and the memory and file streams.
#include "Classes.h"
#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace Classes {

using Sysutils::Format;

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A zero count returns without calling Read. Otherwise a short read is an error, though the
    // bytes Read did deliver are already in the buffer and the position has moved past them.
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    // A count of 0 asks for the whole source: it is rewound and its size taken, whatever its
    // position was. With any other count, copying starts where the source stands.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::int64_t result = count;
    // The buffer never exceeds 0xF000 (61440) bytes, so a count of 100000 goes over as 61440 and
    // then 38560.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    while (count > 0) {
        std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
        // ReadBuffer and WriteBuffer throw on a short transfer, so the count returned at the end
        // was copied in full.
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

// Measures by seeking to the end and back. The position is restored, but the stream must be
// seekable and the call is not free of side effects while it runs.
std::int64_t TStream::Size() {
    std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream does not support SetSize"); }

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    // Seek may have left the position beyond the end, so this is tested before size_ - pos_ is
    // used as a length.
    if (count <= 0 || pos_ >= size_) return 0;
    std::int64_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    std::int64_t p = base + offset;
    // Only the lower bound is clamped. A position past the end is kept: Read gives 0 there, and
    // TMemoryStream::Write fills the gap.
    if (p < 0) p = 0;
    pos_ = p;
    return pos_;
}

// Writes the whole content from its first byte and neither uses nor moves pos_.
void TCustomMemoryStream::SaveToStream(TStream* dest) { dest->WriteBuffer(data_, size_); }

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) {
    Filewrite::WriteFile(fileName, std::string_view(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(size_)));
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    std::int64_t end = pos_ + count;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (pos_ == static_cast<std::int64_t>(buf_.size())) {
        // Appending, the common case: copied in once, without zeroing the new bytes first.
        buf_.insert(buf_.end(), bytes, bytes + count);
    } else {
        // Overwrites in place and grows only as needed. With 4 bytes held, position 6 and count 2,
        // end is 8, and bytes 4 and 5 become zeros.
        if (end > static_cast<std::int64_t>(buf_.size())) buf_.resize(static_cast<std::size_t>(end));
        std::memcpy(buf_.data() + pos_, buffer, static_cast<std::size_t>(count));
    }
    pos_ = end;
    // Growing the vector may move its storage, so the base class must be given the new address and
    // size before the next Read.
    SetPointer(buf_.data(), static_cast<std::int64_t>(buf_.size()));
    return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) size = 0;
    buf_.resize(static_cast<std::size_t>(size));
    SetPointer(buf_.data(), size);
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    if (pos_ > size) pos_ = size;
}

void TMemoryStream::Clear() {
    buf_.clear();
    SetPointer(nullptr, 0);
    pos_ = 0;
}

// Replaces the content with all of the source, read from its start. Afterwards this stream stands
// at 0.
void TMemoryStream::LoadFromStream(TStream* source) {
    source->SetPosition(0);
    std::int64_t n = source->Size();
    SetSize(n);
    if (n) source->ReadBuffer(buf_.data(), n);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead);
    LoadFromStream(&f);
}

// Accepting no bytes makes WriteBuffer throw EWriteError for any count but zero.
std::int64_t TReadOnlyMemoryStream::Write(const void*, std::int64_t) { return 0; }

TFileStream::TFileStream(const AnsiString& fileName, std::uint16_t mode) : fileName_(fileName) {
    // fmCreate is compared as a whole value, before the low bits are looked at. An existing file
    // is emptied.
    if (mode == fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw EFCreateError(Format("Cannot create file %s. %s", {fileName, AnsiString(std::strerror(errno))}));
        return;
    }
    // The two lowest bits choose the access; a value other than write or read-write opens for
    // reading.
    int flags = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (fd_ < 0) throw EFOpenError(Format("Cannot open file %s. %s", {fileName, AnsiString(std::strerror(errno))}));
    struct stat st {};
    // POSIX lets a directory be opened for reading, so it is turned away here. The descriptor is
    // closed by hand because a constructor that throws gets no destructor call.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError(Format("Cannot open file %s. %s", {fileName, AnsiString(std::strerror(EISDIR))}));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    // One read may return less than asked, so it repeats until count is reached. Interrupted calls
    // are retried; end of file and errors both end the loop with the bytes read so far.
    while (done < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    // Failure is reported as -1, not thrown.
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

void TFileStream::SetSize(std::int64_t size) {
    // ftruncate does not move the file offset, so after shrinking it may lie past the end.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EStreamError("Stream write error");
}

std::string ReadFileBytes(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead);
    std::int64_t n = f.Size();
    std::string s(static_cast<std::size_t>(n), '\0');
    // The string already has its full length and is filled in place; a file that became shorter
    // meanwhile makes ReadBuffer throw.
    if (n) f.ReadBuffer(s.data(), n);
    return s;
}

}  // namespace Classes
