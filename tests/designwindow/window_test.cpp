// The design window base: becoming a client of the designer manager, and the designer
// events as its own operations.
#include "DesignWindowFixtures.h"

using namespace designwindow_test;

namespace {

class WindowTest : public DesignWindowTest {
protected:
    // A designed form with two components, and its designer.
    void SetUp() override {
        DesignWindowTest::SetUp();
        Designed = new Forms::TForm(nullptr);
        Designed->SetName("Form1");
        A = new TComponent(Designed);
        A->SetName("A");
        B = new TComponent(Designed);
        B->SetName("B");
        Designer = TFormDesigner::Create(Designed);
    }
    void TearDown() override {
        Designer = nullptr;
        delete Designed;
        DesignWindowTest::TearDown();
    }

    Forms::TForm* Designed = nullptr;
    TComponent* A = nullptr;
    TComponent* B = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
};

TEST_F(WindowTest, AWindowIsAClientFromConstructionToDestruction) {
    auto* w = new TLogWindow(nullptr);
    EXPECT_TRUE(w->IsRegistered());
    EXPECT_EQ(DsnManager->ClientCount(), 1);
    auto* second = new TLogWindow(nullptr);
    EXPECT_EQ(DsnManager->ClientCount(), 2);
    delete w;
    EXPECT_EQ(DsnManager->ClientCount(), 1);
    // Events after the first window has gone reach the one that is left only.
    DsnManager->ItemsModified(IntfPtr<IUnknown>(Designer.get()));
    EXPECT_EQ(second->Lines, std::vector<std::string>{"FormModified"});
    delete second;
    EXPECT_EQ(DsnManager->ClientCount(), 0);
}

TEST_F(WindowTest, AModificationReportedToTheManagerReachesFormModifiedOfAnOpenWindow) {
    TLogWindow w(Forms::Application);
    w.Show();
    Designer->Modified();
    DsnManager->ItemsModified(IntfPtr<IUnknown>());  // reported by anyone, for any designer
    EXPECT_EQ(w.Lines, (std::vector<std::string>{"FormModified", "FormModified"}));
}

TEST_F(WindowTest, DesignerEventsBecomeTheWindowsOperations) {
    TLogWindow w(nullptr);
    w.SetDesigner(Designer);
    const IntfPtr<IUnknown> designer(Designer.get());

    DsnManager->ItemDeleted(Dsgnintf::MakeIPersistent(A));
    DsnManager->ItemInserted(Dsgnintf::MakeIPersistent(B));
    DsnManager->ItemsModified(designer);
    DsnManager->DesignerInitialized(designer);  // no operation of its own
    Designer->SetSelections(IntfPtr<Dsgnintf::IDesignerSelections>([&] {
        auto* l = new TDesignerSelectionList;
        l->Add(B);
        l->Add(A);
        return l;
    }()));
    DsnManager->DesignerClosed(designer);

    EXPECT_EQ(w.Lines, (std::vector<std::string>{"ComponentDeleted(A)", "ComponentInserted(B)", "FormModified",
                                                  "SelectionChanged(B,A)", "FormClosed(Form1)"}));
}

// A selection list that is not the platform's: its objects arrive through the adapters.
class TForeignList : public TInterfacedObject, public Dsgnintf::IDesignerSelections {
    CCL_CLASS(TForeignList, TInterfacedObject, Dsgnintf::IDesignerSelections)
public:
    std::vector<Classes::TPersistent*> Items;
    int Add(const IntfPtr<Dsgnintf::IPersistent>&) override { return -1; }
    bool Equals(const IntfPtr<Dsgnintf::IDesignerSelections>&) override { return false; }
    IntfPtr<Dsgnintf::IPersistent> Get(int i) override { return Dsgnintf::MakeIPersistent(Items.at(i)); }
    int GetCount() override { return static_cast<int>(Items.size()); }
};

TEST_F(WindowTest, ASelectionOfAnotherKindIsHandedOnAsThePlatformsList) {
    TLogWindow w(nullptr);
    auto* foreign = new TForeignList;
    foreign->Items = {A, B};
    DsnManager->SelectionChanged(IntfPtr<Dsgnintf::IDesignerSelections>(foreign));
    EXPECT_EQ(w.Lines, std::vector<std::string>{"SelectionChanged(A,B)"});
}

TEST_F(WindowTest, FormClosedNamesTheClosedDesignersFormWhicheverWindowListens) {
    // A window following another designer still hears that this one closed.
    Forms::TForm other(nullptr);
    other.SetName("Other");
    TLogWindow w(nullptr);
    w.SetDesigner(TFormDesigner::Create(&other));
    TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))->Close();
    EXPECT_EQ(w.Lines, std::vector<std::string>{"FormClosed(Form1)"});
    // Anything that is no designer closes no form.
    w.Lines.clear();
    DsnManager->DesignerClosed(IntfPtr<IUnknown>());
    EXPECT_EQ(w.Lines, std::vector<std::string>{"FormClosed(nil)"});
}

TEST_F(WindowTest, UnregistersFromTheServiceItRegisteredWithAfterTheGlobalChanged) {
    auto* w = new TLogWindow(nullptr);
    IntfPtr<Libintf::ICompLibService> first = Libintf::CompLib;
    Libintf::CompLib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    delete w;
    EXPECT_EQ(DsnManager->ClientCount(), 0);
    // A later pass finds no freed window (the sanitizer build would see one).
    Designer->Modified();
}

TEST_F(WindowTest, WithoutAComponentLibraryServiceAWindowHearsNothing) {
    Libintf::CompLib = nullptr;
    TLogWindow w(nullptr);
    EXPECT_FALSE(w.IsRegistered());
    EXPECT_EQ(DsnManager->ClientCount(), 0);
    Designer->Modified();
    EXPECT_TRUE(w.Lines.empty());
}

TEST_F(WindowTest, TheBaseAnswersNothingAndNamesThroughItsDesigner) {
    Dsgnwnds::TDesignWindow w(nullptr);
    EXPECT_TRUE(w.GetEditState().Empty());
    EXPECT_EQ(w.UniqueName(A), "");  // no designer yet
    w.SetDesigner(Designer);
    EXPECT_EQ(w.UniqueName(A), "Component1");
    EXPECT_EQ(w.UniqueName(nullptr), "");
    // The base's event operations do nothing, and a closing designer leaves it open.
    TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))->Close();
    w.EditAction(Dsgnintf::TEditAction::eaCut);
    EXPECT_TRUE(w.IsRegistered());
}

TEST_F(WindowTest, WindowHideAndShowBringBackOnlyAWindowTheHostHid) {
    TLogWindow shown(nullptr), hidden(nullptr);
    shown.Show();
    shown.WindowHide();
    hidden.WindowHide();
    EXPECT_FALSE(shown.Visible());
    shown.WindowShow();
    hidden.WindowShow();
    EXPECT_TRUE(shown.Visible());
    EXPECT_FALSE(hidden.Visible());
    // Shown again by someone else meanwhile: nothing to undo, and later calls start afresh.
    shown.WindowHide();
    shown.Show();
    shown.WindowShow();
    shown.Hide();
    shown.WindowShow();
    EXPECT_FALSE(shown.Visible());
}

}  // namespace
