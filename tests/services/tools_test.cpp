// The tools services: the module services behind HostIDEServices and the legacy tool
// services - every operation's answer, and nothing called, kept or written.
#include "Editintf.h"
#include "Fileintf.h"
#include "ServiceFixtures.h"
#include "ToolObj.h"
#include "Toolintf.h"
#include "Toolsapi.h"
#include "zToolsApi.h"

using namespace service_test;
using Toolsapi::IToolsIDEServices;
using Toolsapi::IToolsModuleServices;

namespace {

// Every object handed to the services counts the calls it receives; none may arrive.
int calls = 0;

// The stream handed to CreateModule, CreateModuleEx and CreateCppModule. Each body uses the comma
// operator to count first and then return an ordinary answer, so a service that used the stream
// would go on normally and be caught by the final check of calls.
class TCountingStream : public TInterfacedObject, public Activex::IStream {
    CCL_CLASS(TCountingStream, TInterfacedObject, Activex::IStream)
public:
    // Reports success without touching the buffer or the byte count, since no caller is expected
    // to look at them.
    HRESULT Read(void*, std::uint32_t, std::uint32_t*) override { return ++calls, S_OK; }
    HRESULT Write(const void*, std::uint32_t, std::uint32_t*) override { return ++calls, S_OK; }
};
// Offered to AddFileSystem of the module services. It is a TInterfacedObject, so an IntfPtr has to
// hold it while the test runs; that holder accounts for its single reference.
class TCountingFileSystem : public TInterfacedObject, public Toolsapi::IOTAFileSystem {
    CCL_CLASS(TCountingFileSystem, TInterfacedObject, Toolsapi::IOTAFileSystem)
public:
    bool FileExists(const AnsiString&) override { return ++calls, false; }
    AnsiString GetIDString() override { return ++calls, AnsiString(); }
};
// Goes to CreateModule of the module services. A creator is normally asked for its type, its file
// system and whether the module exists, so a service that began to create something would raise
// the count through one of these methods.
class TCountingCreator : public TInterfacedObject, public Toolsapi::IOTACreator {
    CCL_CLASS(TCountingCreator, TInterfacedObject, Toolsapi::IOTACreator)
public:
    AnsiString GetCreatorType() override { return ++calls, AnsiString(); }
    bool GetExisting() override { return ++calls, false; }
    AnsiString GetFileSystem() override { return ++calls, AnsiString(); }
};
// The legacy counterpart of TCountingFileSystem, passed to RegisterFileSystem. It descends from
// Virtintf::TInterface, whose count starts at one for the code that made it, so the test needs no
// holder but must release it by hand.
class TCountingVirtualFileSystem : public Fileintf::TIVirtualFileSystem {
    CCL_CLASS(TCountingVirtualFileSystem, Fileintf::TIVirtualFileSystem)
public:
    bool FileExists(const AnsiString&) override { return ++calls, false; }
    AnsiString GetIDString() override { return ++calls, AnsiString(); }
};
// The same object goes to AddNotifier, AddNotifierEx and RemoveNotifier. The bool passed by
// reference is left as it came.
class TCountingNotifier : public Toolintf::TIAddInNotifier {
    CCL_CLASS(TCountingNotifier, Toolintf::TIAddInNotifier)
public:
    void FileNotification(Toolintf::TFileNotification, const AnsiString&, bool&) override { ++calls; }
};
// Passed to both ModuleCreate and ModuleCreateEx, so one object shows that neither the older nor
// the extended call asks it for names or source.
class TCountingModuleCreator : public Editintf::TIModuleCreatorEx {
    CCL_CLASS(TCountingModuleCreator, Editintf::TIModuleCreatorEx)
public:
    bool Existing() override { return ++calls, false; }
    AnsiString GetFileName() override { return ++calls, AnsiString(); }
    AnsiString GetFormName() override { return ++calls, AnsiString(); }
    AnsiString NewModuleSource(const AnsiString&, const AnsiString&, const AnsiString&) override {
        return ++calls, AnsiString();
    }
    AnsiString GetIntfName() override { return ++calls, AnsiString(); }
};
// Passed to both ProjectCreate and ProjectCreateEx, in the same way as the module creator.
class TCountingProjectCreator : public Editintf::TIProjectCreatorEx {
    CCL_CLASS(TCountingProjectCreator, Editintf::TIProjectCreatorEx)
public:
    bool Existing() override { return ++calls, false; }
    AnsiString GetFileName() override { return ++calls, AnsiString(); }
    AnsiString NewProjectSource(const AnsiString&) override { return ++calls, AnsiString(); }
    AnsiString GetOptionName() override { return ++calls, AnsiString(); }
};
// Callback for EnumProjectUnits. With no units to report it must not run at all; even one
// invocation would leave calls above zero.
bool CountingUnitEnum(void*, const AnsiString&, const AnsiString&, const AnsiString&) { return ++calls, true; }
// Callback for EnumProjectModules, which takes one string more than the unit callback and so needs
// a function of its own.
bool CountingModuleEnum(void*, const AnsiString&, const AnsiString&, const AnsiString&, const AnsiString&) {
    return ++calls, true;
}

// Three var strings as the caller filled them, rendered after the call.
struct VarStrings {
    // The starting texts are deliberately not empty: a service that cleared its var parameters
    // would turn 'Unit7' into '' and change the row's text, which could not be noticed with empty
    // strings.
    AnsiString a = "Unit7", b = "TForm7", c = "Unit7.pas";
    // Joins the three without a separator; the quotes that Show puts around each string keep them
    // apart, as in 'Unit7''TForm7''Unit7.pas'.
    [[nodiscard]] std::string Shown() const { return Show(a) + Show(b) + Show(c); }
};

}  // namespace

// Starts from the entry interface, as a client would, and checks three things: the module services
// can be reached from it, the way back leads to the same pointer, and unrelated interfaces are
// refused.
TEST(ModuleServices, AnsweredThroughTheEntryInterfaceAndNothingElse) {
    auto entry = System::MakeIntf<Ztoolsapi::TIHostIDEServices, IToolsIDEServices>();
    auto modules = System::QueryIntf<IToolsModuleServices>(entry);
    // Stops the test here on a null pointer, because the checks below query through modules.
    ASSERT_TRUE(modules);
    // Both interfaces are one object.
    EXPECT_EQ(System::QueryIntf<IUnknown>(modules), System::QueryIntf<IUnknown>(entry));
    EXPECT_EQ(System::QueryIntf<IToolsIDEServices>(modules), entry);
    // QueryIntf must also be able to say no. An object that claimed every interface would pass the
    // checks above and fail on these two.
    EXPECT_FALSE(System::Supports(entry.get(), Libintf::ICompLibService::IID));
    EXPECT_FALSE(System::Supports(entry.get(), Dsgnintf::IDesignerNotify::IID));
}

// Each row pairs a call with the text its answer must render to. An interface result that is null
// shows as "empty", a count or index as "0", and only CloseAll and SaveAll give "true".
TEST(ModuleServices, EveryOperationAnswersNeutrallyOnlyCloseAllAndSaveAllSucceed) {
    // The counter is shared by the tests of this file, so each test that checks it starts it from
    // zero.
    calls = 0;
    auto entry = System::MakeIntf<Ztoolsapi::TIHostIDEServices, IToolsIDEServices>();
    auto modules = System::QueryIntf<IToolsModuleServices>(entry);
    // The raw pointer stays beside the holder because the reference count is read through it at
    // the end; ownership lies with fsHeld alone.
    auto* fs = new TCountingFileSystem;
    IntfPtr<Toolsapi::IOTAFileSystem> fsHeld(fs);
    auto* creator = new TCountingCreator;
    IntfPtr<Toolsapi::IOTACreator> creatorHeld(creator);

    // A plain reference adds no count of its own; modules keeps the object alive for as long as
    // the rows use s.
    IToolsModuleServices& s = *modules;
    // The lambdas capture by reference and run only inside RunRows, so everything they name has to
    // outlive that call. A name with several indexes, such as "GetModule -1 0 9", tries one below,
    // at and beyond the start of an empty list and joins the answers. A call without a result uses
    // the comma operator to return "-", which gives the row something to compare.
    const std::vector<TCallRow> rows = {
        {"AddFileSystem", [&] { return Show(s.AddFileSystem(fsHeld)); }, "0"},
        {"CloseAll", [&] { return Show(s.CloseAll()); }, "true"},
        {"CreateModule", [&] { return Show(s.CreateModule(creatorHeld)); }, "empty"},
        {"CurrentModule", [&] { return Show(s.CurrentModule()); }, "empty"},
        {"FindFileSystem", [&] { return Show(s.FindFileSystem("vfs")); }, "empty"},
        {"FindFormModule", [&] { return Show(s.FindFormModule("Form1")); }, "empty"},
        {"FindModule", [&] { return Show(s.FindModule("Unit1.pas")); }, "empty"},
        {"GetModuleCount", [&] { return Show(s.GetModuleCount()); }, "0"},
        {"GetModule -1 0 9", [&] { return Show(s.GetModule(-1)) + Show(s.GetModule(0)) + Show(s.GetModule(9)); },
         "emptyemptyempty"},
        {"GetNewModuleAndClassName",
         [&] {
             // Made anew inside the lambda, so the strings start from their known values whenever
             // the row runs.
             VarStrings v;
             return Show(s.GetNewModuleAndClassName("Form", v.a, v.b, v.c)) + " " + v.Shown();
         },
         "false 'Unit7''TForm7''Unit7.pas'"},
        {"NewModule", [&] { return Show(s.NewModule()); }, "false"},
        {"RemoveFileSystem", [&] { return s.RemoveFileSystem(0), "-"; }, "-"},
        {"SaveAll", [&] { return Show(s.SaveAll()); }, "true"},
    };
    RunRows(rows);
    // Checked after all rows have run, so one stray call from any operation is enough to fail.
    EXPECT_EQ(calls, 0);
    // The one reference left is fsHeld's. Had AddFileSystem stored the object, the count would be
    // 2.
    EXPECT_EQ(fs->RefCount(), 1);  // not kept
    EXPECT_EQ(creator->RefCount(), 1);
}

// Follows the count through 1, 2, 1 and 0. AddRef and Release return the new count, so the last
// Release reports 0 although the object is gone by then; tools must not be used after that line.
TEST(ToolServices, CountsItselfFromOneAndFreesItselfAtZero) {
    auto* tools = new Toolobj::TIToolServicesImpl;
    EXPECT_EQ(tools->RefCount(), 1);
    EXPECT_EQ(tools->GetVersion(), Virtintf::ToolsInterfaceVersion);
    EXPECT_EQ(tools->AddRef(), 2);
    EXPECT_EQ(tools->Release(), 1);
    EXPECT_EQ(tools->Release(), 0);  // freed here, or the sanitizer build reports a leak
}

// Runs the legacy interface through the same kind of table. False, 0, null, an empty string and an
// empty rectangle are the zeros of the result types, and no operation here reports success.
TEST(ToolServices, EveryOperationAnswersTheZeroOfItsResult) {
    calls = 0;
    auto* tools = new Toolobj::TIToolServicesImpl;
    // The rows call through the abstract interface, as a client holding a TIToolServices would,
    // while tools is kept for the reference count and the final release.
    Toolintf::TIToolServices& s = *tools;
    auto* stream = new TCountingStream;
    IntfPtr<Activex::IStream> streamHeld(stream);
    // These four objects have no holder: each starts with the count of one that belongs to this
    // test, and the loop at the end gives it back.
    auto* vfs = new TCountingVirtualFileSystem;
    auto* notifier = new TCountingNotifier;
    auto* module = new TCountingModuleCreator;
    auto* project = new TCountingProjectCreator;
    // Sets the ten lowest flag bits, 0 to 9, so that the calls are made with every one of these
    // options asked for at once.
    const Toolintf::TCreateModuleFlags allModuleFlags = Toolintf::TCreateModuleFlags::FromBits(0x3FF);
    // Sets the six lowest bits, 0 to 5, for the project calls.
    const Toolintf::TCreateProjectFlags allProjectFlags = Toolintf::TCreateProjectFlags::FromBits(0x3F);
    Classes::TStringList vcs;
    // An entry put there beforehand shows both kinds of change: GetVcsList may neither clear the
    // list nor add to it.
    vcs.Add("keep");
    // Their addresses serve as opaque pointers for the dialog, enumeration and string calls. The
    // values differ, so a write through either pointer, or a copy from one to the other, shows in
    // the checks after the rows.
    int a = 1, b = 2;

    // Unlike the module services, this table also passes callbacks, raw pointers and a list, so an
    // answer alone proves little; the checks after RunRows cover what the calls might have done to
    // those arguments.
    const std::vector<TCallRow> rows = {
        {"CloseProject", [&] { return Show(s.CloseProject()); }, "false"},
        {"OpenProject", [&] { return Show(s.OpenProject("Project1.dpr")); }, "false"},
        {"OpenProjectInfo", [&] { return Show(s.OpenProjectInfo("Project1.dpr")); }, "false"},
        {"SaveProject", [&] { return Show(s.SaveProject()); }, "false"},
        {"CloseFile", [&] { return Show(s.CloseFile("Unit1.pas")); }, "false"},
        {"SaveFile", [&] { return Show(s.SaveFile("Unit1.pas")); }, "false"},
        {"OpenFile", [&] { return Show(s.OpenFile("Unit1.pas")); }, "false"},
        {"ReloadFile", [&] { return Show(s.ReloadFile("Unit1.pas")); }, "false"},
        {"ModalDialogBox", [&] { return Show(s.ModalDialogBox(1, "DLG", 2, &a, 3)); }, "0"},
        {"CreateModule", [&] { return Show(s.CreateModule("Unit2", streamHeld, streamHeld, allModuleFlags)); },
         "false"},
        {"CreateModuleEx",
         [&] { return Show(s.CreateModuleEx("Unit2", "Form2", "TForm", "", streamHeld, streamHeld, allModuleFlags)); },
         "null"},
        {"GetParentHandle", [&] { return Show(static_cast<std::uint64_t>(s.GetParentHandle())); }, "0"},
        {"GetProjectName", [&] { return Show(s.GetProjectName()); }, "''"},
        {"GetUnitCount", [&] { return Show(s.GetUnitCount()); }, "0"},
        {"GetUnitName -1 0 9", [&] { return Show(s.GetUnitName(-1)) + Show(s.GetUnitName(0)) + Show(s.GetUnitName(9)); },
         "''''''"},
        {"EnumProjectUnits", [&] { return Show(s.EnumProjectUnits(&CountingUnitEnum, &a)); }, "false"},
        {"GetFormCount", [&] { return Show(s.GetFormCount()); }, "0"},
        {"GetFormName -1 0 9", [&] { return Show(s.GetFormName(-1)) + Show(s.GetFormName(0)) + Show(s.GetFormName(9)); },
         "''''''"},
        {"GetCurrentFile", [&] { return Show(s.GetCurrentFile()); }, "''"},
        {"IsFileOpen", [&] { return Show(s.IsFileOpen("Unit1.pas")); }, "false"},
        {"GetNewModuleName",
         [&] {
             // Only a and c are passed to this call. Shown still prints b, which is why 'TForm7'
             // stands in the expected text.
             VarStrings v;
             return Show(s.GetNewModuleName(v.a, v.c)) + " " + v.Shown();
         },
         "false 'Unit7''TForm7''Unit7.pas'"},
        {"GetModuleCount", [&] { return Show(s.GetModuleCount()); }, "0"},
        {"GetModuleName -1 0 9",
         [&] { return Show(s.GetModuleName(-1)) + Show(s.GetModuleName(0)) + Show(s.GetModuleName(9)); }, "''''''"},
        {"GetComponentCount", [&] { return Show(s.GetComponentCount(0)) + Show(s.GetComponentCount(-1)); }, "00"},
        {"GetComponentName", [&] { return Show(s.GetComponentName(-1, 5)) + Show(s.GetComponentName(0, 0)); }, "''''"},
        {"RegisterFileSystem", [&] { return Show(s.RegisterFileSystem(vfs)); }, "false"},
        {"UnRegisterFileSystem", [&] { return Show(s.UnRegisterFileSystem("vfs")); }, "false"},
        {"GetFileSystem", [&] { return Show(s.GetFileSystem("vfs")); }, "null"},
        {"GetModuleInterface", [&] { return Show(s.GetModuleInterface("Unit1.pas")); }, "null"},
        {"GetFormModuleInterface", [&] { return Show(s.GetFormModuleInterface("Form1")); }, "null"},
        {"GetMainMenu", [&] { return Show(s.GetMainMenu()); }, "null"},
        {"AddNotifier", [&] { return Show(s.AddNotifier(notifier)); }, "false"},
        {"RemoveNotifier", [&] { return Show(s.RemoveNotifier(notifier)); }, "false"},
        {"NewPascalString", [&] { return Show(s.NewPascalString("text")); }, "null"},
        {"FreePascalString",
         [&] {
             // The pointer leads to an int and not to a string. The row checks that p itself is
             // not replaced or set to null; that the int behind it is unchanged is checked after
             // the run.
             void* p = &a;
             s.FreePascalString(p);
             return Show(p == &a);
         },
         "true"},
        {"ReferencePascalString",
         [&] {
             void* p = &a;
             s.ReferencePascalString(p);
             return Show(p == &a);
         },
         "true"},
        {"AssignPascalString",
         [&] {
             // Two different targets make an assignment visible: if it took place, dest would
             // equal &b and the row would read "falsetrue".
             void* dest = &a;
             void* src = &b;
             s.AssignPascalString(dest, src);
             return Show(dest == &a) + Show(src == &b);
         },
         "truetrue"},
        {"RaiseException", [&] { return s.RaiseException("boom"), "-"; }, "-"},
        {"GetBaseRegistryKey", [&] { return Show(s.GetBaseRegistryKey()); }, "''"},
        {"GetFormBounds",
         [&] {
             // Both kinds of bounds are asked for, so an implementation that handled only one of
             // them would still be caught by the joined text.
             return Show(s.GetFormBounds(Toolintf::TBoundsType::btForm)) +
                    Show(s.GetFormBounds(Toolintf::TBoundsType::btComponent));
         },
         "(0,0,0,0)(0,0,0,0)"},
        {"ProjectCreate", [&] { return Show(s.ProjectCreate(project, allProjectFlags)); }, "null"},
        {"ModuleCreate", [&] { return Show(s.ModuleCreate(module, allModuleFlags)); }, "null"},
        {"AddNotifierEx", [&] { return Show(s.AddNotifierEx(notifier)); }, "false"},
        {"GetNewModuleAndClassName",
         [&] {
             VarStrings v;
             return Show(s.GetNewModuleAndClassName("Form", v.a, v.b, v.c)) + " " + v.Shown();
         },
         "false 'Unit7''TForm7''Unit7.pas'"},
        {"CreateCppModule",
         [&] {
             // The same stream fills all three stream parameters. One retained reference through
             // any of them would raise its count above the 1 expected below.
             return Show(s.CreateCppModule("Unit2", "Form2", "TForm", "", streamHeld, streamHeld, streamHeld,
                                           allModuleFlags));
         },
         "null"},
        {"GetVcsCount", [&] { return Show(s.GetVcsCount()); }, "0"},
        {"GetVcsList", [&] { return s.GetVcsList(&vcs), "-"; }, "-"},
        {"GetVcsName -1 0 9", [&] { return Show(s.GetVcsName(-1)) + Show(s.GetVcsName(0)) + Show(s.GetVcsName(9)); },
         "''''''"},
        {"EnumProjectModules", [&] { return Show(s.EnumProjectModules(&CountingModuleEnum, &a)); }, "false"},
        {"ProjectCreateEx", [&] { return Show(s.ProjectCreateEx(project, allProjectFlags)); }, "null"},
        {"ModuleCreateEx", [&] { return Show(s.ModuleCreateEx(module, allModuleFlags)); }, "null"},
    };
    RunRows(rows);

    EXPECT_EQ(calls, 0);
    // Nothing was written through the pointers that the dialog, enumeration and string rows
    // passed.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(vcs.Count(), 1);
    EXPECT_EQ(vcs.Get(0), "keep");
    // Nothing handed in was kept.
    EXPECT_EQ(stream->RefCount(), 1);
    // The list type is spelled out because the four pointers have different classes and must be
    // converted to their common base. The count is read before Release, which frees the object;
    // EXPECT rather than ASSERT lets the loop go on and release the others after a failure.
    for (Virtintf::TInterface* o : std::initializer_list<Virtintf::TInterface*>{vfs, notifier, module, project}) {
        EXPECT_EQ(o->RefCount(), 1) << o->ClassName();
        o->Release();
    }
    // No operation took a reference to the services themselves, so the release below is the last
    // one and s ends with it.
    EXPECT_EQ(tools->RefCount(), 1);
    tools->Release();
}
