/*
 * Collects a series of writes into one output. The constructor chooses where the bytes go: a
 * temporary file beside the target, a device or pipe opened directly, or standard output. Write
 * gathers bytes in FBuffer, Flush and WriteOut pass them to the descriptor, and Commit finishes
 * the job, for a regular file by renaming it into place. Without Commit the destructor throws the
 * temporary file away. Write errors go through Fail, which remembers the first one, cleans up and
 * raises.
 */
#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Filewrite {

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
constexpr int MaxLinks = 40;  // as the kernel allows in one path

std::string ErrorText(int errorCode) { return std::strerror(errorCode); }

// The name with its symbolic links followed to the file they name (which need not exist yet:
// a dangling link names the file to create). Fails with ELOOP for a cycle.
bool FollowLinks(const std::string& name, std::string& out, int& error) {
    // Each round either returns or follows one link: a chain of 40 links reaches its end in round
    // 41, while a chain of 41 links uses up the rounds and gives ELOOP.
    std::string path = name;
    for (int hops = 0; hops <= MaxLinks; ++hops) {
        struct stat st {};
        // A failing lstat also ends the walk as a success: the name may not exist yet, and the
        // constructor's own stat reports other errors.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        const std::filesystem::path target(std::string(buf.data(), static_cast<std::size_t>(n)));
        path = target.is_absolute() ? target.string() : (std::filesystem::path(path).parent_path() / target).string();
    }
    error = ELOOP;
    return false;
}

// A name for the new file beside `target`: hidden, and unlikely to be in use.
std::string TempName(const std::string& target, unsigned attempt) {
    // The process id separates processes, the counter separates calls and threads within one. For
    // dir/out.png, process 123, counter 0, attempt 0 and ticks 0xabc the name is
    // dir/.out.png.123.00abc.tmp. It stays in the target's folder because rename cannot cross file
    // systems.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path t(target);
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%x%x%llx.tmp", static_cast<int>(::getpid()), counter++, attempt,
                  ticks & 0xFFFFFF);
    const std::string file = "." + t.filename().string() + suffix;
    return t.has_parent_path() ? (t.parent_path() / file).string() : file;
}

struct TIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
};

// The device and inode of a regular file (through links); false for anything else.
bool RegularFile(const std::string& name, bool dashIsStandardStream, int standardFd, TIdentity& id) {
    struct stat st {};
    // For "-" the open descriptor itself is examined, so output that the shell redirected to a
    // file is recognised by that file's identity.
    const bool ok = dashIsStandardStream && name == "-" ? ::fstat(standardFd, &st) == 0 : ::stat(name.c_str(), &st) == 0;
    if (!ok || !S_ISREG(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// EFileWriteError
// ---------------------------------------------------------------------------

EFileWriteError::EFileWriteError(std::string_view what, std::string fileName, std::string reason, int errorCode)
    : Classes::EFCreateError(AnsiString(what) + " " + fileName + ". " + reason),
      FWhat(what),
      FFileName(std::move(fileName)),
      FReason(std::move(reason)),
      FErrorCode(errorCode) {}

// The words are ASCII (the C locale's strerror); the names are bytes as the caller gave them.
std::string EFileWriteError::Utf8Message() const { return FWhat + " " + FFileName + ". " + FReason; }

// ---------------------------------------------------------------------------
// TFileWriter
// ---------------------------------------------------------------------------

TFileWriter::TFileWriter(std::string fileName, TTarget target) : FName(std::move(fileName)) {
    FBuffer.reserve(BufferSize);
    if (target == TTarget::StandardOutput) {
        FMode = TMode::StandardOutput;
        FName = "standard output";
        FFd = STDOUT_FILENO;
        // What the program printed before goes first.
        if (std::fflush(stdout) != 0) Fail(errno);
        return;
    }
    int error = 0;
    if (!FollowLinks(FName, FTarget, error))
        throw EFileWriteError("Cannot create file", FName, ErrorText(error), error);
    if (std::filesystem::path(FTarget).filename().empty())
        throw EFileWriteError("Cannot create file", FName, ErrorText(EISDIR), EISDIR);

    struct stat st {};
    const bool exists = ::stat(FTarget.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) throw EFileWriteError("Cannot create file", FName, ErrorText(errno), errno);
    if (exists && S_ISDIR(st.st_mode)) throw EFileWriteError("Cannot create file", FName, ErrorText(EISDIR), EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        FMode = TMode::InPlace;
        FFd = ::open(FTarget.c_str(), O_WRONLY | O_CLOEXEC);
        if (FFd < 0) throw EFileWriteError("Cannot create file", FName, ErrorText(errno), errno);
        return;
    }

    // The new file is made with O_EXCL under a fresh name, so that nothing else's file is
    // written; 0666 lets the umask decide for a new file, a replaced one keeps its bits.
    for (unsigned attempt = 0; FFd < 0; ++attempt) {
        FTemp = TempName(FTarget, attempt);
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already in use is worth another try; attempts 0 to 100 give 101 names before
        // giving up.
        if (FFd < 0 && (errno != EEXIST || attempt >= 100)) {
            const int e = errno;
            FTemp.clear();
            throw EFileWriteError("Cannot create file", FName, ErrorText(e), e);
        }
    }
    if (exists) {
        // The owner too, where the writer may give it (root editing someone's file); the bits
        // after it, as a change of owner clears set-id bits.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)!::fchown(FFd, st.st_uid, st.st_gid);
        // fchmod is not subject to the umask, so the old bits arrive whole; the mask drops the
        // file type bits of st_mode. Fail is needed here because a constructor that throws gets no
        // destructor call, and the temporary file would stay behind.
        if (::fchmod(FFd, st.st_mode & 07777) != 0) Fail(errno);
    }
}

TFileWriter::~TFileWriter() {
    if (!FCommitted) Discard();
}

// May run twice, from Fail and again from the destructor: descriptor and name are reset, so the
// second run does nothing. Standard output stays open for the process.
void TFileWriter::Discard() noexcept {
    if (FFd >= 0 && FMode != TMode::StandardOutput) ::close(FFd);
    FFd = -1;
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    FTemp.clear();
}

// The first error is kept, so a later Write or Commit reports the original cause. After a
// successful Commit FTemp is empty, so a late call raises EBADF but leaves the finished file
// alone.
void TFileWriter::Fail(int errorCode) {
    if (!FError) FError = errorCode ? errorCode : EIO;
    Discard();
    throw EFileWriteError(FMode == TMode::StandardOutput ? "Cannot write" : "Cannot write file", FName,
                          ErrorText(FError), FError);
}

void TFileWriter::WriteOut(const char* data, std::size_t size) {
    // write may take fewer bytes than asked, so the loop goes on with the rest; a result of 0
    // counts as EIO, which keeps it from spinning.
    while (size > 0) {
        const ssize_t n = ::write(FFd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TFileWriter::Flush() {
    if (FBuffer.empty()) return;
    WriteOut(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
}

std::int64_t TFileWriter::Write(const void* buffer, std::int64_t count) {
    if (FError || FCommitted) Fail(FError ? FError : EBADF);
    if (count <= 0) return 0;
    const auto size = static_cast<std::size_t>(count);
    const char* data = static_cast<const char*>(buffer);
    // With 60 KiB held, a piece of 10 KiB first flushes the 60 and is then buffered alone; a piece
    // of 64 KiB or more is written directly after the flush, which keeps the bytes in order.
    if (FBuffer.size() + size > BufferSize) {
        Flush();
        if (size >= BufferSize) {
            WriteOut(data, size);
            FWritten += count;
            return count;
        }
    }
    FBuffer.insert(FBuffer.end(), data, data + size);
    FWritten += count;
    return count;
}

std::int64_t TFileWriter::Read(void*, std::int64_t) { return 0; }

std::int64_t TFileWriter::Seek(std::int64_t offset, Classes::TSeekOrigin origin) {
    // Where the descriptor cannot be sought, or is closed, only requests that would not move are
    // answered: offset 0 from the current position or the end, or exactly FWritten from the
    // beginning.
    if (FMode != TMode::Replace || FFd < 0) {
        const bool here = offset == 0 && origin != Classes::TSeekOrigin::soBeginning;
        return here || (origin == Classes::TSeekOrigin::soBeginning && offset == FWritten) ? FWritten : -1;
    }
    if (offset == 0 && origin == Classes::TSeekOrigin::soCurrent) return FWritten;
    // Held bytes belong at the old position and must go out before the move. The descriptor then
    // stands at FWritten, which makes soCurrent offsets right.
    Flush();
    const int whence = origin == Classes::TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == Classes::TSeekOrigin::soCurrent ? SEEK_CUR
                                                                   : SEEK_END;
    const off_t at = ::lseek(FFd, static_cast<off_t>(offset), whence);
    if (at < 0) return -1;
    FWritten = static_cast<std::int64_t>(at);
    return FWritten;
}

void TFileWriter::SetSize(std::int64_t size) {
    if (FMode != TMode::Replace || FFd < 0) throw Classes::EStreamError("Stream write error");
    Flush();
    if (::ftruncate(FFd, static_cast<off_t>(size)) != 0) Fail(errno);
    // ftruncate does not move the file position. From position 100, a cut to 40 moves it to 40, as
    // the next write would otherwise leave a gap of zeros; from position 10 it stays at 10.
    if (FWritten > size) {
        if (::lseek(FFd, static_cast<off_t>(size), SEEK_SET) < 0) Fail(errno);
        FWritten = size;
    }
}

void TFileWriter::Commit() {
    if (FError || FCommitted) Fail(FError ? FError : EBADF);
    Flush();
    if (FMode == TMode::StandardOutput) {
        FCommitted = true;
        return;
    }
    // Synced before the rename: after a crash the name holds the old file or the whole new one.
    if (FMode == TMode::Replace && ::fsync(FFd) != 0) Fail(errno);
    // Forgotten before the close, so that Discard does not close it again when close reports an
    // error: the number may by then belong to another file.
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail(errno);
    if (FMode == TMode::Replace && ::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(errno);
    FTemp.clear();
    FCommitted = true;
}

// ---------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------

void WriteFile(const std::string& fileName, std::string_view bytes) {
    TFileWriter file(fileName);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    file.Commit();
}

void RefuseSameFile(const std::string& output, const std::string& input, bool dashIsStandardStream) {
    TIdentity out, in;
    if (!RegularFile(output, dashIsStandardStream, STDOUT_FILENO, out)) return;
    if (!RegularFile(input, dashIsStandardStream, STDIN_FILENO, in)) return;
    if (out.Device != in.Device || out.Inode != in.Inode) return;
    const bool standardOutput = dashIsStandardStream && output == "-";
    const std::string inputName = dashIsStandardStream && input == "-" ? std::string("standard input") : input;
    throw EFileWriteError(standardOutput ? "Cannot write" : "Cannot write file",
                          standardOutput ? std::string("standard output") : output, "It is the input file " + inputName,
                          0);
}

void FlushStandardOutput() {
    // After an earlier failed write, stdio's error flag may be set although fflush now succeeds
    // and leaves errno alone. Clearing errno first keeps a stale value out of the message; EIO
    // then stands in.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int e = errno ? errno : EIO;
        throw EFileWriteError("Cannot write", "standard output", ErrorText(e), e);
    }
}

CCL_DEFINE_CLASS(EFileWriteError);
CCL_DEFINE_CLASS(TFileWriter);

}  // namespace Filewrite
