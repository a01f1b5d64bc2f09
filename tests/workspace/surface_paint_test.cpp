// Controls that draw themselves: the canvas a painter lends to their Paint, what a designed
// control that draws nothing shows, and the sample packages' own controls on a designed form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "ControlPaint.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "Modules.h"
#include "Paint.h"
#include "SysUtils.h"
#include "surface_fixture.h"

using namespace surface_test;

namespace {

// Draws past its bounds on every side, and remembers what it was given.
class TSpill : public Controls::TGraphicControl {
    CCL_CLASS(TSpill, Controls::TGraphicControl)
public:
    explicit TSpill(TComponent* owner) : TGraphicControl(owner) {}
    Windows::TRect Clip;
    int TextHeight = 0;

protected:
    void Paint() override {
        Clip = Canvas()->ClipRect();
        TextHeight = Canvas()->TextHeight("Ag");
        Canvas()->Brush()->SetColor(Graphics::clRed);
        Canvas()->FillRect({-10, -10, Width() + 10, Height() + 10});
        Canvas()->Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
        Canvas()->FillRect({0, 0, 5, 5});  // a clear brush fills nothing
    }
};

// A container that draws a blue face; its children come over it.
class TPanelLike : public Controls::TCustomControl {
    CCL_CLASS(TPanelLike, Controls::TCustomControl)
public:
    explicit TPanelLike(TComponent* owner) : TCustomControl(owner) {}

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(Graphics::clBlue);
        Canvas()->FillRect({0, 0, Width(), Height()});
    }
};

// A control class the paint routines do not know, which draws nothing of its own.
class TOpaque : public Controls::TControl {
    CCL_CLASS(TOpaque, Controls::TControl)
public:
    explicit TOpaque(TComponent* owner) : TControl(owner) {}
};

template <class T>
T* Put(Forms::TForm* form, Controls::TWinControl* parent, const char* name, int l, int t, int w, int h) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

Graphics::TColor Face() { return Paint::ColorToRGB(Graphics::clBtnFace); }
Graphics::TColor Shadow() { return Paint::ColorToRGB(Graphics::clBtnShadow); }

// Counts the pixels of `r` that are not `colour`.
int Differing(const Graphics::TBitmap& b, const Windows::TRect& r, Graphics::TColor colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += b.Pixel(x, y) != colour;
    return n;
}

class OwnDrawingTest : public testing::Test {
protected:
    void SetUp() override {
        Form = new Forms::TForm(nullptr);
        Form->SetName("Form1");
        Form->SetClientWidth(200);
        Form->SetClientHeight(120);
    }
    void TearDown() override {
        if (Designer)
            if (auto* d = Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))) d->Close();
        Designer = nullptr;
        delete Form;
    }
    // The form's client area as the paint routines draw it.
    const Graphics::TBitmap& Client() {
        Paint::PaintClient(*Form, Picture);
        return Picture;
    }
    Graphics::TBitmap Picture;
    Forms::TForm* Form = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
};

TEST_F(OwnDrawingTest, PaintDrawsInItsOwnCoordinatesCutOffAtItsBoundsWithTheCanvasOnlyLent) {
    auto* spill = Put<TSpill>(Form, Form, "Spill1", 40, 30, 20, 10);
    EXPECT_EQ(spill->Canvas(), nullptr);
    const Graphics::TBitmap& b = Client();
    EXPECT_EQ(spill->Canvas(), nullptr) << "taken back after the paint";
    EXPECT_EQ(spill->Clip, (Windows::TRect{0, 0, 20, 10}));
    Graphics::TBitmap scratch;
    scratch.SetSize(1, 1);
    Paint::TCanvas measure(scratch);
    measure.Font.Size = spill->Font()->Size();
    EXPECT_EQ(spill->TextHeight, measure.TextHeight("Ag")) << "measured in the control's font";
    EXPECT_EQ(Differing(b, {40, 30, 60, 40}, Graphics::clRed), 0) << "all of its bounds, the clear fill left out";
    // Not a pixel around it.
    EXPECT_EQ(b.Pixel(39, 35), Face());
    EXPECT_EQ(b.Pixel(60, 35), Face());
    EXPECT_EQ(b.Pixel(50, 29), Face());
    EXPECT_EQ(b.Pixel(50, 40), Face());
}

TEST_F(OwnDrawingTest, AContainerPaintsItselfAndThenItsChildrenOverIt) {
    auto* panel = Put<TPanelLike>(Form, Form, "Panel1", 10, 10, 100, 80);
    Put<TSpill>(Form, panel, "Spill1", 10, 10, 20, 20);
    const Graphics::TBitmap& b = Client();
    EXPECT_EQ(b.Pixel(12, 12), Graphics::clBlue);
    EXPECT_EQ(b.Pixel(25, 25), Graphics::clRed);
    EXPECT_EQ(Differing(b, {20, 20, 40, 40}, Graphics::clRed), 0);
}

TEST_F(OwnDrawingTest, ADesignedControlThatDrawsNothingShowsAFrameWithItsName) {
    Put<TBlank>(Form, Form, "Blank1", 10, 10, 80, 30);
    Put<TOpaque>(Form, Form, "Opaque1", 100, 10, 80, 30);
    // At run time the blank one leaves its place as it is; the unknown class is the framed
    // box with its caption it always was.
    const Graphics::TBitmap& run = Client();
    EXPECT_EQ(Differing(run, {10, 10, 90, 40}, Face()), 0);
    EXPECT_EQ(run.Pixel(100, 10), Shadow());
    EXPECT_EQ(run.Pixel(101, 10), Shadow());

    Designer = Formdsgn::TFormDesigner::Create(Form);
    const Graphics::TBitmap& designed = Client();
    for (const Windows::TRect& r : {Windows::TRect{10, 10, 90, 40}, Windows::TRect{100, 10, 180, 40}}) {
        SCOPED_TRACE(r.Left);
        // A dashed frame: every other pixel of the edge, the inside the form's face but for the name.
        EXPECT_EQ(designed.Pixel(r.Left, r.Top), Shadow());
        EXPECT_EQ(designed.Pixel(r.Left + 1, r.Top), Face());
        EXPECT_EQ(designed.Pixel(r.Left + 2, r.Top), Shadow());
        EXPECT_EQ(designed.Pixel(r.Left, r.Bottom - 2), Shadow());
        EXPECT_GT(Differing(designed, {r.Left + 4, r.Top + 3, r.Left + 40, r.Top + 16}, Face()), 20) << "the name";
        EXPECT_EQ(Differing(designed, {r.Left + 2, r.Top + 18, r.Right - 2, r.Bottom - 2}, Face()), 0);
    }
}

// The sample packages' own controls, loaded as a host loads them: a gauge draws its bar and
// percentage, a data text without data shows its name while it is designed.
TEST(SamplePackagePaint, TheSampleControlsDrawThemselves) {
    static std::vector<TClass> registered;
    registered.clear();
    const Classes::TRegisterComponentsProc before = Classes::RegisterComponentsProc;
    Classes::RegisterComponentsProc = [](const AnsiString&, const Classes::TComponentClass* classes, int high) {
        for (int i = 0; i <= high; ++i) registered.push_back(classes[i]);
    };
    std::vector<HMODULE> modules;
    for (const auto& [file, unit] : {std::pair{"libSampleExtras.so", "Gauges"}, std::pair{"libSampleData.so", "DbCtls"}}) {
        HMODULE m = Sysutils::LoadPackage(std::string(VOSTEL_BIN_DIR) + "/" + file);
        ASSERT_NE(m, 0u) << file;
        modules.push_back(m);
        auto proc = reinterpret_cast<void (*)()>(Windows::GetProcAddress(m, System::RegisterProcName(unit).c_str()));
        ASSERT_NE(proc, nullptr) << unit;
        proc();
    }
    Classes::RegisterComponentsProc = before;
    const auto find = [&](const char* name) -> TClass {
        for (TClass c : registered)
            if (c->ClassName() == name) return c;
        return nullptr;
    };
    TClass gaugeClass = find("TGauge");
    TClass textClass = find("TDBText");
    ASSERT_NE(gaugeClass, nullptr);
    ASSERT_NE(textClass, nullptr);
    EXPECT_TRUE(gaugeClass->InheritsFrom(Controls::TGraphicControl::StaticClass()));
    EXPECT_TRUE(textClass->InheritsFrom(Controls::TGraphicControl::StaticClass()));
    {
        auto* form = new Forms::TForm(nullptr);
        form->SetName("Form1");
        form->SetClientWidth(200);
        form->SetClientHeight(120);
        auto* gauge = static_cast<Controls::TControl*>(gaugeClass->Create(form));
        gauge->SetName("Gauge1");
        gauge->SetParent(form);
        gauge->SetBounds(10, 10, 100, 24);
        auto* text = static_cast<Controls::TControl*>(textClass->Create(form));
        text->SetName("DBText1");
        text->SetParent(form);
        text->SetBounds(10, 50, 80, 17);
        IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form);
        Graphics::TBitmap b;
        Paint::PaintClient(*form, b);
        // The gauge: a black frame, white inside, the percentage ("0%") in black in the middle.
        EXPECT_EQ(b.Pixel(10, 10), Graphics::clBlack);
        EXPECT_EQ(b.Pixel(109, 33), Graphics::clBlack);
        EXPECT_EQ(b.Pixel(12, 12), Graphics::clWhite);
        EXPECT_GT(Differing(b, {50, 14, 70, 30}, Graphics::clWhite), 5);
        // The data text: its own colour behind its name, no design frame.
        const Graphics::TColor window = Paint::ColorToRGB(Graphics::clWindow);
        EXPECT_EQ(b.Pixel(10, 50), window);
        EXPECT_GT(Differing(b, {10, 50, 90, 67}, window), 20);
        Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(designer.get()))->Close();
        designer = nullptr;
        delete form;
    }
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) Sysutils::UnloadPackage(*it);
}

}  // namespace
