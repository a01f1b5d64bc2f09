// The component-library service: design windows as clients of the designer manager,
// selections read from and handed to designers, and the neutral answer of every other
// operation.
#include "ServiceFixtures.h"
#include "zLibIntf.h"

using namespace service_test;
using Dsgnintf::IDesignerNotify;
using Libintf::ICompLibService;
using Zlibintf::TzCompLib;

namespace {

// The same window, but its QueryInterface refuses everything: the service must find the
// interface in the class's declaration all the same.
class TShyNotifyForm : public TNotifyForm {
    // The class names only its ancestor. IDesignerNotify is listed one level up, in TNotifyForm,
    // so a lookup through the class has to climb to the ancestor to find it.
    CCL_CLASS(TShyNotifyForm, TNotifyForm)
public:
    using TNotifyForm::TNotifyForm;
    // A refused query also clears the pointer, as COM asks, so a caller that looks at the pointer
    // alone sees the refusal too.
    HRESULT ObjQueryInterface(const TGUID&, void** obj) override {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
};

// A designer that is not a form designer.
class TPlainDesigner : public TInterfacedObject, public Forms::IDesigner {
    // Forms::IDesigner is the one designer interface declared here. IFormDesigner is left out on
    // purpose of the test: asking this object for it must fail.
    CCL_CLASS(TPlainDesigner, TInterfacedObject, Forms::IDesigner)
public:
    void Modified() override { ++Calls; }
    void Notification(Classes::TPersistent*, Classes::TOperation) override { ++Calls; }
    void PaintGrid() override { ++Calls; }
    void ValidateRename(Classes::TComponent*, const AnsiString&, const AnsiString&) override { ++Calls; }
    // The comma operator counts the call first and then yields the empty result, which keeps the
    // overrides with a result to one expression.
    AnsiString UniqueName(const AnsiString&) override { return ++Calls, AnsiString(); }
    Classes::TComponent* GetRoot() override { return ++Calls, nullptr; }
    bool GetIsControl() override { return ++Calls, false; }
    void SetIsControl(bool) override { ++Calls; }
    Forms::TCustomForm* GetCustomForm() override { return ++Calls, nullptr; }
    void SetCustomForm(Forms::TCustomForm*) override { ++Calls; }
    // One counter shared by all the overrides, so a single comparison with 0 proves that none of
    // them was called.
    int Calls = 0;
};

class CompLibTest : public ServiceTest {
protected:
    // Made when the fixture is constructed, before SetUp starts the designer manager, and released
    // after TearDown has freed it. The service therefore has to look the manager up when it is
    // called and cannot hold on to one from its creation.
    IntfPtr<ICompLibService> lib = System::MakeIntf<TzCompLib, ICompLibService>();
};

}  // namespace

// Registration does not look for duplicates: two calls for one form give two clients, and each
// unregistration removes one of them. The form's Modified counter shows how many clients stand for
// it at each stage.
TEST_F(CompLibTest, ADesignWindowRegisteredTwiceIsTwoClientsAndEachUnregisterTakesOneAway) {
    TNotifyForm form(nullptr);
    lib->RegisterDesignWindow(&form);
    lib->RegisterDesignWindow(&form);
    EXPECT_EQ(DsnManager->ClientCount(), 2);
    DsnManager->ItemsModified(nullptr);
    // One notification reaches the form once per client, so the counter goes from 0 to 2.
    EXPECT_EQ(form.Modified, 2);

    lib->UnregisterDesignWindow(&form);
    EXPECT_EQ(DsnManager->ClientCount(), 1);
    DsnManager->ItemsModified(nullptr);
    // With one client left the same notification adds 1: 2 + 1 = 3.
    EXPECT_EQ(form.Modified, 3);

    lib->UnregisterDesignWindow(&form);
    // By now no client refers to the form, which matters because it is a local object and is
    // destroyed at the end of the test, before the manager is freed.
    EXPECT_EQ(DsnManager->ClientCount(), 0);
    lib->UnregisterDesignWindow(&form);  // nothing left to take away
    DsnManager->ItemsModified(nullptr);
    // Still 3: the form is no longer among the clients, and the surplus unregistration did no harm
    // to the manager.
    EXPECT_EQ(form.Modified, 3);
}

// The client count is the measure throughout: 1 for the recording client, 2 once the shy form is
// in, and back to 1 when it leaves. Calls with a plain form, an unregistered form or null must not
// move it.
TEST_F(CompLibTest, OnlyFormsWhoseClassDeclaresTheNotifyInterfaceBecomeClients) {
    Forms::TForm plain(nullptr);
    TShyNotifyForm shy(nullptr);
    TNotifyForm other(nullptr);
    // An unrelated client gives a base count of 1. Without it, an unregistration that removed the
    // wrong client could go unnoticed.
    AddClient("A", designer_test::kAll);

    lib->RegisterDesignWindow(&plain);
    lib->RegisterDesignWindow(nullptr);
    EXPECT_EQ(DsnManager->ClientCount(), 1);
    // The count rises from 1 to 2 although the form's own query refuses everything, so the
    // interface was reached through the class.
    lib->RegisterDesignWindow(&shy);
    EXPECT_EQ(DsnManager->ClientCount(), 2);

    // Neither a form without the interface nor one never registered takes a client away.
    lib->UnregisterDesignWindow(&plain);
    // This form does implement the interface, so the service must look for the client of this very
    // form and not take away just any design window.
    lib->UnregisterDesignWindow(&other);
    lib->UnregisterDesignWindow(nullptr);
    EXPECT_EQ(DsnManager->ClientCount(), 2);
    // Unregistering has to reach the interface by the same way as registering, or the refusing
    // form could never be removed. Client A remains.
    lib->UnregisterDesignWindow(&shy);
    EXPECT_EQ(DsnManager->ClientCount(), 1);
}

TEST_F(CompLibTest, GetSelectionAppendsTheActiveDesignersSelectionToTheList) {
    Classes::TComponent a(nullptr), b(nullptr), before(nullptr);
    // The list is made here and held through its interface. The service only appends to it and
    // does not replace it.
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, IDesignerSelections>();
    // An entry put in beforehand reveals both a cleared list and a wrong order.
    list->Add(Dsgnintf::MakeIPersistent(&before));

    lib->GetSelection(list);  // no active designer: the list keeps what it held
    // ObjectsOf compares the objects behind the adapters. The adapters themselves are no use for
    // this, as the factories make a new one for each request.
    EXPECT_EQ(ObjectsOf(list), (std::vector<TObject*>{&before}));

    auto* designer = new TSelectingDesigner;
    // The counted reference keeps the designer alive, while the raw pointer gives access to its
    // Selection, which the interface does not offer.
    IntfPtr<IFormDesigner> held(designer);
    designer->Selection = {&a, &b};
    DsnManager->SetActiveDesigner(held);
    lib->GetSelection(list);  // not cleared first
    // The designer adds a and b in the order of its Selection, behind the entry already there:
    // before, a, b.
    EXPECT_EQ(ObjectsOf(list), (std::vector<TObject*>{&before, &a, &b}));
    EXPECT_EQ(lib->GetFirstSelectionType(), "");  // the selection has no bearing on it
}

TEST_F(CompLibTest, SetSelectionHandsTheListToAFormDesignerOnly) {
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, IDesignerSelections>();
    auto* designer = new TSelectingDesigner;
    IntfPtr<IFormDesigner> held(designer);
    Forms::TForm form(nullptr);

    // The designer arrives as the general Forms::IDesigner, so the service must query it for
    // IFormDesigner before it can hand over the list.
    lib->SetSelection(IntfPtr<Forms::IDesigner>(held), &form, list);
    lib->SetSelection(IntfPtr<Forms::IDesigner>(held), nullptr, list);  // the form is not used
    // The same address twice: the designer gets the caller's own list, not a copy. Received stores
    // plain pointers, so the list must still be alive here.
    EXPECT_EQ(designer->Received, (std::vector<IDesignerSelections*>{list.get(), list.get()}));

    auto* plain = new TPlainDesigner;
    IntfPtr<Forms::IDesigner> plainHeld(plain);
    // The query for IFormDesigner fails on this designer, and the null one in the next call has
    // nothing to query. Both calls must end quietly.
    lib->SetSelection(plainHeld, &form, list);
    lib->SetSelection(nullptr, &form, list);
    EXPECT_EQ(plain->Calls, 0);
    EXPECT_EQ(plain->RefCount(), 1);  // no reference kept
    EXPECT_EQ(designer->Received.size(), 2u);
    // Only held counts. The temporary references made for the two calls above ended with their
    // statements, so a higher number would mean that the service kept one.
    EXPECT_EQ(designer->RefCount(), 1);
}

TEST_F(CompLibTest, ServesOnlyItsOwnInterface) {
    EXPECT_TRUE(System::Supports(lib.get(), IUnknown::IID));
    EXPECT_TRUE(System::Supports(lib.get(), ICompLibService::IID));
    EXPECT_FALSE(System::Supports(lib.get(), Libintf::IIDEService::IID));
    // The service passes design windows on to the manager as clients, but is not a client
    // interface itself.
    EXPECT_FALSE(System::Supports(lib.get(), IDesignerNotify::IID));
}

// The rows check the answers, the expectations after them check the surroundings. The set-up gives
// every watched object some content first, because a change to something empty or zero could not
// be seen.
TEST_F(CompLibTest, EveryOtherOperationAnswersTheZeroOfItsResultAndTouchesNothing) {
    // The surroundings that nothing may change: a registered client, an active designer
    // with a selection, a chosen component class, a stream and a list with content.
    Classes::TComponent selected(nullptr);
    auto* designer = new TSelectingDesigner;
    IntfPtr<IFormDesigner> held(designer);
    designer->Selection = {&selected};
    DsnManager->SetActiveDesigner(held);
    DsnManager->SetComponentClass(Classes::TComponent::StaticClass());
    AddClient("A", designer_test::kAll);
    Classes::TMemoryStream stream;
    // Three bytes leave size and position both at 3, so a write, a read or a rewind by the service
    // would show in one of them.
    stream.Write("abc", 3);
    Classes::TStringList units;
    units.Add("Unit1");
    Forms::TForm parent(nullptr);
    TCallCounter callbacks;

    ICompLibService& s = *lib;
    // The lambdas refer to the local objects above, so the table must be run while those exist.
    // For an operation without a result the lambda returns "-" after the call, and the row then
    // proves only that nothing was raised.
    const std::vector<TCallRow> rows = {
        {"CopySelectionToStream", [&] { return s.CopySelectionToStream(&stream, &units), "-"; }, "-"},
        {"CreateForm", [&] { return Show(s.CreateForm(nullptr, "Form2", false, "TForm", "Unit2.pas", "")); }, "null"},
        {"CreateFromStream", [&] { return Show(s.CreateFromStream(nullptr, "Unit2.pas", "", nullptr)); }, "null"},
        {"CreateNewForm", [&] { return Show(s.CreateNewForm(nullptr, "Form2", nullptr)); }, "null"},
        {"DesignerOptionsChanged", [&] { return s.DesignerOptionsChanged(), "-"; }, "-"},
        {"EditAction", [&] { return Show(s.EditAction(Dsgnintf::TEditAction::eaDelete)); }, "false"},
        {"FindFile", [&] { return Show(s.FindFile("Unit1.pas")); }, "false"},
        {"FindForm", [&] { return Show(s.FindForm("Form1")); }, "null"},
        {"GetActiveForm", [&] { return Show(s.GetActiveForm()); }, "null"},
        {"GetClassUnits", [&] { return s.GetClassUnits("TComponent", callbacks.StrProc()), "-"; }, "-"},
        {"GetCompClass -1 0 7",
         [&] { return Show(s.GetCompClass(-1)) + Show(s.GetCompClass(0)) + Show(s.GetCompClass(7)); },
         "nullnullnull"},
        {"GetCompClassCount", [&] { return Show(s.GetCompClassCount()); }, "0"},
        {"GetCompHierarchy", [&] { return s.GetCompHierarchy(callbacks.StrProc()), "-"; }, "-"},
        {"GetComponentBitmap", [&] { return Show(s.GetComponentBitmap()); }, "null"},
        {"GetEditState", [&] { return Show(s.GetEditState()); }, "[]"},
        {"GetFirstSelectionType", [&] { return Show(s.GetFirstSelectionType()); }, "''"},
        {"GetFormNames", [&] { return s.GetFormNames(callbacks.StrProc()), "-"; }, "-"},
        {"GetModuleCount", [&] { return Show(s.GetModuleCount()); }, "0"},
        {"GetModuleName", [&] { return Show(s.GetModuleName(0)); }, "''"},
        {"GetOleCtrlHelp",
         [&] {
             // Both reference arguments start with values other than zero or empty, so a service
             // that cleared them would not match "42 'ctl.hlp'".
             std::int32_t context = 42;
             AnsiString file = "ctl.hlp";
             return Show(s.GetOleCtrlHelp("TOleCtl", context, file)) + " " + Show(context) + " " + Show(file);
         },
         "false 42 'ctl.hlp'"},
        {"GetProperties",
         [&] { return s.GetProperties(Libintf::TPropKind::pkEvents, callbacks.PropProc()), "-"; }, "-"},
        {"GetSelectionName", [&] { return Show(s.GetSelectionName()); }, "''"},
        {"GetSelectionType", [&] { return Show(s.GetSelectionType()); }, "''"},
        {"HideWindows", [&] { return s.HideWindows(), "-"; }, "-"},
        {"IsDesignMsg",
         [&] {
             // The message is compared with a copy, and handled starts as true so that clearing it
             // would show. The expected text reads: result false, message unchanged, handled still
             // true.
             Windows::tagMSG msg{7, 0x100, 65, 1, 99, {3, 4}};
             const Windows::tagMSG before = msg;
             bool handled = true;
             return Show(s.IsDesignMsg(msg, handled)) + " " + Show(msg == before) + " " + Show(handled);
         },
         "false true true"},
        {"IsTopmostForm", [&] { return Show(s.IsTopmostForm(7)); }, "false"},
        {"IsValidTemplateSelection", [&] { return Show(s.IsValidTemplateSelection()); }, "false"},
        {"ModalEditDone", [&] { return s.ModalEditDone(&units), "-"; }, "-"},
        {"PasteSelectionFromStream",
         [&] { return Show(s.PasteSelectionFromStream(&stream, &parent, Windows::Rect(0, 0, 10, 10))); }, "false"},
        {"RaiseException", [&] { return s.RaiseException("boom"), "-"; }, "-"},
        {"RegisterDragTarget", [&] { return s.RegisterDragTarget("Source", Classes::TComponent::StaticClass()), "-"; },
         "-"},
        {"ShowWindows", [&] { return s.ShowWindows(), "-"; }, "-"},
        {"SetLockState", [&] { return s.SetLockState(true), "-"; }, "-"},
        {"SetProjectName", [&] { return s.SetProjectName("Project1"), "-"; }, "-"},
        {"UnregisterExpertGroup", [&] { return s.UnregisterExpertGroup(3), "-"; }, "-"},
        {"CancelModes", [&] { return s.CancelModes(), "-"; }, "-"},
        {"GetControlsLocked", [&] { return Show(s.GetControlsLocked()); }, "false"},
        {"FormActivated", [&] { return s.FormActivated(nullptr), "-"; }, "-"},
        {"UpdateFormDependents", [&] { return s.UpdateFormDependents(), "-"; }, "-"},
        {"UpdateSelections", [&] { return s.UpdateSelections(true), "-"; }, "-"},
        {"RemoveDependenciesOn", [&] { return s.RemoveDependenciesOn(Dsgnintf::MakeIComponent(&selected)), "-"; }, "-"},
        {"FormListAdd", [&] { return s.FormListAdd(nullptr), "-"; }, "-"},
        {"FormListRemove", [&] { return s.FormListRemove(nullptr), "-"; }, "-"},
        {"FormGoDormant", [&] { return s.FormGoDormant(nullptr), "-"; }, "-"},
        {"FormModified", [&] { return s.FormModified(nullptr), "-"; }, "-"},
        {"EditorGetProperties", [&] { return s.EditorGetProperties(callbacks.PropProc(), nullptr), "-"; }, "-"},
        {"GetForms -1 0 7", [&] { return Show(s.GetForms(-1)) + Show(s.GetForms(0)) + Show(s.GetForms(7)); },
         "nullnullnull"},
        {"GetFormsCount", [&] { return Show(s.GetFormsCount()); }, "0"},
        {"GetFirstSelectionClass", [&] { return Show(s.GetFirstSelectionClass()); }, "null"},
        {"IsNestable", [&] { return Show(s.IsNestable("TPanel")); }, "false"},
    };
    // RunRows turns an exception into text and goes on, so one bad row does not hide the others.
    RunRows(rows);

    // The operations that take a callback list nothing, so not one of the callbacks handed over
    // was called.
    EXPECT_EQ(callbacks.calls, 0);
    EXPECT_EQ(DsnManager->ClientCount(), 1);
    EXPECT_EQ(DsnManager->ActiveDesigner(), held);
    EXPECT_EQ(DsnManager->ComponentClass(), Classes::TComponent::StaticClass());
    EXPECT_TRUE(designer->Received.empty());
    // The active designer still has its one selected object; neither the delete action nor the
    // removal of dependencies on that object touched it.
    EXPECT_EQ(designer->Selection, (std::vector<Classes::TPersistent*>{&selected}));
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(units.Count(), 1);
    // The form offered as parent for pasting got no components.
    EXPECT_EQ(parent.ComponentCount(), 0);
    EXPECT_TRUE(Log.empty());  // no client heard anything
}
