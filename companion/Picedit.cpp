#include "Picedit.h"

#include "Dialogs.h"
#include "Forms.h"

namespace Picedit {

using Dsgnintf::TPropertyAttribute;
using Sysutils::Format;
using Graphics::TGraphic;
using Graphics::TPicture;

TOpenPictureProc OpenPictureProc = nullptr;

namespace {
AnsiString GraphicText(const TGraphic* g) {
    return !g || g->Empty() ? AnsiString("(None)") : "(" + g->ClassName() + ")";
}

// Whether a typed text asks for no graphic: empty, or the text an empty one shows.
bool MeansNone(const AnsiString& text) {
    const AnsiString t = Sysutils::Trim(text);
    return t.empty() || Sysutils::SameText(t, "(None)");
}

// The platform's open dialog, where the host installs no picture dialog of its own.
bool OpenWithPlatformDialog(AnsiString& fileName) {
    Dialogs::TFileDialogOptions o;
    o.Title = "Load Picture";
    o.Filter = "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
    if (!Dialogs::OpenFileDialog(o)) return false;
    fileName = o.FileName;
    return true;
}

// The picture file the user chose, loaded; nullptr when there is no dialog or it was cancelled.
std::unique_ptr<TPicture> ChoosePicture() {
    AnsiString fileName;
    TOpenPictureProc dialog = OpenPictureProc;
    if (!dialog && Forms::ModalInputAvailable()) dialog = &OpenWithPlatformDialog;
    if (!dialog || !dialog(fileName)) return nullptr;
    auto picture = std::make_unique<TPicture>();
    picture->LoadFromFile(fileName);
    return picture;
}
}  // namespace

void TPictureProperty::Edit() {
    std::unique_ptr<TPicture> picture = ChoosePicture();
    if (!picture) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i))) target->Assign(picture.get());
    Modified();
}

Dsgnintf::TPropertyAttributes TPictureProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paDialog};
}

bool TPictureProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (TextAt(i) != TextAt(0)) return false;
    return true;
}

AnsiString TPictureProperty::GetValue() { return TextAt(0); }

AnsiString TPictureProperty::TextAt(int index) {
    auto* picture = System::DynCast<TPicture>(GetObjValueAt(index));
    return GraphicText(picture ? picture->Graphic() : nullptr);
}

void TPictureProperty::CheckTyped(const AnsiString& value) {
    if (MeansNone(value)) return;
    // The text shown typed back leaves the graphics as they are; anything else is a file's work.
    for (int i = 0; i < PropCount(); ++i)
        if (!Sysutils::SameText(Sysutils::Trim(value), TextAt(i)))
            throw Dsgnintf::EPropertyError(Format("'%s' is no picture: load one with the dialog or clear it", {value}));
}

void TPictureProperty::SetValue(const AnsiString& value) {
    CheckTyped(value);
    if (!MeansNone(value)) return;
    bool changed = false;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i)); target && target->Graphic()) {
            target->Assign(nullptr);
            changed = true;
        }
    if (changed) Modified();
}

void TGraphicProperty::Edit() {
    std::unique_ptr<TPicture> picture = ChoosePicture();
    if (!picture || !picture->Graphic()) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TGraphic>(GetObjValueAt(i))) target->Assign(picture->Graphic());
    Modified();
}

AnsiString TGraphicProperty::TextAt(int index) { return GraphicText(System::DynCast<TGraphic>(GetObjValueAt(index))); }

void TGraphicProperty::SetValue(const AnsiString& value) {
    CheckTyped(value);
    if (!MeansNone(value)) return;
    // Only a bitmap can be emptied in place; other graphics keep their image.
    bool changed = false;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* bitmap = System::DynCast<Graphics::TBitmap>(GetObjValueAt(i)); bitmap && !bitmap->Empty()) {
            bitmap->SetSize(0, 0);
            changed = true;
        }
    if (changed) Modified();
}

void TGraphicEditor::EditProperty(Dsgnintf::TPropertyEditor* prop, bool& continueWalk, bool& edited) {
    if (!prop->InheritsFrom(TPictureProperty::StaticClass())) return;
    prop->Edit();
    edited = true;
    continueWalk = false;
}

// The records of the classes Picedit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TPictureProperty);
CCL_DEFINE_CLASS(TGraphicProperty);
CCL_DEFINE_CLASS(TGraphicEditor);

}  // namespace Picedit
