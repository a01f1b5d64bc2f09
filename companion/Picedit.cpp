/*
 * Lets the user load, view and clear the images held by picture and graphic properties. Edit
 * gathers the new image in a separate TPicture, through the modal editor or a bare file dialog,
 * then assigns it to the selected objects and reports Modified once. Because the targets are
 * touched last, a cancelled dialog or a file that fails to load leaves them as they were. Typed
 * text goes through CheckTyped and can clear an image but not load one.
 */
#include "Picedit.h"

#include <memory>
#include <string>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace Picedit {

using Dsgnintf::TPropertyAttribute;
using Sysutils::Format;
using Graphics::TGraphic;
using Graphics::TPicture;

TOpenPictureProc OpenPictureProc = nullptr;

namespace {
// A missing graphic and an empty one read the same, "(None)"; a filled bitmap reads "(TBitmap)".
AnsiString GraphicText(const TGraphic* g) {
    return !g || g->Empty() ? AnsiString("(None)") : "(" + g->ClassName() + ")";
}

// Whether a typed text asks for no graphic: empty, or the text an empty one shows.
bool MeansNone(const AnsiString& text) {
    // Blanks around the text and its case do not matter: " (none) " counts as none.
    const AnsiString t = Sysutils::Trim(text);
    return t.empty() || Sysutils::SameText(t, "(None)");
}

// The platform's open dialog, where the host installs no picture dialog of its own.
bool OpenWithPlatformDialog(AnsiString& fileName) {
    Dialogs::TFileDialogOptions o;
    o.Title = "Load Picture";
    o.Filter = "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
    // On cancel the caller's file name is left untouched.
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
    // A load error is not caught here: it passes through Edit to its caller before a target has
    // been assigned.
    picture->LoadFromFile(fileName);
    return picture;
}

Forms::TCustomForm* ShownEditor = nullptr;

// Gives width before height, as in "32 x 16".
AnsiString SizeText(const TPicture& p) {
    return p.Empty() ? AnsiString("(None)") : std::to_string(p.Width()) + " x " + std::to_string(p.Height());
}
}  // namespace

Forms::TCustomForm* ShownPictureEditor() noexcept { return ShownEditor; }

// Runs the editor on a copy held by the preview image. The caller's picture is written on OK
// alone, so false means it is unchanged. A null `picture` starts with an empty preview and gets no
// result.
bool PictureEditorDialog(TPicture* picture) {
    auto* form = new Forms::TForm(Forms::Application);
    // The controls are created with the form as owner, so freeing the form frees them too, on each
    // way out.
    const std::unique_ptr<Forms::TForm> owned(form);
    form->SetName("PictureEditorDlg");
    form->SetCaption("Picture Editor");
    form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    form->SetPosition(Forms::TPosition::poScreenCenter);
    form->SetColor(Graphics::clBtnFace);
    // A client area of 356 x 248 inside the window's frame (4-pixel edge, 18-pixel caption bar).
    form->SetBounds(0, 0, 356 + 8, 248 + 8 + 18 + 1);
    auto* frame = new Stdctrls::TScrollBox(form);
    frame->SetName("PreviewBox");
    frame->SetParent(form);
    frame->SetBounds(8, 8, 256, 208);
    frame->SetColor(Graphics::clWindow);
    auto* image = new Extctrls::TImage(form);
    image->SetName("Preview");
    image->SetParent(frame);
    image->SetBounds(0, 0, 256 - 4, 208 - 4);
    image->SetCenter(true);
    image->SetProportional(true);
    if (picture) image->Picture()->Assign(picture);
    auto* size = new Stdctrls::TLabel(form);
    size->SetName("SizeLabel");
    size->SetParent(form);
    size->SetBounds(8, 226, 256, 13);
    // Set by hand, since the first Assign ran before OnChange was installed.
    size->SetCaption(SizeText(*image->Picture()));
    // Load and Clear both change the preview's picture, so this one handler keeps the image and
    // the size text in step with it.
    image->Picture()->OnChange = [image, size](TObject*) {
        image->Invalidate();
        size->SetCaption(SizeText(*image->Picture()));
    };
    const auto button = [form](const char* name, const char* caption, int top) {
        auto* b = new Stdctrls::TButton(form);
        b->SetName(name);
        b->SetParent(form);
        b->SetBounds(273, top, 75, 25);
        b->SetCaption(caption);
        return b;
    };
    Stdctrls::TButton* load = button("LoadButton", "&Load...", 8);
    Stdctrls::TButton* clear = button("ClearButton", "&Clear", 39);
    Stdctrls::TButton* ok = button("OKButton", "OK", 184);
    Stdctrls::TButton* cancel = button("CancelButton", "Cancel", 215);
    ok->SetDefault(true);
    ok->SetModalResult(Forms::mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(Forms::mrCancel);
    load->OnClick = [image, form](TObject*) {
        AnsiString fileName;
        // The host's dialog is looked up at each click, with the platform's as the fallback.
        TOpenPictureProc dialog = OpenPictureProc ? OpenPictureProc : &OpenWithPlatformDialog;
        if (!dialog(fileName)) return;
        // The file is read into a local picture, so a failed load cannot damage the preview.
        TPicture loaded;
        try {
            loaded.LoadFromFile(fileName);
        } catch (const Sysutils::Exception& e) {
            // The preview keeps what it showed.
            Windows::MessageBoxA(0, (fileName + "\n" + e.Message()).c_str(), form->Caption().c_str(),
                                 Windows::MB_OK | Windows::MB_ICONWARNING);
            return;
        }
        image->Picture()->Assign(&loaded);
    };
    // An emptied preview is a valid result: OK then hands an empty picture back to the caller.
    clear->OnClick = [image](TObject*) { image->Picture()->Assign(nullptr); };
    // Focus waits for OnShow because a control cannot take it while its window is hidden.
    form->OnShow = [load](TObject*) { load->SetFocus(); };
    ShownEditor = form;
    // Declared after `owned` and so destroyed before it: ShownEditor is cleared before the form is
    // freed, even if ShowModal throws.
    struct Done {
        ~Done() { ShownEditor = nullptr; }
    } done;
    // Cancel and each other way of closing end here, before the copy back.
    if (form->ShowModal() != Forms::mrOk) return false;
    if (picture) picture->Assign(image->Picture());
    return true;
}

void TPictureProperty::Edit() {
    if (Forms::ModalInputAvailable()) {
        // With several objects selected, the first one's picture fills the dialog, and OK gives
        // the result to all of them, even where they differed before.
        auto* first = System::DynCast<TPicture>(GetObjValueAt(0));
        // The dialog works on this copy, so cancelling needs no undoing.
        TPicture edited;
        if (first) edited.Assign(first);
        if (!PictureEditorDialog(&edited)) return;
        for (int i = 0; i < PropCount(); ++i)
            if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i))) target->Assign(&edited);
        // Reported once after the loop, so that several objects make one change.
        Modified();
        return;
    }
    // Without modal input there is no editor to show, and a file name from the host's dialog, if
    // one is installed, is enough.
    std::unique_ptr<TPicture> picture = ChoosePicture();
    if (!picture) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i))) target->Assign(picture.get());
    Modified();
}

Dsgnintf::TPropertyAttributes TPictureProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paDialog};
}

// Compares the shown texts, not the images: two different bitmaps both read "(TBitmap)" and count
// as equal.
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

// Throws before anything is changed. "(TBitmap)" passes if each selected object shows just that;
// "photo.bmp" raises the error, and so does "(TBitmap)" when one of the objects shows "(None)".
void TPictureProperty::CheckTyped(const AnsiString& value) {
    if (MeansNone(value)) return;
    // The text shown typed back leaves the graphics as they are; anything else is a file's work.
    for (int i = 0; i < PropCount(); ++i)
        if (!Sysutils::SameText(Sysutils::Trim(value), TextAt(i)))
            throw Dsgnintf::EPropertyError(Format("'%s' is no picture: load one with the dialog or clear it", {value}));
}

void TPictureProperty::SetValue(const AnsiString& value) {
    CheckTyped(value);
    // What passed the check without meaning none is the shown text typed back, so nothing is to be
    // done.
    if (!MeansNone(value)) return;
    // Clearing objects that hold no graphic is no change and must not be reported as one.
    bool changed = false;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<TPicture>(GetObjValueAt(i)); target && target->Graphic()) {
            target->Assign(nullptr);
            changed = true;
        }
    if (changed) Modified();
}

void TGraphicProperty::Edit() {
    if (Forms::ModalInputAvailable()) {
        TPicture edited;
        // An empty graphic is not copied, so the dialog opens on an empty picture.
        if (auto* first = System::DynCast<TGraphic>(GetObjValueAt(0)); first && !first->Empty()) edited.Assign(first);
        if (!PictureEditorDialog(&edited)) return;
        // Cleared: the bitmaps are emptied in place, as typing "(None)" does.
        if (edited.Empty()) {
            // SetValue reports Modified itself when a bitmap was emptied, hence the return.
            SetValue("");
            return;
        }
        // The image is assigned into the graphic objects already there; the property's objects are
        // not replaced.
        for (int i = 0; i < PropCount(); ++i)
            if (auto* target = System::DynCast<TGraphic>(GetObjValueAt(i))) target->Assign(edited.Graphic());
        Modified();
        return;
    }
    std::unique_ptr<TPicture> picture = ChoosePicture();
    // A picture that holds no graphic after loading changes nothing.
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
    // Bitmaps already empty are skipped, so clearing twice reports one change.
    for (int i = 0; i < PropCount(); ++i)
        if (auto* bitmap = System::DynCast<Graphics::TBitmap>(GetObjValueAt(i)); bitmap && !bitmap->Empty()) {
            bitmap->SetSize(0, 0);
            changed = true;
        }
    if (changed) Modified();
}

// Opens the first picture property the walk offers and ends the walk there, so that one dialog
// appears. For other properties both flags keep their values and the walk goes on.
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
