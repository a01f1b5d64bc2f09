// A form holding every control, written as text (EveryControl.dfm), compiled into a module
// resource of a test package, built by its class's constructor with its events bound, and
// taken through the form converter; and forms whose resources are broken.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Modules.h"
#include "ActnList.h"
#include "ComCtrls.h"
#include "Dsgnwnds.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "packages/TestPackages.h"

namespace {

using Classes::TComponent;
namespace fs = std::filesystem;

// Binary mode hands back the bytes unchanged, which the comparison of compiled forms needs. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes "a\r\nb" and "a\nb" equal, so texts can be compared whatever their line ends.
std::string WithoutCarriageReturns(std::string s) {
    std::erase(s, '\r');
    return s;
}

// The package stays loaded for the whole suite: forms of its classes must be gone before it
// is unloaded.
class EveryControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Streams name these classes; those the platform does not register itself yet are
        // registered here, as the menu designer does.
        for (TClass cls : {Actnlist::TActionList::StaticClass(), Actnlist::TAction::StaticClass(),
                           Menus::TMainMenu::StaticClass(), Menus::TPopupMenu::StaticClass(),
                           Menus::TMenuItem::StaticClass()})
            if (!Classes::GetClass(cls->ClassName())) Classes::RegisterClass(cls);
        // Loading the package makes its form classes available to GetClass, which Build relies on.
        Module = Sysutils::LoadPackage(test_packages::Path("testpkg_everycontrol"));
    }
    static void TearDownTestSuite() {
        // Forms waiting to be released are freed here, while the code of their classes is still
        // loaded.
        Forms::Application->ProcessMessages();
        Sysutils::UnloadPackage(Module);
    }

    // A new form of the package's class `name`, owned by the application.
    static Forms::TForm* Build(const char* name) {
        // The class is looked up by name because the test has no declaration of it. The
        // constructor reads the form's resource, so an exception about that resource comes out of
        // this call. The application is the owner, but a test may delete the form earlier, which
        // takes it off the owner's list.
        TClass cls = Classes::GetClass(name);
        // A missing class gets a message of its own, which contains none of the texts expected for
        // the broken resources and so cannot pass for one of them.
        if (!cls) throw Sysutils::Exception(std::string("no class ") + name);
        return System::As<Forms::TForm>(cls->Create(Forms::Application));
    }
    template <class T = TComponent>
    static T* Part(TComponent* form, const char* name) {
        // Finds a component by name among those the form owns, nested menu items and actions
        // included, and casts it to the type asked for. A missing name is recorded as a failure
        // with the name.
        TComponent* c = form->FindComponent(name);
        EXPECT_NE(c, nullptr) << name;
        return System::As<T>(c);
    }
    // The log is a published property of a class known here just by name, so it is read and
    // written through type information. Reading empties it: each check sees what happened since
    // the last one.
    static AnsiString LogOf(Forms::TForm* form) {
        AnsiString log = Typinfo::GetPropInfo(form, "Log")->GetStr(form);
        Typinfo::GetPropInfo(form, "Log")->SetStr(form, "");
        return log;
    }

    static inline HMODULE Module = 0;
};

TEST_F(EveryControlTest, TheConstructorBuildsEveryControlFromTheResourceWithItsReferences) {
    const int forms = Forms::Screen->FormCount();
    std::unique_ptr<Forms::TForm> form(Build("TEveryControlForm"));
    // The form is counted on the screen as soon as it is constructed, without being shown.
    EXPECT_EQ(Forms::Screen->FormCount(), forms + 1);
    EXPECT_EQ(form->Name(), "EveryControlForm");
    EXPECT_TRUE(System::Is<Dsgnwnds::TDesignWindow>(form.get()));  // a design window's resource, read
    EXPECT_EQ(form->Caption(), "Every control");

    struct Row {
        const char* name;
        const char* cls;
        const char* parent;  // the parent component, "" for none
    } rows[] = {
        {"ToolBar1", "TToolBar", "EveryControlForm"}, {"OpenButton", "TToolButton", "ToolBar1"},
        {"SaveButton", "TToolButton", "ToolBar1"},   {"TreeView1", "TTreeView", "EveryControlForm"},
        {"Splitter1", "TSplitter", "EveryControlForm"}, {"ListView1", "TListView", "EveryControlForm"},
        {"ActionList1", "TActionList", ""},          {"actOpen", "TAction", "ActionList1"},
        {"actSave", "TAction", "ActionList1"},       {"IL", "TImageList", ""},
        {"MainMenu1", "TMainMenu", ""},              {"File1", "TMenuItem", "MainMenu1"},
        {"Recent1", "TMenuItem", "File1"},           {"Second1", "TMenuItem", "Recent1"},
        {"PopupMenu1", "TPopupMenu", ""},            {"PopupSave1", "TMenuItem", "PopupMenu1"},
    };
    // Owner and parent are different things: Second1 sits in Recent1, which sits in File1, yet the
    // form owns all three. A component without a parent is compared as "".
    for (const auto& r : rows) {
        TComponent* c = Part(form.get(), r.name);
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_EQ(c->ClassName(), r.cls) << r.name;
        EXPECT_EQ(c->Owner(), form.get()) << r.name;
        TComponent* parent = c->GetParentComponent();
        EXPECT_EQ(parent ? std::string(parent->Name()) : std::string(), r.parent) << r.name;
    }

    // Nested menu items in their order, the separator among them.
    auto* menu = Part<Menus::TMainMenu>(form.get(), "MainMenu1");
    // One top item, File1, with four entries: the submenu is at index 1, the separator at 2, and
    // the entry with an image at 3.
    ASSERT_EQ(menu->Items()->Count(), 1);
    Menus::TMenuItem* file = menu->Items()->Items(0);
    ASSERT_EQ(file->Count(), 4);
    EXPECT_EQ(file->Items(2)->Caption(), "-");
    EXPECT_EQ(file->Items(1)->Count(), 2);
    EXPECT_TRUE(file->Items(1)->Items(1)->Checked());
    EXPECT_EQ(file->Items(3)->ImageIndex(), 2);

    // References between the components, fixed up after the read.
    auto* images = Part<Imglist::TImageList>(form.get(), "IL");
    // In the resource these are names, and a name may refer to a component that is read later.
    // Comparing pointers shows that each was resolved to this form's own object and not to a copy.
    EXPECT_EQ(static_cast<TComponent*>(form->Menu()), menu);
    EXPECT_EQ(menu->Images(), images);
    EXPECT_EQ(Part<Comctrls::TTreeView>(form.get(), "TreeView1")->Images(), images);
    EXPECT_EQ(Part<Comctrls::TListView>(form.get(), "ListView1")->SmallImages(), images);
    EXPECT_EQ(Part<Controls::TControl>(form.get(), "TreeView1")->PopupMenu(), Part(form.get(), "PopupMenu1"));
    EXPECT_EQ(Part<Comctrls::TListView>(form.get(), "ListView1")->Columns()->Count(), 2);
    // The tool bar's image list is reached through type information, as an object property.
    EXPECT_EQ(Typinfo::GetPropInfo(Part(form.get(), "ToolBar1"), "Images")->GetObj(Part(form.get(), "ToolBar1")),
              images);

    // The image list's data: three 16 x 16 images, a transparent corner, a coloured inside.
    EXPECT_EQ(images->Count(), 3);
    EXPECT_EQ(images->Width(), 16);
    // The arguments are the image and then the point in it: the corner of image 0 is see-through,
    // while point (3, 3) of image 1 is not.
    EXPECT_TRUE(images->IsTransparent(0, 0, 0));
    EXPECT_FALSE(images->IsTransparent(1, 3, 3));
    EXPECT_EQ(images->GetBitmap(1)->Pixel(3, 3), 0x00C000u);

    // Linked controls and menu entries take the actions' captions and states.
    EXPECT_EQ(Part<Menus::TMenuItem>(form.get(), "Open1")->Caption(), "&Open");
    EXPECT_FALSE(Part<Menus::TMenuItem>(form.get(), "PopupSave1")->Enabled());
    EXPECT_FALSE(Part<Controls::TControl>(form.get(), "SaveButton")->Enabled());
    EXPECT_EQ(Part<Actnlist::TAction>(form.get(), "actOpen")->ShortCut(), 16463);
}

TEST_F(EveryControlTest, EventsAreBoundToTheFormsMethodsByName) {
    std::unique_ptr<Forms::TForm> form(Build("TEveryControlForm"));
    Forms::TForm* f = form.get();

    Part<Controls::TControl>(f, "OpenButton")->Click();
    Part<Controls::TControl>(f, "SaveButton")->Click();  // disabled: nothing
    Part<Menus::TMenuItem>(f, "Open1")->Click();
    Part<Menus::TMenuItem>(f, "Second1")->Click();
    Part<Menus::TMenuItem>(f, "Exit1")->Click();
    // Five clicks give four entries, as the disabled button runs nothing. The button and the menu
    // entry both run actOpen, so it appears twice.
    EXPECT_EQ(LogOf(f), "Execute:actOpen Execute:actOpen Click:Second1 Click:Exit1");

    auto* tree = Part<Comctrls::TTreeView>(f, "TreeView1");
    // A null parent makes a node at the top level. Selecting it fires the change event, whose
    // handler logs the sender and the node's text.
    Comctrls::TTreeNode* node = tree->Items()->AddChild(nullptr, "root");
    tree->SetSelected(node);
    EXPECT_EQ(LogOf(f), "TreeViewChange:TreeView1(root)");

    auto* list = Part<Comctrls::TListView>(f, "ListView1");
    list->Items()->Add();
    // Adding an item may raise more than one change, so the test asks that the handler ran and not
    // how often.
    EXPECT_NE(LogOf(f).find("ListViewChange:ListView1"), std::string::npos);

    char key = 'x';
    // The key is passed by reference, so the handler can change it: 'x' comes back as 0, while 'a'
    // sent to the tree comes back as it was.
    list->KeyPress(key);
    EXPECT_EQ(key, 0);  // the handler swallowed it
    key = 'a';
    tree->KeyPress(key);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(LogOf(f), "KeyPress:ListView1 KeyPress:TreeView1");

    // OnClose frees the form, in the next round of messages.
    const int forms = Forms::Screen->FormCount();
    f->Show();
    f->Close();
    EXPECT_EQ(LogOf(f), "FormClose");
    // Close has run the handler, but the form is still there until the messages are processed.
    EXPECT_EQ(Forms::Screen->FormCount(), forms);
    // The message loop frees the form from here on. Without the release the pointer would delete
    // it a second time at the end of the test.
    form.release();
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Forms::Screen->FormCount(), forms - 1);
}

TEST_F(EveryControlTest, TheTextFormRoundTripsThroughTheConverter) {
    const fs::path source = fs::path(VOSTEL_SOURCE_DIR) / "tests/designwindow/EveryControl.dfm";
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("everycontrol-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    auto run = [&](const std::string& args) {
        // std::system returns a wait status, and the macro takes the exit code out of it: a tool
        // ending with 1 gives 256, which becomes 1.
        return WEXITSTATUS(std::system((tool.string() + " " + args).c_str()));
    };
    // The chain is source, a.bin, b.dfm, b.bin. Each step reads what the one before wrote, so a
    // failed step ends the test at once.
    ASSERT_EQ(run("--to-binary " + source.string() + " " + (dir / "a.bin").string()), 0);
    ASSERT_EQ(run("--to-text " + (dir / "a.bin").string() + " " + (dir / "b.dfm").string()), 0);
    ASSERT_EQ(run("--to-binary " + (dir / "b.dfm").string() + " " + (dir / "b.bin").string()), 0);
    const std::string text = ReadFile(source);
    EXPECT_EQ(WithoutCarriageReturns(ReadFile(dir / "b.dfm")), WithoutCarriageReturns(text));
    // The text is compared without regard to line ends, the binary byte for byte. A second
    // compilation that gives the same bytes shows that the text lost nothing the binary holds.
    EXPECT_EQ(ReadFile(dir / "b.bin"), ReadFile(dir / "a.bin"));
    fs::remove_all(dir);
}

TEST_F(EveryControlTest, TheFormAsBuiltWritesAStreamTheConverterKeeps) {
    std::unique_ptr<Forms::TForm> form(Build("TEveryControlForm"));
    // This time the form is written from live objects and not taken from the resource, then goes
    // to text and back to binary.
    Classes::TMemoryStream written, asText, again;
    written.WriteComponent(form.get());
    // Writing leaves the position at the end, and the converter reads from where the stream
    // stands. Without going back to the start it would find nothing.
    written.SetPosition(0);
    Classes::ObjectBinaryToText(&written, &asText);
    asText.SetPosition(0);
    Classes::ObjectTextToBinary(&asText, &again);
    ASSERT_EQ(again.Size(), written.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.Memory()), again.Size()),
              std::string(reinterpret_cast<const char*>(written.Memory()), written.Size()));
    // The stream's memory has no terminating zero, so the length is given explicitly.
    const std::string writtenText(reinterpret_cast<const char*>(asText.Memory()), asText.Size());
    // Besides the objects, an event must be written as its method's name and a reference as the
    // component's name.
    for (const char* name : {"object OpenButton: TToolButton", "object Second1: TMenuItem", "object IL: TImageList",
                             "OnChange = TreeViewChange", "Menu = MainMenu1"})
        EXPECT_NE(writtenText.find(name), std::string::npos) << name;
}

TEST_F(EveryControlTest, ABrokenResourceRaisesAPlatformExceptionAndLeavesNoForm) {
    struct Row {
        const char* cls;
        const char* says;  // part of the message
        const char* root;  // the name the root would have had
    } rows[] = {
        {"TBadPropertyForm", "Sparkle", "BadPropertyForm"},
        {"TBadClassForm", "TNoSuchGadget", "BadClassForm"},
        {"TBadImagesForm", "IL", "BadImagesForm"},
    };
    for (const auto& r : rows) {
        // Both counts are taken anew for each row, so one that leaves something behind does not
        // make the rows after it fail as well.
        const int forms = Forms::Screen->FormCount();
        const int owned = Forms::Application->ComponentCount();
        try {
            // The exception is expected to leave Build, so the delete does not run. Should the
            // form be built after all, it is freed and the next line records the failure.
            delete Build(r.cls);
            ADD_FAILURE() << r.cls << " was built";
        } catch (const Sysutils::Exception& e) {
            EXPECT_NE(std::string(e.Message()).find(r.says), std::string::npos) << r.cls << ": " << e.Message();
        }
        EXPECT_EQ(Forms::Screen->FormCount(), forms) << r.cls;
        EXPECT_EQ(Forms::Application->ComponentCount(), owned) << r.cls;
        // A half-built form must not remain findable under its root name either, where later
        // lookups by name could still reach it.
        EXPECT_EQ(Classes::FindGlobalComponent(r.root), nullptr) << r.cls;
    }
}

}  // namespace
