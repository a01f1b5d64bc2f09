// FileWrite: files that are written whole or not at all. Every program and library routine of
// the project that makes a file writes it through TFileWriter (or WriteFile over it).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"

namespace Filewrite {

// A file that could not be written, or that was refused. The message is "<what> <name>. <reason>":
// "Cannot create file out.png. No such file or directory", "Cannot write file out.dfm. No space
// left on device", "Cannot write file out.dfm. It is the input file form.dfm", "Cannot write
// standard output. Broken pipe". The name is kept as the caller gave it.
class EFileWriteError : public Classes::EFCreateError {
    CCL_PLATFORM_CLASS(EFileWriteError, Classes::EFCreateError)
public:
    EFileWriteError(std::string_view what, std::string fileName, std::string reason, int errorCode);

    [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
    [[nodiscard]] const std::string& Reason() const noexcept { return FReason; }
    // The errno value behind the failure; 0 for a refusal.
    [[nodiscard]] int ErrorCode() const noexcept { return FErrorCode; }
    // The message for a terminal: the names as given (the bytes of a command line), unconverted.
    [[nodiscard]] std::string Utf8Message() const;

private:
    std::string FWhat, FFileName, FReason;
    int FErrorCode = 0;
};

// A stream that makes one file. The bytes go to a new file beside the target, which takes the
// target's name (one rename) only when Commit has written, synced and closed it; a writer that
// is destroyed uncommitted, or fails, removes its file, and whatever the name held before is
// left as it was. So a full disk, a killed process or a failed writer never leaves a fragment
// in place of a good file.
//
// The name is followed through symbolic links: the link stays and the file it names is
// replaced. A file that is replaced keeps its permission bits (and its owner, where the writer
// may give it); a new one gets 0666 less the umask. The folder must be writable, as the new
// file is made there. Other hard links to a replaced file keep the old contents. A device or pipe (/dev/null,
// a FIFO) cannot be renamed over, so it is written in place. Standard output is written in
// place too (after what stdio holds for it).
//
// Failures raise EFileWriteError: "Cannot create file" when the file cannot be made, "Cannot
// write file" when writing, syncing, closing or the rename fails.
class TFileWriter : public Classes::TStream {
    CCL_PLATFORM_CLASS(TFileWriter, Classes::TStream)
public:
    enum class TTarget { File, StandardOutput };

    // TTarget::StandardOutput ignores the name (messages say "standard output").
    explicit TFileWriter(std::string fileName, TTarget target = TTarget::File);
    ~TFileWriter() override;
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Raises EFileWriteError on the first failure; the writer stays failed.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    // A writer cannot be read: 0 bytes.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // A file can be sought (the form writer goes back to fill in sizes); standard output and
    // devices only tell their position (-1 for any other seek).
    std::int64_t Seek(std::int64_t offset, Classes::TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    // Finishes the file under its name. Raises EFileWriteError (the file is then removed).
    void Commit();

    [[nodiscard]] const std::string& FileName() const noexcept { return FName; }

private:
    enum class TMode { Replace, InPlace, StandardOutput };
    void Flush();
    void WriteOut(const char* data, std::size_t size);
    [[noreturn]] void Fail(int errorCode);
    void Discard() noexcept;

    std::string FName;       // as given
    std::string FTarget;     // the name after following links
    std::string FTemp;       // the new file beside the target (Replace)
    TMode FMode = TMode::Replace;
    int FFd = -1;
    int FError = 0;          // the first failure
    bool FCommitted = false;
    std::int64_t FWritten = 0;  // bytes handed to the writer (the position, for unseekable targets)
    std::vector<char> FBuffer;
};

// Writes `bytes` as the whole file, through TFileWriter.
void WriteFile(const std::string& fileName, std::string_view bytes);

// Raises EFileWriteError "Cannot write file OUT. It is the input file IN" when writing `output`
// would replace `input`: both name the same regular file (device and inode), also through a
// symbolic link or a hard link. A name that does not exist is no input. With
// dashIsStandardStream, "-" stands for standard output (as output) and standard input (as input).
// Call it before reading the input: a refused run reads and writes nothing.
void RefuseSameFile(const std::string& output, const std::string& input, bool dashIsStandardStream = false);

// Flushes standard output; raises EFileWriteError "Cannot write standard output. <reason>" when
// that, or anything written to it before, failed. A program calls it before it exits 0.
void FlushStandardOutput();

}  // namespace Filewrite
