// Files written whole: the new file beside the target, links followed, permissions kept,
// failures that name the file and the reason, and outputs that are an input's own file.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Classes.h"
#include "FileWrite.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
using Filewrite::EFileWriteError;
using Filewrite::TFileWriter;

namespace {

class FileWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("vostel-filewrite-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().lexically_relative(dir).string());
        return names;
    }
    static mode_t Mode(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    fs::path dir;
};

mode_t Umask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

TEST_F(FileWrite, WritesTheFileANameLeadsTo) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string name;      // written
        std::string contents;  // the file that gets the bytes
        mode_t mode;
    };
    const Case cases[] = {
        {"a new file", [] {}, "new.bin", "new.bin", 0666 & ~Umask()},
        {"a file replaced, its bits kept",
         [&] {
             Put("old.bin", "old");
             ::chmod(Path("old.bin").c_str(), 0604);
         },
         "old.bin", "old.bin", 0604},
        {"through a link, which stays",
         [&] {
             Put("target.bin", "old");
             fs::create_symlink("target.bin", dir / "link.bin");
         },
         "link.bin", "target.bin", 0666 & ~Umask()},
        {"through a dangling link into another folder",
         [&] {
             fs::create_directories(dir / "sub");
             fs::create_symlink("sub/made.bin", dir / "dangling.bin");
         },
         "dangling.bin", "sub/made.bin", 0666 & ~Umask()},
        {"through a chain of links",
         [&] {
             fs::create_directories(dir / "a/b");
             Put("a/b/end.bin", "old");
             fs::create_symlink("b/end.bin", dir / "a/second.bin");
             fs::create_symlink(dir / "a/second.bin", dir / "first.bin");
         },
         "first.bin", "a/b/end.bin", 0666 & ~Umask()},
    };
    const std::string bytes(200 * 1024 + 7, 'x');  // more than the writer's buffer
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.setUp();
        const std::set<std::string> before = Names();
        Filewrite::WriteFile(Path(c.name), bytes);
        EXPECT_EQ(Classes::ReadFileBytes(Path(c.contents)), bytes);
        EXPECT_EQ(Mode(Path(c.contents)), c.mode);
        std::set<std::string> expected = before;
        expected.insert(c.contents);
        EXPECT_EQ(Names(), expected) << "nothing but the file";
    }
    // Root replacing another user's file gives the new file that owner.
    if (::geteuid() == 0) {
        Put("theirs.bin", "old");
        ASSERT_EQ(::chown(Path("theirs.bin").c_str(), 4321, 4322), 0);
        Filewrite::WriteFile(Path("theirs.bin"), "new");
        struct stat st {};
        ASSERT_EQ(::stat(Path("theirs.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }

    // A pipe (as a device) is written in place, and stays a pipe.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const int reader = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
        // Until the writer closes its end (or nothing comes for ten seconds).
        pollfd p{reader, POLLIN, 0};
        char buf[4096];
        while (::poll(&p, 1, 10000) > 0) {
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n > 0) received.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
        }
    });
    Filewrite::WriteFile(Path("pipe"), bytes);
    drain.join();
    ::close(reader);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// The name takes the new bytes only on Commit: a writer given up (destroyed uncommitted, as
// when the code making the bytes raises) leaves the old file and nothing else.
TEST_F(FileWrite, AnUncommittedWriterLeavesTheOldFile) {
    Put("kept.bin", "old");
    {
        TFileWriter w(Path("kept.bin"));
        const std::string bytes(100 * 1024, 'n');
        w.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(Classes::ReadFileBytes(Path("kept.bin")), "old");
        EXPECT_EQ(Names().size(), 2u) << "the new file is beside it";
    }
    EXPECT_EQ(Classes::ReadFileBytes(Path("kept.bin")), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"kept.bin"}));
}

// A file can be sought, as writers that go back to fill in a size do.
TEST_F(FileWrite, SeeksBackInTheFile) {
    TFileWriter w(Path("sized.bin"));
    w.WriteBuffer("....", 4);
    const std::string body(70 * 1024, 'b');
    w.WriteBuffer(body.data(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(w.Position(), 4 + static_cast<std::int64_t>(body.size()));
    w.SetPosition(0);
    w.WriteBuffer("SIZE", 4);
    EXPECT_EQ(w.Seek(0, Classes::TSeekOrigin::soEnd), 4 + static_cast<std::int64_t>(body.size()));
    w.WriteBuffer("!", 1);
    w.Commit();
    EXPECT_EQ(Classes::ReadFileBytes(Path("sized.bin")), "SIZE" + body + "!");

    // Cut back (as the text writer cuts a failed conversion back), the writer goes on at the cut.
    TFileWriter cut(Path("cut.bin"));
    cut.WriteBuffer(body.data(), static_cast<std::int64_t>(body.size()));
    cut.SetSize(3);
    EXPECT_EQ(cut.Position(), 3);
    cut.WriteBuffer("!", 1);
    cut.Commit();
    EXPECT_EQ(Classes::ReadFileBytes(Path("cut.bin")), "bbb!");
}

// Every failure is an EFCreateError (what SaveToFile callers catch) that names the file as given
// and the system's reason; nothing is left behind.
TEST_F(FileWrite, FailuresNameTheFileAndTheReason) {
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::set<std::string> before = Names();
    struct Case {
        std::string name;
        std::string message;
        int errorCode;
    };
    const Case cases[] = {
        {Path("missing/x.bin"), "Cannot create file " + Path("missing/x.bin") + ". No such file or directory", ENOENT},
        {Path("folder"), "Cannot create file " + Path("folder") + ". Is a directory", EISDIR},
        {Path("folder/"), "Cannot create file " + Path("folder/") + ". Is a directory", EISDIR},
        {Path("loop-a"), "Cannot create file " + Path("loop-a") + ". Too many levels of symbolic links", ELOOP},
        // Small enough to sit in the buffer: the failure comes with the flush at Commit.
        {"/dev/full", "Cannot write file /dev/full. No space left on device", ENOSPC},
    };
    ASSERT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Classes::TMemoryStream bytes;
            bytes.WriteBuffer("abc", 3);
            bytes.SaveToFile(c.name);
            ADD_FAILURE() << "no error";
        } catch (const Classes::EFCreateError& e) {
            EXPECT_EQ(e.Message(), c.message);
            const auto* w = dynamic_cast<const EFileWriteError*>(&e);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->FileName(), c.name);
            EXPECT_EQ(w->ErrorCode(), c.errorCode);
        }
    }
    EXPECT_EQ(Names(), before);

    // A failed writer stays failed.
    TFileWriter full("/dev/full");
    const std::string big(100 * 1024, 'f');
    EXPECT_THROW(full.WriteBuffer(big.data(), static_cast<std::int64_t>(big.size())), EFileWriteError);
    EXPECT_THROW(full.Commit(), EFileWriteError);
    EXPECT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
}

TEST_F(FileWrite, AnOutputThatIsTheInputsFileIsRefused) {
    Put("in.dfm", "form");
    Put("copy.dfm", "form");
    fs::create_symlink("in.dfm", dir / "link.dfm");
    fs::create_hard_link(dir / "in.dfm", dir / "hard.dfm");
    fs::create_directories(dir / "sub");
    struct Case {
        std::string output, input;
        bool refused;
    };
    const Case cases[] = {
        {Path("in.dfm"), Path("in.dfm"), true},
        {Path("link.dfm"), Path("in.dfm"), true},
        {Path("in.dfm"), Path("link.dfm"), true},
        {Path("hard.dfm"), Path("in.dfm"), true},
        {Path("sub/../in.dfm"), Path("in.dfm"), true},
        {Path("copy.dfm"), Path("in.dfm"), false},      // the same bytes, another file
        {Path("new.dfm"), Path("in.dfm"), false},       // nothing there yet
        {Path("in.dfm"), Path("missing.dfm"), false},   // no input to lose
        {"/dev/null", "/dev/null", false},              // not a file that holds anything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output + " <- " + c.input);
        try {
            Filewrite::RefuseSameFile(c.output, c.input);
            EXPECT_FALSE(c.refused);
        } catch (const EFileWriteError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.Message(), "Cannot write file " + c.output + ". It is the input file " + c.input);
            EXPECT_EQ(e.ErrorCode(), 0);
        }
    }
    EXPECT_EQ(Classes::ReadFileBytes(Path("in.dfm")), "form");
}

}  // namespace
