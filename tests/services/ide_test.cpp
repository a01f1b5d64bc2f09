// The IDE service: the application's handle and file name, the main-window size and the
// workspace origin, keystrokes to the designer manager, the legacy tool services, and the
// neutral answer of every other operation.
#include <filesystem>

#include "Exptintf.h"
#include "ServiceFixtures.h"
#include "ToolObj.h"
#include "zLibIntf.h"

using namespace service_test;
using designer_test::kAll;
using designer_test::kIDE;
using Libintf::IIDEService;
using Zlibintf::TzHostIDE;

namespace {

// Fixes the screen width for each test and puts back the application-wide values that the tests
// change: screen width, application handle and tool services.
class IdeTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // A fixed width makes the expected rectangles independent of the machine. It is set after
        // the base set-up, which starts the designer manager.
        Forms::Screen->SetWidth(1366);
    }
    void TearDown() override {
        Forms::Screen->SetWidth(SavedWidth);
        Forms::Application->SetHandle(SavedHandle);
        // Only the pointer is put back and nothing is released, so a test that sets its own tool
        // services must release them itself.
        Exptintf::ToolServices = SavedTools;
        ServiceTest::TearDown();
    }
    IntfPtr<IIDEService> ide = System::MakeIntf<TzHostIDE, IIDEService>();

private:
    // These initialisers run when the fixture is constructed, before SetUp. Reading the width any
    // later would save 1366 instead of the value to restore.
    std::int32_t SavedWidth = Forms::Screen->GetWidth();
    Windows::HWND SavedHandle = Forms::Application->Handle();
    Toolintf::TIToolServices* SavedTools = Exptintf::ToolServices;
};

}  // namespace

// The handle is changed after the service was made and first asked. A service that remembered its
// first answer would fail on the last line.
TEST_F(IdeTest, AppHandleIsReadFromTheApplicationOnEveryCall) {
    // Checked first, so that the next comparison cannot pass by two zeros being equal.
    EXPECT_NE(ide->GetAppHandle(), 0u);
    EXPECT_EQ(ide->GetAppHandle(), Forms::Application->Handle());
    Forms::Application->SetHandle(0x5150);
    EXPECT_EQ(ide->GetAppHandle(), 0x5150u);
}

TEST_F(IdeTest, PathAndBaseExeNameIsTheFullFileNameOfTheRunningProgram) {
    // The macro must be a string literal, since it is joined to the name beside it at compile
    // time. Making the path canonical resolves links and dots, so it can be compared as text with
    // the path of the running program.
    const std::filesystem::path built = std::filesystem::weakly_canonical(VOSTEL_BIN_DIR "/services_tests");
    EXPECT_EQ(ide->GetPathAndBaseExeName(), built.string());
    EXPECT_EQ(ide->GetPathAndBaseExeName(), Forms::Application->GetExeName());
}

TEST_F(IdeTest, WithoutAnOriginFromAClientTheWorkspaceStartsAtZero) {
    AddClient("Silent", kAll);  // asked, but supplies nothing
    EXPECT_EQ(ide->GetWorkspaceOrigin(), Windows::Point(0, 0));
    // The right edge is the screen width and the bottom edge is the origin's Y, here 0, so the
    // rectangle has no height.
    EXPECT_EQ(ide->GetMainWindowSize(), Windows::Rect(0, 0, 1366, 0));
}

TEST_F(IdeTest, MainWindowSizeTakesTheScreenWidthAndOnlyTheOriginsY) {
    auto* c = AddClient("Origin", kIDE);
    // With Answer set, the client claims the request and its OriginOut is used; the silent client
    // of the previous test left it unset.
    c->Answer = true;
    c->OriginOut = Windows::Point(30, 40);
    EXPECT_EQ(ide->GetWorkspaceOrigin(), Windows::Point(30, 40));
    // From the origin (30, 40) only the 40 is taken, as the bottom edge. The 30 appears nowhere,
    // and the rectangle still starts at 0.
    EXPECT_EQ(ide->GetMainWindowSize(), Windows::Rect(0, 0, 1366, 40));
    Forms::Screen->SetWidth(800);
    // A negative X has no effect either: width 800 and Y 12 give (0, 0, 800, 12), which also shows
    // that the screen is read again for each call.
    c->OriginOut = Windows::Point(-500, 12);
    EXPECT_EQ(ide->GetMainWindowSize(), Windows::Rect(0, 0, 800, 12));
}

// A key is offered to the clients in the order they were added, until one sets it to 0. The first
// round has the consumer swallow the key, the second lets it pass.
TEST_F(IdeTest, ModalEditOffersTheKeyToTheClientsForTheActiveDesigner) {
    auto designer = designer_test::MakeDesigner();
    DsnManager->SetActiveDesigner(designer);
    auto* consumer = AddClient("Consumer", kIDE);
    // The client will answer with key 0, which marks the key as consumed and ends the round.
    consumer->KeyOut = 0;
    auto* later = AddClient("Later", kIDE);
    Log.clear();

    char key = 'q';
    ide->ModalEdit(key, nullptr);
    // The consumer's 0 stays inside the manager's round; the caller's variable keeps its value.
    EXPECT_EQ(key, 'q');
    EXPECT_EQ(consumer->KeysSeen, (std::vector<unsigned>{'q'}));
    // The manager put its active designer in place of the empty one.
    EXPECT_EQ(consumer->ArgsSeen.back(), designer.get());
    EXPECT_TRUE(later->KeysSeen.empty());  // consumed before it got there

    // Without a value in KeyOut the client leaves the key as it is, so it travels on to the next
    // one.
    consumer->KeyOut.reset();
    int dummy = 0;
    ide->ModalEdit('w', &dummy);
    // Only 'w' is listed, because 'q' never got past the consumer.
    EXPECT_EQ(later->KeysSeen, (std::vector<unsigned>{'w'}));
    // The second argument points at this variable, and the service must not write through it.
    EXPECT_EQ(dummy, 0);
}

TEST_F(IdeTest, ToolServicesAreWhateverTheGlobalHoldsNow) {
    Exptintf::ToolServices = nullptr;
    EXPECT_EQ(ide->GetToolServices(), nullptr);
    // A new object starts with a count of 1, and that one reference belongs to the test.
    auto* tools = new Toolobj::TIToolServicesImpl;
    Exptintf::ToolServices = tools;
    EXPECT_EQ(ide->GetToolServices(), tools);
    EXPECT_EQ(tools->RefCount(), 1);  // not counted by the answer
    // The test gives up its own reference here; the service never took one that would have to be
    // released.
    tools->Release();
}

// Both services are called without a manager. Each operation that would forward to it must check
// for null on every call and fall back to its neutral result.
TEST_F(IdeTest, AfterTheDesignerManagerIsGoneTheForwardingOperationsDoNothing) {
    // Shut-down frees the manager while the service stays installed.
    Dsnctrl::UnitInfo.Finalize();
    // Stops at once if the manager is still there, since the calls below would then prove nothing.
    ASSERT_EQ(DsnManager, nullptr);
    ide->ModalEdit('x', nullptr);
    EXPECT_EQ(ide->GetWorkspaceOrigin(), Windows::Point(0, 0));
    // The width still comes from the screen; only the part that the manager's clients would supply
    // falls back to 0.
    EXPECT_EQ(ide->GetMainWindowSize(), Windows::Rect(0, 0, 1366, 0));
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, IDesignerSelections>();
    auto lib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    Forms::TForm form(nullptr);
    // The form's class does declare the notify interface's absence by omission, so this pair of
    // calls shows simply that registering without a manager returns normally.
    lib->RegisterDesignWindow(&form);
    lib->UnregisterDesignWindow(&form);
    lib->GetSelection(list);
    EXPECT_EQ(list->GetCount(), 0);
    Dsnctrl::UnitInfo.Initialize();  // for the fixture's own shut-down
}

TEST_F(IdeTest, ServesOnlyItsOwnInterface) {
    EXPECT_TRUE(System::Supports(ide.get(), IUnknown::IID));
    EXPECT_TRUE(System::Supports(ide.get(), IIDEService::IID));
    EXPECT_FALSE(System::Supports(ide.get(), Libintf::ICompLibService::IID));
}

namespace {
// An expert that counts every call, including the questions for its name, so that even a harmless
// look by the service would show.
class TCountingExpert : public Exptintf::TIExpert {
    CCL_CLASS(TCountingExpert, Exptintf::TIExpert)
public:
    AnsiString GetName() override { return ++Calls, AnsiString(); }
    AnsiString GetIDString() override { return ++Calls, AnsiString(); }
    void Execute() override { ++Calls; }
    int Calls = 0;
};
// The same for a wizard, which is handed over through a counted interface and not as a plain
// pointer.
class TCountingWizard : public TInterfacedObject, public Toolsapi::IOTAWizard {
    CCL_CLASS(TCountingWizard, TInterfacedObject, Toolsapi::IOTAWizard)
public:
    AnsiString GetIDString() override { return ++Calls, AnsiString(); }
    AnsiString GetName() override { return ++Calls, AnsiString(); }
    void Execute() override { ++Calls; }
    int Calls = 0;
};
}  // namespace

TEST_F(IdeTest, EveryOtherOperationAnswersTheZeroOfItsResultAndTouchesNothing) {
    DsnManager->SetComponentClass(Classes::TComponent::StaticClass());
    AddClient("A", kAll);
    // Held by a plain pointer with a count of 1, so the test must release it at the end. The
    // wizard below is freed by its counted holder instead.
    auto* expert = new TCountingExpert;
    auto* wizard = new TCountingWizard;
    IntfPtr<Toolsapi::IOTAWizard> wizardHeld(wizard);
    Classes::TMemoryStream stream;
    stream.Write("abc", 3);
    Classes::TStringList strings;
    strings.Add("line");

    IIDEService& s = *ide;
    // Built like the table of the component-library test: operations without a result return "-",
    // and the lambdas use the locals above by reference.
    const std::vector<TCallRow> rows = {
        {"ActiveFormModified", [&] { return s.ActiveFormModified(), "-"; }, "-"},
        {"ComponentRenamed", [&] { return s.ComponentRenamed("Button1", "OK"), "-"; }, "-"},
        {"ExecDesignDialog", [&] { return Show(s.ExecDesignDialog(Libintf::TDesignDialog::ddTabOrder)); }, "false"},
        {"FormActivated", [&] { return s.FormActivated(), "-"; }, "-"},
        {"GetBaseRegKey", [&] { return Show(s.GetBaseRegKey()); }, "''"},
        {"GetToolSelected", [&] { return Show(s.GetToolSelected()); }, "false"},
        // Even while the manager has a class chosen.
        {"GetCurCompClass", [&] { return Show(s.GetCurCompClass()); }, "empty"},
        {"GetPaletteItem", [&] { return Show(s.GetPaletteItem(Classes::TComponent::StaticClass())); }, "empty"},
        {"GetCurTime", [&] { return Show(s.GetCurTime()); }, "0"},
        {"GetDesignerOptions",
         [&] {
             // The values are mixed and mostly not zero, so both a cleared and a newly filled
             // record would differ from the copy.
             Libintf::TDesignerOptions options{true, true, 8, 8, true, false};
             const Libintf::TDesignerOptions before = options;
             return Show(s.GetDesignerOptions(options)) + " " + Show(options == before);
         },
         "false true"},
        {"LockState", [&] { return Show(s.LockState()); }, "0"},
        {"OpenForm", [&] { return Show(s.OpenForm("Unit1.dfm", true)); }, "false"},
        {"RaiseException", [&] { return s.RaiseException("boom"), "-"; }, "-"},
        {"ResetCompClass", [&] { return s.ResetCompClass(), "-"; }, "-"},
        {"SelectionChanged", [&] { return s.SelectionChanged(), "-"; }, "-"},
        {"ShowClassHelp", [&] { return s.ShowClassHelp("TForm"), "-"; }, "-"},
        {"SelectItemName", [&] { return s.SelectItemName("Button1"), "-"; }, "-"},
        {"ValidateActiveModule", [&] { return Show(s.ValidateActiveModule()); }, "false"},
        {"AddExpert", [&] { return s.AddExpert(expert), "-"; }, "-"},
        {"RemoveExpert", [&] { return s.RemoveExpert(expert), "-"; }, "-"},
        {"AddWizard", [&] { return Show(s.AddWizard(wizardHeld)); }, "0"},
        {"RemoveWizard", [&] { return s.RemoveWizard(0), "-"; }, "-"},
        {"ExpertsLoaded", [&] { return s.ExpertsLoaded(), "-"; }, "-"},
        {"GetFileSystem", [&] { return Show(s.GetFileSystem("vfs")); }, "empty"},
        {"MakeBackupFileName", [&] { return Show(s.MakeBackupFileName("Unit1.pas")); }, "''"},
        {"CreateBackupFile", [&] { return Show(s.CreateBackupFile()); }, "false"},
        {"WinHelp", [&] { return Show(s.WinHelp("app.hlp", 1, 2)); }, "false"},
        {"ValidateFormEdit", [&] { return Show(s.ValidateFormEdit()); }, "false"},
        {"GetPaletteItemByName", [&] { return Show(s.GetPaletteItemByName("TButton")); }, "empty"},
        {"RequestTemplate", [&] { return Show(s.RequestTemplate("Main", &stream, &strings)); }, "false"},
    };
    RunRows(rows);

    EXPECT_EQ(DsnManager->ComponentClass(), Classes::TComponent::StaticClass());
    // Client A supports every kind of call, so an empty log means that the notifications in the
    // table, such as SelectionChanged, were not passed on.
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(expert->Calls, 0);
    EXPECT_EQ(expert->RefCount(), 1);  // not kept
    EXPECT_EQ(wizard->Calls, 0);
    // Only wizardHeld counts: AddWizard answered 0 without keeping a reference.
    EXPECT_EQ(wizard->RefCount(), 1);
    EXPECT_EQ(stream.Size(), 3);
    // RequestTemplate received the stream and the string list, and must neither read nor fill
    // them.
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(strings.Count(), 1);
    expert->Release();
}
