// The platform's open and save dialogs through the event API: a folder's files by the chosen
// filter, typing into the path box, folders opened, a missing file refused, and the question
// before a save replaces a file.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "ControlsFixtures.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FileDialogs : public testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: each case runs in a process of its own, side by side with others.
        dir = folder.Dir();
        fs::create_directories(dir / "sub");
        for (const fs::path& f : {dir / "a.bmp", dir / "B.BMP", dir / "notes.txt", dir / "sub" / "c.bmp"}) std::ofstream(f) << "x";
        old = Forms::SetModalDriver([this](Forms::TCustomForm& form) { Drive(form); });
    }
    void TearDown() override { Forms::SetModalDriver(old); }

    // Steps for the file dialog: text is typed into the focused control, "\r" is Enter, "esc"
    // Esc, "down" the down arrow, "filter" focuses the filter list; when none are left, Esc.
    // A message box is answered with Enter (OK, Yes) when `answerYes`, else Esc.
    void Drive(Forms::TCustomForm& form) {
        if (&form == Dialogs::ShownMessageBox()) {
            boxes.push_back(System::As<Stdctrls::TLabel>(form.Controls(0))->Caption());
            form.HandleKeyDown(answerYes ? Windows::VK_RETURN : Windows::VK_ESCAPE, {});
            return;
        }
        EXPECT_EQ(&form, Dialogs::ShownFileDialog());
        shown.push_back(Listed(form));
        if (steps.empty()) {
            form.HandleKeyDown(Windows::VK_ESCAPE, {});
            return;
        }
        const std::string step = steps.front();
        steps.pop_front();
        if (step == "\r") form.HandleKeyDown(Windows::VK_RETURN, {});
        else if (step == "esc") form.HandleKeyDown(Windows::VK_ESCAPE, {});
        else if (step == "down") form.HandleKeyDown(Windows::VK_DOWN, {});
        else if (step == "filter") System::As<Stdctrls::TComboBox>(form.FindComponent("FilterCombo"))->SetFocus();
        else if (step.rfind("select ", 0) == 0) {
            auto* list = System::As<Comctrls::TListView>(form.FindComponent("FileList"));
            for (int i = 0; i < list->Items()->Count(); ++i)
                if (list->Items()->Item(i)->Caption() == step.substr(7)) list->SetSelection(list->Items()->Item(i));
        } else
            for (char c : step) form.HandleKeyPress(c);
    }
    static std::vector<std::string> Listed(Forms::TCustomForm& form) {
        auto* list = System::As<Comctrls::TListView>(form.FindComponent("FileList"));
        std::vector<std::string> names;
        for (int i = 0; i < list->Items()->Count(); ++i) names.push_back(list->Items()->Item(i)->Caption());
        return names;
    }

    Ctltest::ScreenGuard guard;
    testrun::TTempFolder folder{"vostel-filedlg"};
    fs::path dir;
    Forms::TModalDriver old;
    std::deque<std::string> steps;
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> boxes;
    bool answerYes = false;
};

TEST_F(FileDialogs, TheFolderIsListedByTheChosenFilter) {
    Dialogs::TFileDialogOptions o;
    o.FileName = (dir / "").string();
    o.Filter = "Bitmaps (*.bmp)|*.bmp|Text files (*.txt)|*.txt|All files (*.*)|*.*";
    steps = {"filter", "down", "esc"};
    EXPECT_FALSE(Dialogs::OpenFileDialog(o));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"../", "sub/", "B.BMP", "a.bmp"})) << "an extension in any case";
    EXPECT_EQ(shown.back(), (std::vector<std::string>{"../", "sub/", "notes.txt"}));
    EXPECT_EQ(o.FilterIndex, 2);
}

// Each row: open or save, what the person does, the message boxes' answer, and the outcome.
TEST_F(FileDialogs, OpenTakesExistingFilesAndSaveAsksBeforeReplacing) {
    struct Case {
        bool save;
        std::vector<std::string> steps;
        bool answerYes;
        bool chosen;
        std::string file;  // relative to the folder
        std::size_t boxes;
    };
    const Case cases[] = {
        {false, {"a.bmp", "\r"}, false, true, "a.bmp", 0},
        {false, {"missing.bmp", "\r"}, false, false, "", 1},
        {false, {"sub", "\r", "c.bmp", "\r"}, false, true, "sub/c.bmp", 0},
        {false, {"sub/../B.BMP", "\r"}, false, true, "B.BMP", 0},
        {false, {"select a.bmp", "\r"}, false, true, "a.bmp", 0},
        {false, {"select sub/", "\r", "select ../", "\r", "select notes.txt", "\r"}, false, false, "", 0},
        {true, {"new.bmp", "\r"}, false, true, "new.bmp", 0},
        {true, {"a.bmp", "\r"}, false, false, "", 1},
        {true, {"a.bmp", "\r"}, true, true, "a.bmp", 1},
        {true, {"esc"}, true, false, "", 0},
    };
    for (const Case& c : cases) {
        Dialogs::TFileDialogOptions o;
        o.FileName = (dir / "").string();
        o.Filter = "Bitmaps (*.bmp)|*.bmp";
        steps.assign(c.steps.begin(), c.steps.end());
        answerYes = c.answerYes;
        boxes.clear();
        const bool chosen = c.save ? Dialogs::SaveFileDialog(o) : Dialogs::OpenFileDialog(o);
        const std::string what = (c.save ? "save " : "open ") + c.steps.front();
        EXPECT_EQ(chosen, c.chosen) << what;
        if (c.chosen) {
            EXPECT_EQ(fs::path(o.FileName), (dir / c.file).lexically_normal()) << what;
        }
        EXPECT_EQ(boxes.size(), c.boxes) << what;
        EXPECT_EQ(Dialogs::ShownFileDialog(), nullptr);
    }
}

}  // namespace
