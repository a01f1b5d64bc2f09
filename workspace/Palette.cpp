/*
 * Turns the registry's pages and classes into tabs and buttons, and keeps the buttons in step with
 * the designer manager's choice. A click sends the class to the manager and leaves the button
 * alone; the manager's callbacks, relayed by a small client object, then reach ShowChoice or
 * Rebuild. FEntries ties the buttons to their classes, and the lookups and ShowChoice walk it, so
 * its pointers last until the next Rebuild. The drawing helpers leave the background colour in the
 * bottom-left pixel, where AddImage looks for the transparent colour.
 */
#include "Palette.h"

#include "DsnCtrl.h"
#include "LibReg.h"
#include "Menus.h"

namespace Workspace {

using Controls::TShiftStateFlag;
using Toolwin::TToolBar;
using Toolwin::TToolButton;

namespace {

constexpr Graphics::TColor Back = 0x00C0C0C0;  // the transparent colour of the palette's own images
constexpr Graphics::TColor Ink = 0x00000000;

// The arrow of the button that chooses no class: a mouse pointer, black with a white inside.
void DrawArrow(Graphics::TBitmap& b) {
    b.SetSize(PaletteImageSize, PaletteImageSize);
    for (int y = 0; y < PaletteImageSize; ++y)
        for (int x = 0; x < PaletteImageSize; ++x) b.SetPixel(x, y, Back);
    const int left = 8, top = 4;
    for (int row = 0; row < 12; ++row)  // the head: a right triangle, one pixel wider per row
        for (int x = 0; x <= row; ++x)
            b.SetPixel(left + x, top + row, x == 0 || x == row || row == 11 ? Ink : Graphics::TColor(0x00FFFFFF));
    // Starting at row 11 lets the tail overwrite part of the head's base line: the pixel at x = 12
    // turns white, so the arrow's inside runs on into the tail.
    for (int row = 11; row < 17; ++row) {  // the tail, slanting down to the right
        // Whole division moves the tail one pixel right per two rows: x is 11 for rows 11 and 12,
        // 12 for 13 and 14, 13 for 15 and 16.
        const int x = left + 3 + (row - 11) / 2;
        b.SetPixel(x, top + row, Ink);
        b.SetPixel(x + 1, top + row, 0x00FFFFFF);
        b.SetPixel(x + 2, top + row, Ink);
    }
}

// A class with no bitmap at all: a framed grey box.
void DrawNeutral(Graphics::TBitmap& b) {
    b.SetSize(PaletteImageSize, PaletteImageSize);
    for (int y = 0; y < PaletteImageSize; ++y)
        for (int x = 0; x < PaletteImageSize; ++x) {
            const bool edge = x == 3 || y == 3 || x == PaletteImageSize - 4 || y == PaletteImageSize - 4;
            const bool inside = x > 3 && y > 3 && x < PaletteImageSize - 4 && y < PaletteImageSize - 4;
            b.SetPixel(x, y, edge ? Ink : inside ? Graphics::TColor(0x00E0E0E0) : Back);
        }
}

// A menu's icon: a bar with two entries under it (a popup menu: a box with three entries).
void DrawMenuIcon(Graphics::TBitmap& b, bool popup) {
    // Needed for the size it gives the bitmap; the loop below paints over what it drew.
    DrawNeutral(b);
    for (int y = 0; y < PaletteImageSize; ++y)
        for (int x = 0; x < PaletteImageSize; ++x) b.SetPixel(x, y, Back);
    // The right and bottom bounds are exclusive: the bar (2, 3, 22, 9) covers x 2 to 21 and y 3 to
    // 8, so the box that starts at y = 8 shares its lower line.
    const auto box = [&](int l, int t, int r, int bottom, Graphics::TColor fill) {
        for (int y = t; y < bottom; ++y)
            for (int x = l; x < r; ++x) b.SetPixel(x, y, x == l || y == t || x == r - 1 || y == bottom - 1 ? Ink : fill);
    };
    if (!popup) box(2, 3, 22, 9, 0x00800000);  // the menu bar, dark blue
    box(popup ? 5 : 6, popup ? 4 : 8, popup ? 20 : 18, 21, 0x00FFFFFF);
    for (int row = 0; row < (popup ? 3 : 2); ++row)
        for (int x = (popup ? 8 : 9); x < (popup ? 17 : 15); ++x) b.SetPixel(x, (popup ? 8 : 12) + row * 4, Ink);
}

}  // namespace

void RegisterMenuComponents() {
    Libreg::TPackageMng* reg = Libreg::PackageMng;
    if (!reg) return;
    bool added = false;
    for (TClass cls : {Menus::TMainMenu::StaticClass(), Menus::TPopupMenu::StaticClass()}) {
        // A class already registered keeps its page and bitmap, which also makes a second call
        // harmless.
        if (reg->FindClass(cls)) continue;
        reg->AddComponents("Standard", {cls});
        // Draws straight into the bitmap the registry holds for the class.
        if (Libreg::TComponentClassInfo* info = reg->FindClass(cls))
            DrawMenuIcon(*info->Bitmap, cls == Menus::TPopupMenu::StaticClass());
        added = true;
    }
    // Told once, after both icons are drawn, because a rebuild copies the bitmaps into the image
    // list and would miss later drawing.
    if (added && Dsnctrl::DsnManager) Dsnctrl::DsnManager->PaletteChanged();
}

// The palette's side of the designer manager.
class TComponentPalette::TSelector : public TInterfacedObject, public Dsnctrl::IClassSelector {
    CCL_CLASS(TSelector, TInterfacedObject, Dsnctrl::IClassSelector)
public:
    explicit TSelector(TComponentPalette* palette) : FPalette(palette) {}
    // The manager's reference can keep this object alive after the palette is gone; from here on
    // its callbacks do nothing.
    void Forget() noexcept { FPalette = nullptr; }
    void ComponentClassChanged() override {
        if (FPalette) FPalette->ShowChoice();
    }
    void PaletteChanged() override {
        if (FPalette) FPalette->Rebuild();
    }

private:
    TComponentPalette* FPalette;
};

TComponentPalette::TComponentPalette(Classes::TComponent* owner) : TPageControl(owner) {
    FImages = new Imglist::TCustomImageList(this);
    FImages->SetWidth(PaletteImageSize);
    FImages->SetHeight(PaletteImageSize);
    auto* selector = new TSelector(this);
    FSelector = IntfPtr<IUnknown>(static_cast<Dsnctrl::IClassSelector*>(selector));
    // The one place that registers the client, so the manager must exist by now for the palette to
    // hear of changes.
    if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->AddClient(FSelector);
    Rebuild();
}

TComponentPalette::~TComponentPalette() {
    if (FSelector) {
        // The casts retrace the path by which the constructor stored the pointer, through
        // IClassSelector; another route could give a wrong address. Forgetting comes before
        // RemoveClient, so a callback during the removal finds no palette.
        static_cast<TSelector*>(static_cast<Dsnctrl::IClassSelector*>(FSelector.get()))->Forget();
        if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->RemoveClient(FSelector);
    }
}

// Brings the bitmap to one cell and masks it. A 16 x 16 bitmap gives pixel (0, 15) as its clear
// colour, which fills columns and rows 16 to 23; pixel (0, 23) of the cell then has that colour
// too, so the mask covers the filling as well.
int TComponentPalette::AddImage(const Graphics::TBitmap* bitmap) {
    Graphics::TBitmap image;
    if (!bitmap || bitmap->Empty()) DrawNeutral(image);
    else {
        // The bitmap's top-left part in a cell of the list; its transparent colour (the bottom-left
        // pixel, as palette bitmaps have it) fills what it does not cover.
        const Graphics::TColor clear = bitmap->Pixel(0, bitmap->Height() - 1);
        image.SetSize(PaletteImageSize, PaletteImageSize);
        for (int y = 0; y < PaletteImageSize; ++y)
            for (int x = 0; x < PaletteImageSize; ++x)
                image.SetPixel(x, y, x < bitmap->Width() && y < bitmap->Height() ? bitmap->Pixel(x, y) : clear);
    }
    const Graphics::TColor clear = image.Pixel(0, PaletteImageSize - 1);
    Graphics::TBitmap mask;
    mask.SetSize(PaletteImageSize, PaletteImageSize);
    // White marks the transparent pixels. The test is by colour alone, so pixels of the clear
    // colour inside the drawing become transparent too.
    for (int y = 0; y < PaletteImageSize; ++y)
        for (int x = 0; x < PaletteImageSize; ++x)
            if (image.Pixel(x, y) == clear) mask.SetPixel(x, y, 0x00FFFFFF);
    return FImages->Add(&image, &mask);
}

// Frees the buttons together with the handlers they carry, so it must not run from inside a
// button's click.
void TComponentPalette::Rebuild() {
    // Kept as text, since the sheet itself is deleted below.
    const AnsiString shown = ActivePage() ? ActivePage()->Caption() : AnsiString();
    // Children go before their parents: buttons, then bars, then sheets.
    for (const TEntry& e : FEntries) delete e.Button;
    FEntries.clear();
    for (TToolBar* bar : FBars) delete bar;
    FBars.clear();
    while (PageCount() > 0) delete Pages(PageCount() - 1);
    // Image indices start again at 0, which the new buttons rely on.
    FImages->Clear();
    ++FBuildCount;

    Graphics::TBitmap arrow;
    DrawArrow(arrow);
    const int arrowIndex = AddImage(&arrow);

    const Libreg::TPackageMng* reg = Libreg::PackageMng;
    if (!reg) return;
    const Classes::TStringList* pages = reg->GetPages();
    Comctrls::TTabSheet* toShow = nullptr;
    for (int p = 0; p < pages->Count(); ++p) {
        const AnsiString page = pages->Get(p);
        std::vector<const Libreg::TComponentClassInfo*> classes;
        // Going through the whole registry for each page keeps the classes in registration order.
        for (int i = 0; i < reg->GetCount(); ++i) {
            const Libreg::TComponentClassInfo* info = reg->Get(i);
            if (info->Page == page && info->CompClass && !reg->IsNoIcon(info->CompClass)) classes.push_back(info);
        }
        if (classes.empty()) continue;
        auto* sheet = new Comctrls::TTabSheet(this);
        sheet->SetCaption(page);
        sheet->SetPageControl(this);
        auto* bar = new TToolBar(this);
        bar->SetParent(sheet);
        bar->SetEdgeBorders({});
        bar->SetImages(FImages);
        bar->SetButtonWidth(PaletteButtonSize);
        bar->SetButtonHeight(PaletteButtonSize);
        bar->Flat = true;
        FBars.push_back(bar);
        // The references captured here serve this pass of the loop; the button's handlers outlive
        // it and therefore hold the class by value.
        const auto add = [&](TClass cls, int image, const AnsiString& hint) {
            auto* button = new TToolButton(this);
            button->SetParent(bar);
            button->SetImageIndex(image);
            button->SetHint(hint);
            button->SetShowHint(true);
            // A click brings no shift state, so the press before it records the keys.
            button->OnMouseDown = [this](TObject*, Controls::TMouseButton, Controls::TShiftState shift, int, int) {
                FPressShift = shift;
            };
            button->OnClick = [this, cls](TObject*) {
                // The arrow has no class, so Shift has no effect on it.
                Choose(cls, cls && FPressShift.Contains(TShiftStateFlag::ssShift));
            };
            // A second press soon after a click elsewhere comes as a double click, which is
            // no click of the button: it chooses all the same.
            button->OnDblClick = button->OnClick;
            FEntries.push_back({button, cls});
        };
        add(nullptr, arrowIndex, "Arrow");
        for (const Libreg::TComponentClassInfo* info : classes)
            add(info->CompClass, AddImage(info->Bitmap), info->CompClass->ClassName());
        if (page == shown) toShow = sheet;
    }
    if (!toShow && PageCount() > 0) toShow = Pages(0);
    if (toShow) SetActivePage(toShow);
    PlaceBars();
    // The new buttons know nothing of a choice made earlier; this takes it from the manager.
    ShowChoice();
    Invalidate();
}

void TComponentPalette::Choose(TClass cls, bool several) {
    Dsnctrl::TDesignerManager* m = Dsnctrl::DsnManager;
    if (!m) return;
    // The flag first: clearing the class turns it off again, and a class chosen keeps it.
    m->SetMultiCreate(several);
    m->SetComponentClass(cls);
}

// With no class chosen, or no manager, the value compared is nullptr, which is the arrows' entry:
// the arrow on each sheet goes down. Choosing a class lifts them all and presses that class's
// button. Buttons already in the right state are not redrawn.
void TComponentPalette::ShowChoice() {
    const TClass chosen = Dsnctrl::DsnManager ? Dsnctrl::DsnManager->ComponentClass() : nullptr;
    for (const TEntry& e : FEntries) {
        const bool down = e.Class == chosen;
        if (e.Button->Down() != down) {
            e.Button->SetDown(down);
            e.Button->Invalidate();
        }
    }
}

TToolButton* TComponentPalette::ButtonOf(TClass cls) const {
    // Without this test nullptr would match the first sheet's arrow.
    if (!cls) return nullptr;
    for (const TEntry& e : FEntries)
        if (e.Class == cls) return e.Button;
    return nullptr;
}

TToolButton* TComponentPalette::ArrowOf(const Comctrls::TTabSheet* sheet) const {
    // A button's parent is its bar, and the bar's parent is the sheet.
    for (const TEntry& e : FEntries)
        if (!e.Class && e.Button->Parent() && e.Button->Parent()->Parent() == sheet) return e.Button;
    return nullptr;
}

TClass TComponentPalette::ClassOf(const TToolButton* button) const {
    for (const TEntry& e : FEntries)
        if (e.Button == button) return e.Class;
    return nullptr;
}

void TComponentPalette::SetBounds(int left, int top, int width, int height) {
    // The base goes first, because PlaceBars reads the width of the sheets.
    TPageControl::SetBounds(left, top, width, height);
    PlaceBars();
}

void TComponentPalette::PlaceBars() {
    for (TToolBar* bar : FBars)
        if (bar->Parent()) bar->SetBounds(0, 0, bar->Parent()->Width(), PaletteButtonSize + 2);
}

}  // namespace Workspace
