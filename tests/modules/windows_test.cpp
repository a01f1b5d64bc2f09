// The message box: the host's handler, and the default that writes to standard error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SysUtils.h"
#include "Windows.h"

namespace {

// MessageBoxA hands back whatever the installed handler returns. IDCANCEL is used because the
// default handler in the next test answers IDOK, so the two cannot be confused.
TEST(MessageBoxA, GoesToTheInstalledHandler) {
    struct Call {
        Windows::HWND owner;
        AnsiString text, caption;
        Windows::UINT type;
    };
    std::vector<Call> calls;
    auto previous = Windows::SetMessageBoxHandler([&](Windows::HWND o, const AnsiString& t, const AnsiString& c, Windows::UINT ty) {
        calls.push_back({o, t, c, ty});
        return Windows::IDCANCEL;
    });
    // Installing a handler returns the one it replaces, and an empty one means none was set
    // before.
    EXPECT_FALSE(previous);
    EXPECT_EQ(Windows::MessageBoxA(5, "text", "caption", Windows::MB_ICONERROR | Windows::MB_OK), Windows::IDCANCEL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 5u);
    EXPECT_EQ(calls[0].text, "text");
    EXPECT_EQ(calls[0].caption, "caption");
    // MB_OK is zero, so OR-ing it in leaves just the icon flag.
    EXPECT_EQ(calls[0].type, Windows::MB_ICONERROR);
    // The lambda refers to this test's local vector, so it is taken out before the vector goes;
    // the result is the lambda itself, hence true.
    EXPECT_TRUE(Windows::SetMessageBoxHandler(nullptr));
}

TEST(MessageBoxA, DefaultWritesCaptionAndTextInUtf8AndAnswersOk) {
    AnsiString caption = Sysutils::Utf8ToAnsi("Ошибка");
    testing::internal::CaptureStderr();
    int answer = Windows::MessageBoxA(0, Sysutils::Utf8ToAnsi("Текст").c_str(), caption.c_str(), Windows::MB_OK);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, Windows::IDOK);
    // The literals are UTF-8, become ANSI for the call and must come out as UTF-8 again.
    EXPECT_EQ(out, "Ошибка: Текст\n");
}

}  // namespace
