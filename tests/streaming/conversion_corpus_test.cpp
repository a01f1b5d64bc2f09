// Conversion of real form files: golden binaries, round trips, broken files. Each check runs
// on the shared corpus (when present) and on the files bundled in tests/data/forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "conversion_support.h"

namespace fs = std::filesystem;
using namespace formtest;

namespace {

struct Root {
    const char* label;
    fs::path dir;
};

class FormFiles : public ::testing::TestWithParam<Root> {
protected:
    void SetUp() override {
        if (!fs::is_directory(GetParam().dir))
            GTEST_SKIP() << "no form files at " << GetParam().dir << " (the shared corpus is not checked out)";
    }
    std::vector<fs::path> Files(const char* sub, const char* ext = nullptr) const {
        std::vector<fs::path> out;
        fs::path d = GetParam().dir / sub;
        if (!fs::is_directory(d)) return out;
        for (const auto& e : fs::directory_iterator(d))
            if (e.is_regular_file() && (!ext || e.path().extension() == ext)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The source texts compared with our output: line ends and a byte order mark aside, the
// layout must be the same. One source has lost its trailing blanks to an editor.
std::string NormalizedSource(const std::string& name, std::string text) {
    static const std::set<std::string> kTrailingBlanksStripped = {"dbxoodbc-odbcexplor-long-menu3"};
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    text = WithoutCarriageReturns(text);
    if (kTrailingBlanksStripped.count(name)) text = WithoutTrailingBlanks(text);
    return text;
}

TEST_P(FormFiles, GoldenBinariesAreReproducedAndReadBackToTheSourceLayout) {
    auto golden = Files("golden", ".bin");
    ASSERT_FALSE(golden.empty());
    for (const auto& g : golden) {
        std::string name = g.stem().string();
        SCOPED_TRACE(name);
        std::string source = ReadBytes(GetParam().dir / "text" / (name + ".dfm"));
        std::string expected = ReadBytes(g);
        std::string bin = TextToBinary(source);
        EXPECT_EQ(FirstDifference(bin, expected), "") << "text to binary differs from the golden stream";

        std::string text = BinaryToText(expected);
        std::string wanted = NormalizedSource(name, source);
        std::string got = WithoutCarriageReturns(text);
        if (name == "dbxoodbc-odbcexplor-long-menu3") got = WithoutTrailingBlanks(got);
        EXPECT_EQ(FirstDifference(got, wanted), "") << "binary to text differs from the source layout";
        EXPECT_TRUE(AllLinesEndWithCrLf(text));
    }
}

TEST_P(FormFiles, EveryTextFormSurvivesTheRoundTrip) {
    auto texts = Files("text", ".dfm");
    ASSERT_FALSE(texts.empty());
    std::vector<std::string> failures;
    for (const auto& f : texts) {
        try {
            std::string b1 = TextToBinary(ReadBytes(f));
            std::string t1 = BinaryToText(b1);
            std::string b2 = TextToBinary(t1);
            if (b1 != b2) failures.push_back(f.filename().string() + ": second binary differs " + FirstDifference(b2, b1));
            else if (BinaryToText(b2) != t1) failures.push_back(f.filename().string() + ": second text differs");
        } catch (const Sysutils::Exception& e) {
            failures.push_back(f.filename().string() + ": " + e.Message());
        }
    }
    for (const auto& s : failures) ADD_FAILURE() << s;
}

// Writers of real files did not always pick the type we pick for a string; the value is the
// same, so those streams are compared with every string type read as its characters.
const std::set<std::string> kStringTypesDiffer = {
    "abbrevia-clx-qzipview1.xfm",       // long-string type for short strings
    "abbrevia-umain-lstring-menu.dfm",  // the same
    "dff-combotest-widestring.dfm",     // empty wide strings, UTF-8 strings
    "dff-logic-depth5-menu.dfm",        // UTF-8 strings
    "dff-scrollingleds-extended.dfm",   // UTF-8 strings
    "orpheus-filview2-utf8string.dfm",  // UTF-8 strings
};

TEST_P(FormFiles, EveryBinaryFormSurvivesTheRoundTrip) {
    auto files = Files("binary");
    ASSERT_FALSE(files.empty());
    std::vector<std::string> failures;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        try {
            std::string file = ReadBytes(f);
            std::string stream = file.substr(StreamOffset(file));
            std::string text = ResourceToText(file);
            std::string back = TextToBinary(text);
            if (CanonicalStream(back) != CanonicalStream(stream)) {
                failures.push_back(name + ": values differ after the round trip");
            } else if (!kStringTypesDiffer.count(name)) {
                if (back != stream) failures.push_back(name + ": stream differs " + FirstDifference(back, stream));
                // A file with the header comes back with the same header.
                else if (StreamOffset(file) > 0 && TextToResource(text) != file)
                    failures.push_back(name + ": resource header differs " + FirstDifference(TextToResource(text), file));
            }
        } catch (const Sysutils::Exception& e) {
            failures.push_back(name + ": " + e.Message());
        }
    }
    for (const auto& s : failures) ADD_FAILURE() << s;
}

TEST_P(FormFiles, BrokenFilesAreRejectedWithThePosition) {
    struct Row {
        const char* file;
        const char* message;
    };
    static const Row kRows[] = {
        // Tab expansion shifted everything after the first 0x09: a name no longer is one.
        {"visualplanit-exff2simpleplanner-tab-mangled.dfm", "at offset 144 (invalid identifier value)"},
        // A 16-bit bitmap resource, not a form.
        {"ics-wait-16bit.dcr", "at offset 1 (resource type 2 is not a form)"},
        // A 32-bit resource file.
        {"autocorrect-demo-unpadded-tail.res", "Invalid stream format at offset 0 ('TPF0' expected)"},
        // A stream of our own, cut short inside its last component.
        {"made-here-truncated-stream.dfm", "Unexpected end of data at offset 95 (property name expected)"},
    };
    int seen = 0;
    for (const auto& row : kRows) {
        fs::path p = GetParam().dir / "odd" / row.file;
        if (!fs::exists(p)) continue;
        ++seen;
        SCOPED_TRACE(row.file);
        ExpectReadError([&] { ResourceToText(ReadBytes(p)); }, row.message);
    }
    EXPECT_GT(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(, FormFiles,
                         ::testing::Values(Root{"corpus", fs::path(VOSTEL_CORPUS_DIR)},
                                           Root{"bundled", fs::path(VOSTEL_SOURCE_DIR) / "tests/data/forms"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
