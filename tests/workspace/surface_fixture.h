// A designed form on a design surface, in a host form the tests hand input to as a window
// system would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Clipbrd.h"
#include "Controls.h"
#include "DsnCtrl.h"
#include "FormDsgn.h"
#include "FormSurface.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TypInfo.h"

namespace surface_test {

using Classes::TComponent;
using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;

// A non-visual component, shown as an icon.
class TTicker : public TComponent {
    CCL_CLASS(TTicker, TComponent)
public:
    explicit TTicker(TComponent* owner) : TComponent(owner) {}
};

// A control of a package that draws itself: a filled box with a cross.
class TSwatch : public Controls::TGraphicControl {
    CCL_CLASS(TSwatch, Controls::TGraphicControl)
public:
    explicit TSwatch(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 40, 30); }
    // Goes up by one for each run of Paint, so a test can tell whether a render really called it
    // by comparing the count before and after.
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        // A control has a canvas only while a painter lends it one for the call, so it is fetched
        // here and not kept.
        Graphics::TCanvas* c = Canvas();
        c->Brush()->SetColor(Graphics::clYellow);
        c->Pen()->SetColor(Graphics::clMaroon);
        c->Rectangle(0, 0, Width(), Height());
        c->MoveTo(0, 0);
        c->LineTo(Width(), Height());
    }
};

// A control of a package that draws nothing.
class TBlank : public Controls::TGraphicControl {
    CCL_CLASS(TBlank, Controls::TGraphicControl)
public:
    explicit TBlank(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 60, 40); }
};

// Adds the flags one by one to an empty state; an empty list gives the same state as the `{}`
// default of the input helpers.
inline TShiftState Shift(std::initializer_list<TShiftStateFlag> flags) {
    TShiftState s;
    for (auto f : flags) s.Include(f);
    return s;
}

// Form1 (400 x 300 client) holding Button1 (16,16 75x25), Edit1 (16,56 121x21) and ScrollBox1
// (200,16 185x120) with Label1 (8,8) inside, and Ticker1, an icon at (16,200); the surface at the
// top-left corner of the shown host form.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Paired with Finalize, which is the last step of TearDown.
        Dsnctrl::UnitInfo.Initialize();
        Clipbrd::Clipboard()->Clear();
        // Reading components back from a stream, as a paste does, looks classes up by name. Only
        // names not yet known are registered and remembered, so TearDown takes back just what this
        // fixture added.
        for (TClass c : {Stdctrls::TButton::StaticClass(), Stdctrls::TEdit::StaticClass(), Stdctrls::TLabel::StaticClass(),
                         Stdctrls::TScrollBox::StaticClass(), TTicker::StaticClass(), TSwatch::StaticClass(),
                         TBlank::StaticClass()})
            if (!Classes::GetClass(c->ClassName())) {
                Classes::RegisterClass(c);
                Registered.push_back(c);
            }
        // Has no owner, so TearDown deletes it; the components made below belong to it and go with
        // it.
        Designed = new Forms::TForm(nullptr);
        Designed->SetName("Form1");
        Designed->SetClientWidth(400);
        Designed->SetClientHeight(300);
        Button = Make<Stdctrls::TButton>("Button1", Designed, 16, 16, 75, 25);
        Edit = Make<Stdctrls::TEdit>("Edit1", Designed, 16, 56, 121, 21);
        Box = Make<Stdctrls::TScrollBox>("ScrollBox1", Designed, 200, 16, 185, 120);
        Label = Make<Stdctrls::TLabel>("Label1", Box, 8, 8, 65, 17);
        Ticker = new TTicker(Designed);
        Ticker->SetName("Ticker1");
        // An icon's place is packed into one number, left in the low 16 bits and top in the high
        // ones: 16 | (200 << 16) is 13107216.
        Ticker->SetDesignInfo(16 | (200 << 16));
        Designer = Formdsgn::TFormDesigner::Create(Designed);
        Host = new Forms::TForm(nullptr);
        Host->SetClientWidth(420);
        Host->SetClientHeight(320);
        // Owned by the host form, so deleting Host deletes the surface as well.
        Surface = new Workspace::TFormSurface(Host, Designed, Designer);
        Surface->SetParent(Host);
        Surface->OnError = [this](const AnsiString& m) { Errors.push_back(m); };
        Host->Show();
    }
    // The order matters: the host and its surface go while the form and designer they refer to
    // still exist, then the designer is closed and released, then the form goes. The classes are
    // unregistered once no designed component is left.
    void TearDown() override {
        delete Host;
        Surface = nullptr;
        if (auto* d = Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))) d->Close();
        Designer = nullptr;
        delete Designed;
        for (TClass c : Registered) Classes::UnRegisterClass(c);
        Clipbrd::Clipboard()->Clear();
        Dsnctrl::UnitInfo.Finalize();
    }

    template <class T>
    T* Make(const char* name, Controls::TWinControl* parent, int l, int t, int w, int h) {
        // The owner is the form even when the parent is a container, so Designed->FindComponent
        // finds Label1 inside ScrollBox1.
        auto* c = new T(Designed);
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        // Only classes that publish a Caption or a Text get their name as text. Setting it can
        // resize a control that fits itself to its text, such as a label, hence the second
        // SetBounds.
        if (Typinfo::GetPropInfo(c, "Caption") || Typinfo::GetPropInfo(c, "Text")) c->SetText(name);
        c->SetBounds(l, t, w, h);
        return c;
    }

    // Input to the host form, in surface coordinates.
    void Click(int x, int y, TShiftState shift = {}) {
        Host->HandleMouseDown(TMouseButton::mbLeft, shift, x, y);
        Host->HandleMouseUp(TMouseButton::mbLeft, shift, x, y);
    }
    // Passes through the midpoint, so a drag has an intermediate stage before it ends. With equal
    // end points it is a click with two moves that go nowhere.
    void Drag(int x0, int y0, int x1, int y1, TShiftState shift = {}) {
        Host->HandleMouseDown(TMouseButton::mbLeft, shift, x0, y0);
        Host->HandleMouseMove(shift, (x0 + x1) / 2, (y0 + y1) / 2);
        Host->HandleMouseMove(shift, x1, y1);
        Host->HandleMouseUp(TMouseButton::mbLeft, shift, x1, y1);
    }
    void Key(std::uint16_t key, TShiftState shift = {}) {
        Host->HandleKeyDown(key, shift);
        Host->HandleKeyUp(key, shift);
    }

    // The selection's names, in order.
    std::vector<std::string> Selected() const {
        // Keeps the order of the surface's selection, which the tests compare too, and passes over
        // objects that are not components.
        std::vector<std::string> names;
        for (Classes::TPersistent* p : Surface->Selection())
            if (auto* c = System::DynCast<TComponent>(p)) names.push_back(c->Name());
        return names;
    }
    int ModifiedCount() const {
        return Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))->ModifiedCount();
    }
    // Written as left,top widthxheight, relative to the parent: Button1 starts as "16,16 75x25".
    static std::string BoundsText(const Controls::TControl* c) {
        return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
               std::to_string(c->Height());
    }

    std::vector<TClass> Registered;
    Forms::TForm* Designed = nullptr;
    Stdctrls::TButton* Button = nullptr;
    Stdctrls::TEdit* Edit = nullptr;
    Stdctrls::TScrollBox* Box = nullptr;
    Stdctrls::TLabel* Label = nullptr;
    TTicker* Ticker = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
    Forms::TForm* Host = nullptr;
    Workspace::TFormSurface* Surface = nullptr;
    std::vector<AnsiString> Errors;
};

}  // namespace surface_test
