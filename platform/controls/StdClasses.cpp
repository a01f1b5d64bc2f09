/*
 * Hands streaming one list of class records gathered from the units for forms, controls, menus,
 * actions and image lists, so that a single call covers them.
 */
#include "StdClasses.h"

#include "ActnList.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "PageCtrl.h"
#include "StdCtrls.h"
#include "ToolWin.h"

namespace Stdclasses {

// Keeps no state or guard of its own, so a second call simply passes the same list again. A new
// class that form files may name belongs in this list as well as in its own unit's initialiser;
// otherwise a program linked unit by unit may leave that unit out.
void RegisterStandardClasses() {
    // The same classes each unit registers from its own initialiser; naming them here links
    // the units, so that their initialisers run too.
    Classes::RegisterClasses({Forms::TForm::StaticClass(),
                              Stdctrls::TLabel::StaticClass(), Stdctrls::TButton::StaticClass(),
                              Stdctrls::TCheckBox::StaticClass(), Stdctrls::TEdit::StaticClass(),
                              Stdctrls::TMemo::StaticClass(), Stdctrls::TComboBox::StaticClass(),
                              Stdctrls::TScrollBox::StaticClass(), Extctrls::TSplitter::StaticClass(),
                              Toolwin::TToolBar::StaticClass(), Toolwin::TToolButton::StaticClass(),
                              Actnlist::TActionList::StaticClass(), Actnlist::TAction::StaticClass(),
                              Menus::TMainMenu::StaticClass(), Menus::TPopupMenu::StaticClass(),
                              Menus::TMenuItem::StaticClass(), Comctrls::TPageControl::StaticClass(),
                              Comctrls::TTabSheet::StaticClass(), Comctrls::TTreeView::StaticClass(),
                              Comctrls::TListView::StaticClass(), Imglist::TImageList::StaticClass()});
}

}  // namespace Stdclasses
