// The workspace's windows driven through the event API: the palette, the menu bar, the file
// commands with their shortcuts, undo and redo, and the questions before unsaved work goes.
#include <algorithm>

#include "FileWrite.h"
#include "Frame.h"
#include "MenuDsn.h"
#include "PageCtrl.h"
#include "StdCtrls.h"
#include "WorkspaceFixture.h"

namespace workspace_test {
namespace {

using Workspace::TComponentPalette;
using Workspace::TDesignWorkspace;

const TShiftState Ctrl{TShiftStateFlag::ssCtrl};
const TShiftState CtrlShift{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssShift};
const TShiftState Shift{TShiftStateFlag::ssShift};

class FrameTest : public WorkspaceTest {
protected:
    static void AddButton(TDesignWorkspace& w) {
        Workspace::TDesignSession& s = w.Session();
        s.Designer()->CreateComponent(Stdctrls::TButton::StaticClass(), s.Root(), 8, 8, 75, 25);
    }
    // Opens the menu of the menu bar's button `index` and clicks its entry `entry`.
    static void MenuCommand(TDesignWorkspace& w, int index, int entry) {
        Click(w.MenuBar()->Buttons(index));
        Menus::TPopupMenu* menu = w.MainWindow()->ShownPopup();
        ASSERT_NE(menu, nullptr);
        const Windows::TPoint at = w.MainWindow()->PopupOrigin();
        Click(w.MainWindow(), at.X + 10, at.Y + Menus::PopupItemTop(*menu, entry) + 5);
        EXPECT_EQ(w.MainWindow()->ShownPopup(), nullptr);
    }
    // Shows the sheet of a palette page, as a click on its tab does.
    static void ClickTab(TComponentPalette* p, const Comctrls::TTabSheet* sheet) {
        for (int i = 0; i < p->PageCount(); ++i)
            if (p->Pages(i) == sheet) {
                const Windows::TRect r = p->TabRect(i);
                const Windows::TPoint at = p->FormOrigin();
                Click(Controls::GetParentForm(p), at.X + (r.Left + r.Right) / 2, at.Y + (r.Top + r.Bottom) / 2);
            }
        ASSERT_EQ(p->ActivePage(), sheet);
    }
    static Comctrls::TTabSheet* SheetOf(Toolwin::TToolButton* b) {
        return System::As<Comctrls::TTabSheet>(b->Parent()->Parent());
    }
    // The palette as "Page: TClass TClass ..." lines.
    static std::vector<std::string> Listing(TComponentPalette* p) {
        std::vector<std::string> lines;
        for (int i = 0; i < p->PageCount(); ++i) {
            std::string line = std::string(Sysutils::AnsiToUtf8(p->Pages(i)->Caption())) + ":";
            auto* bar = System::As<Toolwin::TToolBar>(p->Pages(i)->Controls(0));
            for (int b = 0; b < bar->ButtonCount(); ++b) line += " " + std::string(bar->Buttons(b)->Hint());
            lines.push_back(line);
        }
        return lines;
    }
};

// One tab per page, the arrow first, each class with its name as the hint; no-icon classes
// have no button; a class without a bitmap of its own shows its ancestor's.
TEST_F(FrameTest, ThePaletteShowsEveryPageAndItsClassesButNoIconClasses) {
    TDesignWorkspace w;
    TComponentPalette* p = w.Palette();
    EXPECT_EQ(Listing(p), (std::vector<std::string>{
                              "Standard: Arrow TLabel TEdit TMaskEdit TButton TCheckBox",
                              "System: Arrow TTimer",
                              "Data Access: Arrow TDataSource TMemTable",
                              "Data Controls: Arrow TDBText",
                              "Дополнительно: Arrow TGauge TPageControl",
                          }));
    for (const char* hidden : {"TMenuItem", "TTabSheet"})
        EXPECT_EQ(p->ButtonOf(Classes::GetClass(hidden)), nullptr) << hidden;
    const auto image = [&](const char* cls) {
        return p->Images()->GetBitmap(p->ButtonOf(Classes::GetClass(cls))->ImageIndex())->Pixels();
    };
    EXPECT_EQ(image("TMaskEdit"), image("TEdit"));
    EXPECT_NE(image("TLabel"), image("TEdit"));
}

// The platform's menu components join the Standard page once, with bitmaps of their own, and
// the palette shows them at once.
TEST_F(FrameTest, TheMenuComponentsJoinThePaletteOnce) {
    TDesignWorkspace w;
    TComponentPalette* p = w.Palette();
    Workspace::RegisterMenuComponents();
    Workspace::RegisterMenuComponents();
    EXPECT_EQ(Listing(p)[0], "Standard: Arrow TLabel TEdit TMaskEdit TButton TCheckBox TMainMenu TPopupMenu");
    const auto image = [&](TClass cls) { return p->Images()->GetBitmap(p->ButtonOf(cls)->ImageIndex())->Pixels(); };
    EXPECT_NE(image(Menus::TMainMenu::StaticClass()), image(Menus::TPopupMenu::StaticClass()));
    EXPECT_EQ(Libreg::PackageMng->FindClass(Menus::TMainMenu::StaticClass())->Bitmap->Width(), Workspace::PaletteImageSize);
}

// A click chooses the class for one creation, Shift+click for several, the arrow clears the
// choice; the buttons show the manager's choice whoever made it.
TEST_F(FrameTest, APaletteClickChoosesTheClassThroughTheManager) {
    TDesignWorkspace w;
    TComponentPalette* p = w.Palette();
    Dsnctrl::TDesignerManager* m = Dsnctrl::DsnManager;
    struct Case {
        const char* cls;  // nullptr: the arrow of the page shown
        TShiftState shift;
        const char* chosen;
        bool several;
    };
    const Case cases[] = {
        {"TButton", {}, "TButton", false},
        {"TEdit", Shift, "TEdit", true},
        {"TGauge", {}, "TGauge", false},
        {nullptr, {}, nullptr, false},
        {"TTimer", Shift, "TTimer", true},
        {nullptr, Shift, nullptr, false},
        // A press soon after a click elsewhere comes as the second of a double click.
        {"TCheckBox", {TShiftStateFlag::ssDouble}, "TCheckBox", false},
    };
    for (const Case& c : cases) {
        Toolwin::TToolButton* b = c.cls ? p->ButtonOf(Classes::GetClass(c.cls)) : p->ArrowOf(p->ActivePage());
        ASSERT_NE(b, nullptr);
        if (p->ActivePage() != SheetOf(b)) ClickTab(p, SheetOf(b));
        Click(b, c.shift);
        const std::string label = c.cls ? c.cls : "arrow";
        EXPECT_EQ(m->ComponentClass(), c.chosen ? Classes::GetClass(c.chosen) : nullptr) << label;
        EXPECT_EQ(m->MultiCreate(), c.several) << label;
        EXPECT_TRUE(b->Down()) << label;
        EXPECT_EQ(p->ArrowOf(p->ActivePage())->Down(), c.chosen == nullptr) << label;
    }
    // A designer that created the one component clears the choice: the arrow goes down.
    Click(p->ButtonOf(Stdctrls::TLabel::StaticClass()));
    m->ResetCmpClass();
    EXPECT_FALSE(p->ButtonOf(Stdctrls::TLabel::StaticClass())->Down());
    EXPECT_TRUE(p->ArrowOf(p->ActivePage())->Down());
}

// What one gesture on the surface changes is one step: a creation that also captions the new
// control goes at one undo; several creations in a row (Shift on the palette) are one step each.
TEST_F(FrameTest, EachGestureOnTheSurfaceIsOneUndoStep) {
    TDesignWorkspace w;
    w.Show();
    Workspace::TDesignSession& s = w.Session();
    const auto onSurface = [&](int x, int y) {
        const Windows::TPoint at = w.FormWindow()->Surface()->FormOrigin();
        Click(w.FormWindow(), at.X + x, at.Y + y);
    };
    Click(w.Palette()->ButtonOf(Stdctrls::TButton::StaticClass()), Shift);
    onSurface(20, 20);
    onSurface(20, 80);
    Click(w.Palette()->ArrowOf(w.Palette()->ActivePage()));
    ASSERT_EQ(s.Root()->ComponentCount(), 2);
    EXPECT_EQ(System::As<Stdctrls::TButton>(s.Root()->Components(1))->Caption(), "Button2");
    EXPECT_EQ(s.UndoCount(), 2);
    Key(w.FormWindow(), 'Z', Ctrl);
    EXPECT_EQ(s.Root()->ComponentCount(), 1);
    Key(w.FormWindow(), 'Z', Ctrl);
    EXPECT_EQ(s.Root()->ComponentCount(), 0);
    EXPECT_FALSE(s.Modified());
    Key(w.FormWindow(), 'Y', Ctrl);
    ASSERT_EQ(s.Root()->ComponentCount(), 1);
    EXPECT_EQ(System::As<Stdctrls::TButton>(s.Root()->Components(0))->Caption(), "Button1");
}

// A menu put on the form from the palette opens the menu designer on a double click; Ins adds
// items there, and its edits are undone like any other (the designer window follows).
TEST_F(FrameTest, AMenuFromThePaletteIsEditedInTheMenuDesignerAndUndone) {
    Workspace::RegisterMenuComponents();
    TDesignWorkspace w;
    w.Show();
    Workspace::TDesignSession& s = w.Session();
    const Windows::TPoint at = w.FormWindow()->Surface()->FormOrigin();
    Click(w.Palette()->ButtonOf(Menus::TMainMenu::StaticClass()));
    Click(w.FormWindow(), at.X + 40, at.Y + 40);
    auto* menu = System::DynCast<Menus::TMainMenu>(s.Root()->FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    Click(w.FormWindow(), at.X + 44, at.Y + 44);
    Click(w.FormWindow(), at.X + 44, at.Y + 44, {TShiftStateFlag::ssDouble});
    Forms::TCustomForm* designer = Forms::Screen->ActiveForm();
    ASSERT_NE(System::DynCast<Menudsn::TMenuDsnWnd>(designer), nullptr) << "the menu designer did not open";
    for (int i = 0; i < 3; ++i) Key(designer, Windows::VK_INSERT);
    EXPECT_EQ(s.UndoCount(), 4);
    EXPECT_EQ(menu->Items()->Count(), 3);
    // The undo reads the form back: the menu the window edits goes, and the window with it
    // (within the key press, so no release reaches it).
    designer->HandleKeyDown('Z', Ctrl);
    Forms::Application->Idle();
    EXPECT_EQ(Forms::Screen->IndexOfForm(designer), -1);
    menu = System::DynCast<Menus::TMainMenu>(s.Root()->FindComponent("MainMenu1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Items()->Count(), 2);
    Key(w.FormWindow(), 'Y', Ctrl);
    EXPECT_EQ(System::As<Menus::TMainMenu>(s.Root()->FindComponent("MainMenu1"))->Items()->Count(), 3);
}

class LatePackageTest : public FrameTest {
protected:
    std::vector<std::string> Samples() const override { return {"SampleControls"}; }
};

// A package loaded while the palette is open adds its pages; the page shown stays.
TEST_F(LatePackageTest, APackageLoadedLaterRebuildsThePalette) {
    TDesignWorkspace w;
    TComponentPalette* p = w.Palette();
    EXPECT_EQ(Listing(p), (std::vector<std::string>{"Standard: Arrow TLabel TEdit TMaskEdit TButton TCheckBox",
                                                    "System: Arrow TTimer"}));
    ClickTab(p, p->Pages(1));
    const int builds = p->BuildCount();
    Libreg::PackageMng->AddPackage(SamplePath("SampleExtras"));
    EXPECT_GT(p->BuildCount(), builds);
    EXPECT_EQ(Listing(p).back(), "Дополнительно: Arrow TGauge TPageControl");
    EXPECT_EQ(p->ActivePage()->Caption(), "System");
}

// Save, undo and redo through their keys from each window of the workspace, and through the
// menu bar; the title follows the file and the mark.
TEST_F(FrameTest, FileAndEditCommandsReachTheSessionFromEveryWindow) {
    TempDir dir;
    const std::string file = dir.File("form.dfm");
    TDesignWorkspace w(file);
    w.Show();
    EXPECT_EQ(w.MainWindow()->Caption(), "Vostel - form.dfm");
    AddButton(w);
    EXPECT_EQ(w.MainWindow()->Caption(), "Vostel - form.dfm *");
    EXPECT_EQ(w.FormWindow()->Caption(), "form.dfm *");
    w.FormWindow()->Show();
    Key(w.FormWindow(), 'S', Ctrl);
    EXPECT_EQ(ReadAll(file), w.Session().FormText());
    EXPECT_EQ(w.FormWindow()->Caption(), "form.dfm");
    w.Inspector()->Show();
    Key(w.Inspector(), 'Z', Ctrl);
    EXPECT_EQ(w.Session().Root()->ComponentCount(), 0);
    EXPECT_EQ(w.FormWindow()->Caption(), "form.dfm *");
    EXPECT_FALSE(w.actUndo->Enabled());
    w.MainWindow()->Show();
    Key(w.MainWindow(), 'Z', CtrlShift);
    EXPECT_EQ(w.Session().Root()->ComponentCount(), 1);
    EXPECT_EQ(w.MainWindow()->Caption(), "Vostel - form.dfm");
    MenuCommand(w, 1, 0);  // Edit, Undo
    EXPECT_EQ(w.Session().Root()->ComponentCount(), 0);
    Key(w.MainWindow(), 'Y', Ctrl);
    EXPECT_EQ(w.Session().Root()->ComponentCount(), 1);

    // Save As: the dialog's choice of the binary filter writes a binary form.
    std::vector<bool> asked;
    w.ChooseFile = [&](Dialogs::TFileDialogOptions& o, bool save) {
        asked.push_back(save);
        EXPECT_EQ(o.FileName, AnsiString(file));
        o.FileName = dir.File("copy.dfm").c_str();
        o.FilterIndex = 2;
        return true;
    };
    MenuCommand(w, 0, 3);  // File, Save As...
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(ReadAll(dir.File("copy.dfm")).substr(0, 3), std::string("\xFF\x0A\x00", 3));
    EXPECT_EQ(w.Session().Format(), Workspace::TFormFileFormat::Binary);
    EXPECT_EQ(w.MainWindow()->Caption(), "Vostel - copy.dfm");
    // A closed tool window comes back from the View menu, or with its key.
    w.Inspector()->Close();
    ASSERT_FALSE(w.Inspector()->Visible());
    MenuCommand(w, 2, 0);  // View, Object Inspector
    EXPECT_TRUE(w.Inspector()->Visible());
    w.FormWindow()->Hide();
    Key(w.Inspector(), Windows::VK_F12);
    EXPECT_TRUE(w.FormWindow()->Visible());
    // A dialog in front keeps its keys: nothing is saved behind it.
    AddButton(w);
    auto* dialog = new Forms::TForm(Forms::Application);
    dialog->Show();
    Key(dialog, 'S', Ctrl);
    EXPECT_TRUE(w.Session().Modified());
    delete dialog;
}

// Before unsaved work goes (New, Open, closing), the workspace asks: Cancel keeps everything,
// No drops the changes, Yes saves first.
TEST_F(FrameTest, UnsavedWorkIsAskedAboutBeforeItGoes) {
    TempDir dir;
    struct Case {
        int answer;
        bool goesOn;
        bool saved;
    };
    const Case cases[] = {{Windows::IDCANCEL, false, false}, {Windows::IDNO, true, false}, {Windows::IDYES, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string file = dir.File("form" + std::to_string(c.answer) + ".dfm");
        Filewrite::WriteFile(file, "object Form1: TForm1\n  Caption = 'kept'\nend\n");
        const std::string before = ReadAll(file);
        for (int command = 0; command < 3; ++command) {
            Filewrite::WriteFile(file, before);
            TDesignWorkspace w(file);
            w.Show();
            w.ChooseFile = [&](Dialogs::TFileDialogOptions& o, bool) {
                o.FileName = file.c_str();
                return true;
            };
            AddButton(w);
            Asked.clear();
            Answer = c.answer;
            Workspace::TFormWindow* window = w.FormWindow();
            if (command == 0) Key(w.MainWindow(), 'N', Ctrl);
            if (command == 1) Key(w.MainWindow(), 'O', Ctrl);
            if (command == 2) w.FormWindow()->HandleCloseRequest();
            EXPECT_EQ(Asked, std::vector<std::string>{"Save changes to " + file + "?"}) << command;
            EXPECT_EQ(ReadAll(file) != before, c.saved) << command;
            if (command < 2) {
                EXPECT_EQ(w.FormWindow() != window, c.goesOn) << command;
            } else {
                EXPECT_EQ(w.MainWindow()->Visible(), !c.goesOn) << command;
            }
            if (c.goesOn && command == 0) EXPECT_EQ(w.Session().Root()->ComponentCount(), 0);
            if (c.goesOn && command == 1) EXPECT_EQ(w.Session().Root()->ComponentCount(), c.saved ? 1 : 0);
            Forms::Application->ProcessMessages();
        }
    }
}

// Save As through the platform's own save dialog: the name typed into its path box, the
// binary filter chosen in its list, Enter; the file is written in that format.
TEST_F(FrameTest, SaveAsThroughTheSaveDialog) {
    TempDir dir;
    TDesignWorkspace w;
    w.Show();
    AddButton(w);
    int shown = 0;
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& f) {
        if (&f != Dialogs::ShownFileDialog() || shown++) return;
        auto* path = System::As<Stdctrls::TEdit>(f.FindComponent("PathEdit"));
        auto* filter = System::As<Stdctrls::TComboBox>(f.FindComponent("FilterCombo"));
        EXPECT_EQ(path->Text(), "Form1.dfm");  // the form's name, in the folder shown
        filter->SetItemIndex(1);               // "Binary form (*.dfm)"
        path->SetText(dir.File("saved.dfm").c_str());
        f.SetActiveControl(path);
        Key(&f, Windows::VK_RETURN);
    });
    EXPECT_TRUE(w.SaveAs());
    Forms::SetModalDriver(old);
    EXPECT_EQ(w.Session().FileName(), dir.File("saved.dfm"));
    EXPECT_EQ(w.Session().Format(), Workspace::TFormFileFormat::Binary);
    EXPECT_EQ(ReadAll(dir.File("saved.dfm")).substr(0, 3), std::string("\xFF\x0A\x00", 3));
    EXPECT_FALSE(w.Session().Modified());
}

// A file that does not open is shown in a message box; the form being designed stays.
TEST_F(FrameTest, AFileThatDoesNotOpenLeavesTheFormAsItWas) {
    TempDir dir;
    Filewrite::WriteFile(dir.File("bad.dfm"), "object Form1: TForm1\n  Left = \nend\n");
    TDesignWorkspace w;
    Workspace::TFormWindow* window = w.FormWindow();
    w.ChooseFile = [&](Dialogs::TFileDialogOptions& o, bool save) {
        EXPECT_FALSE(save);
        o.FileName = dir.File("bad.dfm").c_str();
        return true;
    };
    EXPECT_FALSE(w.OpenForm());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].rfind("Cannot open " + dir.File("bad.dfm") + ": ", 0), 0u) << Asked[0];
    EXPECT_EQ(w.FormWindow(), window);
}

}  // namespace
}  // namespace workspace_test
