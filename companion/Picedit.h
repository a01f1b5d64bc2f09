// Picedit: the property editors of pictures and graphics, and the component editor that opens
// a component's picture.
#pragma once

#include "Dsgnintf.h"
#include "Forms.h"
#include "Graphics.h"

namespace Picedit {

// The host's picture file dialog: asks for a picture file and answers false when the user
// cancels. The picture editor's Load asks it; without one the platform's open dialog asks
// (bitmaps).
using TOpenPictureProc = bool (*)(AnsiString& fileName);
extern TOpenPictureProc OpenPictureProc;

// The platform's picture editor, shown modally: a preview of the picture (in the middle, shrunk
// to fit), its size, Load (the file chosen through OpenPictureProc or else the platform's open
// dialog; a file that is no picture is refused with a message and changes nothing), Clear, OK
// and Cancel. OK assigns what the preview shows to `picture`; gives whether it did.
bool PictureEditorDialog(Graphics::TPicture* picture);
// The editor's form while PictureEditorDialog runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownPictureEditor() noexcept;

// A TPicture property: "(None)" when empty, otherwise "(" + the graphic's class + ")". Edit
// opens the picture editor on the first object's picture where forms can be shown modally and
// assigns what it confirms to every edited picture; headless without a driver it loads the file
// OpenPictureProc names into every edited picture (a broken file raises EInvalidGraphic and
// changes nothing). Typing an empty value or "(None)" clears the
// pictures, typing the text shown leaves them alone, other texts are refused.
class TPictureProperty : public Dsgnintf::TPropertyEditor {
    CCL_PLATFORM_CLASS(TPictureProperty, Dsgnintf::TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;

protected:
    // The text of the index-th object's graphic.
    virtual AnsiString TextAt(int index);
    // Refuses a text that neither clears nor is what every object shows.
    void CheckTyped(const AnsiString& value);
};

// A TGraphic property (a bitmap of its own, such as a glyph): as TPictureProperty, the loaded
// graphic assigned to the property's graphic.
class TGraphicProperty : public TPictureProperty {
    CCL_PLATFORM_CLASS(TGraphicProperty, TPictureProperty)
public:
    using TPictureProperty::TPictureProperty;
    void Edit() override;
    void SetValue(const AnsiString& value) override;

protected:
    AnsiString TextAt(int index) override;
};

// The component editor of components with a picture or graphic property: its default edit
// opens the first such property's editor; a component without one gets the default edit.
class TGraphicEditor : public Dsgnintf::TDefaultEditor {
    CCL_PLATFORM_CLASS(TGraphicEditor, Dsgnintf::TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
    void EditProperty(Dsgnintf::TPropertyEditor* prop, bool& continueWalk, bool& edited) override;
};

}  // namespace Picedit
