#include "Picedit.h"

namespace Picedit {

using Dsgnintf::TPropertyAttribute;
using Graphics::TGraphic;
using Graphics::TPicture;

TOpenPictureProc OpenPictureProc = nullptr;

namespace {
AnsiString GraphicText(const TGraphic* g) {
    return !g || g->Empty() ? AnsiString("(None)") : "(" + g->ClassName() + ")";
}

// The picture file the user chose, loaded; nullptr when there is no dialog or it was cancelled.
std::unique_ptr<TPicture> ChoosePicture() {
    AnsiString fileName;
    if (!OpenPictureProc || !OpenPictureProc(fileName)) return nullptr;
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

AnsiString TPictureProperty::GetValue() {
    auto* picture = System::DynCast<TPicture>(GetObjValue());
    return GraphicText(picture ? picture->Graphic() : nullptr);
}

void TPictureProperty::SetValue(const AnsiString& value) {
    if (!Sysutils::Trim(value).empty()) throw Dsgnintf::EPropertyError("Invalid property value");
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i))) target->Assign(nullptr);
    Modified();
}

void TGraphicProperty::Edit() {
    std::unique_ptr<TPicture> picture = ChoosePicture();
    if (!picture || !picture->Graphic()) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TGraphic>(GetObjValueAt(i))) target->Assign(picture->Graphic());
    Modified();
}

AnsiString TGraphicProperty::GetValue() { return GraphicText(System::DynCast<TGraphic>(GetObjValue())); }

void TGraphicProperty::SetValue(const AnsiString& value) {
    if (!Sysutils::Trim(value).empty()) throw Dsgnintf::EPropertyError("Invalid property value");
    // Only a bitmap can be emptied in place; other graphics keep their image.
    for (int i = 0; i < PropCount(); ++i)
        if (auto* bitmap = System::DynCast<Graphics::TBitmap>(GetObjValueAt(i))) bitmap->SetSize(0, 0);
    Modified();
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
