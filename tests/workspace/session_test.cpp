// The design session: steps of the form stream for undo and redo, the modified mark, files.
#include <functional>

#include "FileWrite.h"
#include "Session.h"
#include "StdCtrls.h"
#include "WorkspaceFixture.h"

namespace workspace_test {
namespace {

using Workspace::TDesignSession;
using Workspace::TFormFileFormat;

class SessionTest : public WorkspaceTest {
protected:
    // What the surface and the inspector do: change through the designer, then Modified.
    Classes::TComponent* Create(TDesignSession& s, TClass cls, int left, int top) {
        return s.Designer()->CreateComponent(cls, s.Root(), left, top, 75, 25);
    }
    static std::vector<std::string> SelectedNames(TDesignSession& s) {
        std::vector<std::string> names;
        for (Classes::TPersistent* p : s.FormDesigner()->Selection())
            names.push_back(std::string(System::As<Classes::TComponent>(p)->Name()));
        return names;
    }
};

// Each kind of change a person makes becomes one step; undo walks back through every state and
// redo forward again, the root's own properties included (a hint set goes back to the default,
// which the stream does not write).
TEST_F(SessionTest, UndoAndRedoWalkEveryStepOfEveryKindOfChange) {
    TDesignSession s;
    auto button = [&] { return System::As<Stdctrls::TButton>(s.Root()->FindComponent("Button1")); };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"create a button", [&] { Create(s, Stdctrls::TButton::StaticClass(), 16, 16); }},
        {"create a label", [&] { Create(s, Stdctrls::TLabel::StaticClass(), 16, 64); }},
        {"caption", [&] { button()->SetCaption("Go"); s.Designer()->Modified(); }},
        {"move and resize", [&] { button()->SetBounds(40, 48, 120, 30); s.Designer()->Modified(); }},
        {"root hint", [&] { s.Root()->SetHint("tip"); s.Root()->SetShowHint(true); s.Designer()->Modified(); }},
        {"delete the label", [&] { delete s.Root()->FindComponent("Label1"); s.Designer()->Modified(); }},
    };
    std::vector<std::string> states{s.FormText()};
    for (const auto& [what, change] : steps) {
        change();
        states.push_back(s.FormText());
        EXPECT_NE(states.back(), states[states.size() - 2]) << what;
    }
    ASSERT_EQ(s.UndoCount(), static_cast<int>(steps.size()));
    s.FormDesigner()->SelectComponent(button());
    for (std::size_t i = steps.size(); i > 0; --i) {
        s.Undo();
        EXPECT_EQ(s.FormText(), states[i - 1]) << "undo of " << steps[i - 1].first;
        if (i > 1) EXPECT_EQ(SelectedNames(s), std::vector<std::string>{"Button1"}) << steps[i - 1].first;
    }
    EXPECT_EQ(s.Root()->Hint(), "");
    EXPECT_FALSE(s.Root()->ShowHint());
    EXPECT_FALSE(s.CanUndo());
    s.Undo();  // nothing left: nothing happens
    EXPECT_EQ(s.FormText(), states[0]);
    for (std::size_t i = 1; i <= steps.size(); ++i) {
        s.Redo();
        EXPECT_EQ(s.FormText(), states[i]) << "redo of " << steps[i - 1].first;
    }
    EXPECT_FALSE(s.CanRedo());
    // A change after an undo ends the steps that were ahead.
    s.Undo();
    button()->SetCaption("Stop");
    s.Designer()->Modified();
    EXPECT_FALSE(s.CanRedo());
    s.Undo();
    EXPECT_EQ(s.FormText(), states[steps.size() - 1]);
}

// The mark follows what the form holds: a Modified that changed nothing is no step, and undoing
// back to the saved state takes the mark away.
TEST_F(SessionTest, TheModifiedMarkFollowsTheFormNotTheCalls) {
    TDesignSession s;
    std::vector<std::string> titles;
    s.OnChange = [&] { titles.push_back(s.Title()); };
    EXPECT_EQ(s.Title(), "Form1");
    s.Designer()->Modified();
    EXPECT_FALSE(s.Modified());
    EXPECT_FALSE(s.CanUndo());
    Create(s, Stdctrls::TEdit::StaticClass(), 8, 8);
    EXPECT_TRUE(s.Modified());
    s.Undo();
    EXPECT_FALSE(s.Modified());
    s.Redo();
    EXPECT_EQ(titles, (std::vector<std::string>{"Form1 *", "Form1", "Form1 *"}));
}

// Saved in each format and opened again, the form is the same; a binary file carries the
// resource header, a text file is the text form; the title shows the file's name.
TEST_F(SessionTest, SavedFormsOpenAgainTheSameInEachFormat) {
    TempDir dir;
    struct Case {
        const char* name;
        bool chooseBinary;
        TFormFileFormat written;
        std::string starts;
    };
    const Case cases[] = {
        {"text.dfm", false, TFormFileFormat::Text, "object Form1: TForm1"},
        {"stream.bin", false, TFormFileFormat::Binary, std::string("\xFF\x0A\x00TFORM1\x00", 10)},
        {"chosen.dfm", true, TFormFileFormat::Binary, std::string("\xFF\x0A\x00TFORM1\x00", 10)},
    };
    for (const Case& c : cases) {
        TDesignSession s;
        Create(s, Stdctrls::TButton::StaticClass(), 24, 24);
        System::As<Stdctrls::TButton>(s.Root()->FindComponent("Button1"))->SetCaption("Привет");
        s.Designer()->Modified();
        const std::string file = dir.File(c.name);
        const TFormFileFormat format = c.chooseBinary ? TFormFileFormat::Binary : Workspace::FormatForFileName(file);
        EXPECT_EQ(format, c.written) << c.name;
        s.SaveAs(file, format);
        EXPECT_FALSE(s.Modified()) << c.name;
        EXPECT_EQ(s.Title(), c.name);
        const std::string bytes = ReadAll(file);
        EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts) << c.name;
        EXPECT_EQ(bytes, s.FileBytes(format)) << c.name;
        const std::string text = s.FormText();
        TDesignSession again(file);
        EXPECT_EQ(again.FormText(), text) << c.name;
        EXPECT_EQ(again.Format(), c.written) << c.name;
        EXPECT_FALSE(again.Modified()) << c.name;
        EXPECT_EQ(again.FileName(), file);
    }
}

// A save that fails says which file and why, leaves what the name held and keeps the mark.
TEST_F(SessionTest, AFailedSaveLeavesTheFileAndKeepsTheMark) {
    TempDir dir;
    TDesignSession s;
    s.SaveAs(dir.File("kept.dfm"), TFormFileFormat::Text);
    const std::string before = ReadAll(dir.File("kept.dfm"));
    Create(s, Stdctrls::TButton::StaticClass(), 24, 24);
    const std::string missing = dir.File("no-such-folder/form.dfm");
    try {
        s.SaveAs(missing, TFormFileFormat::Text);
        FAIL() << "the save went through";
    } catch (const Filewrite::EFileWriteError& e) {
        EXPECT_EQ(e.Utf8Message(), "Cannot create file " + missing + ". No such file or directory");
    }
    EXPECT_TRUE(s.Modified());
    EXPECT_EQ(s.FileName(), dir.File("kept.dfm"));
    EXPECT_EQ(ReadAll(dir.File("kept.dfm")), before);
    EXPECT_EQ(access(missing.c_str(), F_OK), -1);
}

// A file that does not read raises the reader's error and leaves no designer behind.
TEST_F(SessionTest, AFormThatDoesNotReadLeavesNothingBehind) {
    TempDir dir;
    const int clients = Dsnctrl::DsnManager->ClientCount();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"broken.dfm", "object Form1: TForm1\n  Left = \nend\n"},
        {"unknown.dfm", "object Form1: TForm1\n  object X: TNoSuchClass\n  end\nend\n"},
        {"cut.dfm", std::string("\xFF\x0A\x00TFORM1\x00\x30\x10\x40\x00\x00\x00TPF0\x06TForm1", 24)},
    };
    for (const Case& c : cases) {
        Filewrite::WriteFile(dir.File(c.name), c.bytes);
        EXPECT_THROW(TDesignSession s(dir.File(c.name)), Sysutils::Exception) << c.name;
        EXPECT_EQ(Dsnctrl::DsnManager->ClientCount(), clients) << c.name;
    }
    EXPECT_THROW(TDesignSession s(dir.File("none.dfm")), Classes::EFOpenError);
}

}  // namespace
}  // namespace workspace_test
