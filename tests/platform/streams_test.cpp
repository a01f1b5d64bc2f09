// Memory and file streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Classes.h"
#include "support/temp_folder.h"

using namespace Classes;

// Moves bytes through memory and file streams and checks size, position and contents as it goes.
// Reads and writes share one position, so written data is read back only after a seek to the
// start. Read may return a short count, while ReadBuffer and WriteBuffer raise when they cannot
// move the full count.
TEST(Streams, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    m.WriteValue<std::uint32_t>(0x30465054);  // "TPF0"
    m.WriteBuffer("abc", 3);
    EXPECT_EQ(m.Size(), 7);
    m.SetPosition(0);
    EXPECT_EQ(m.ReadValue<std::uint32_t>(), 0x30465054u);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(m.Read(buf, 1), 0);
    // From 5 only two of the 7 bytes remain, one fewer than ReadBuffer asks for.
    m.SetPosition(5);
    try {
        m.ReadBuffer(buf, 3);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Cutting the stream below its position pulls the position back to the new end.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    TReadOnlyMemoryStream ro("xyz", 3);
    EXPECT_THROW(ro.WriteBuffer("a", 1), EWriteError);
}

// Appending, overwriting inside, overwriting across the end and writing after a seek past the
// end (the gap reads as zeros); Memory() follows the stream as it grows.
TEST(Streams, MemoryStreamWritesAtAnyPosition) {
    TMemoryStream m;
    std::string big(100000, 'x');
    m.WriteBuffer(big.data(), static_cast<std::int64_t>(big.size()));
    m.WriteBuffer("END", 3);
    ASSERT_EQ(m.Size(), 100003);
    m.SetPosition(1);
    m.WriteBuffer("ab", 2);
    // This is the last byte, so Y replaces the D and Z grows the stream to 100004; the seek then
    // lands on 100006.
    m.SetPosition(100002);
    m.WriteBuffer("YZ", 2);
    m.Seek(2, TSeekOrigin::soEnd);
    m.WriteBuffer("!", 1);
    EXPECT_EQ(m.Size(), 100007);
    EXPECT_EQ(m.Position(), 100007);
    std::string expected = big + "END";
    expected.replace(1, 2, "ab");
    expected.replace(100002, 1, "YZ");
    expected += std::string("\0\0!", 3);
    EXPECT_EQ(m.ToString(), expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()), 3), "xab");
}

TEST(Streams, FileStreamCreateOpenAndErrors) {
    const testrun::TTempFolder folder("streams");
    const std::string path = folder.Path("stream.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("hello", 5);
    }
    EXPECT_EQ(ReadFileBytes(path), "hello");
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.ToString(), "hello");
    std::remove(path.c_str());
    EXPECT_THROW(TFileStream(path, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream("/nonexistent-dir/x", fmCreate), EFCreateError);
}
