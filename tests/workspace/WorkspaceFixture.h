// The package started as host with the sample packages loaded, as vostel-host --design starts
// it, and helpers that drive the workspace's windows through the platform's event API.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "DsnCtrl.h"
#include "Exptintf.h"
#include "Forms.h"
#include "LibReg.h"
#include "Windows.h"
#include "host/HostFixture.h"
#include "support/temp_folder.h"

namespace workspace_test {

using Controls::TShiftState;
using Controls::TShiftStateFlag;

inline std::string SamplePath(const char* name) { return std::string(VOSTEL_BIN_DIR) + "/lib" + name + ".so"; }

inline std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the test's own, removed with what it holds.
struct TempDir : testrun::TTempFolder {
    TempDir() : testrun::TTempFolder("vostel-ws") {}
    std::string path = Dir().string();
    [[nodiscard]] std::string File(const std::string& name) const { return path + "/" + name; }
};

class WorkspaceTest : public host_test::HostTest {
protected:
    // The sample packages this test loads (all three unless a test says otherwise).
    virtual std::vector<std::string> Samples() const { return {"SampleControls", "SampleData", "SampleExtras"}; }

    void SetUp() override {
        HostTest::SetUp();
        if (HasFatalFailure()) return;
        for (const std::string& s : Samples()) Libreg::PackageMng->AddPackage(SamplePath(s.c_str()));
        // The workspace's own questions are answered by the test (Answer), and recorded.
        Windows::SetMessageBoxHandler([this](Windows::HWND, const AnsiString& text, const AnsiString&, Windows::UINT) {
            Asked.push_back(std::string(text));
            return Answer;
        });
    }

    void TearDown() override {
        Forms::Application->ProcessMessages();
        HostTest::TearDown();
        if (Exptintf::ToolServices) std::exchange(Exptintf::ToolServices, nullptr)->Release();
    }

    // A click of the left button at (x, y) of the form's client area, with the keys held; then
    // the idle turn, as the event loop gives it after input.
    static void Click(Forms::TCustomForm* form, int x, int y, TShiftState shift = {}) {
        form->HandleMouseDown(Controls::TMouseButton::mbLeft, shift, x, y);
        form->HandleMouseUp(Controls::TMouseButton::mbLeft, shift, x, y);
        Forms::Application->Idle();
    }
    // A click in the middle of a control, on its form.
    static void Click(Controls::TControl* control, TShiftState shift = {}) {
        const Windows::TPoint at = control->FormOrigin();
        Click(Controls::GetParentForm(control), at.X + control->Width() / 2, at.Y + control->Height() / 2, shift);
    }
    // A key pressed and released on a form, with the keys held.
    static void Key(Forms::TCustomForm* form, std::uint16_t key, TShiftState shift = {}) {
        form->HandleKeyDown(key, shift);
        form->HandleKeyUp(key, shift);
        Forms::Application->Idle();
    }

    int Answer = Windows::IDCANCEL;
    std::vector<std::string> Asked;
};

}  // namespace workspace_test
