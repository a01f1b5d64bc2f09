// Form classes built from their form resources: a design window with every control, whose
// handlers write what they hear into its Log, and three forms whose resources are broken.
#include "ComCtrls.h"
#include "Dsgnwnds.h"
#include "Forms.h"
#include "Modules.h"
#include "TypInfo.h"

namespace Everyform {

// The handlers share one Log, so its text shows both which events arrived and in what order.
class TEveryControlForm : public Dsgnwnds::TDesignWindow {
    CCL_CLASS(TEveryControlForm, Dsgnwnds::TDesignWindow)
public:
    // Log is already constructed when the body runs, so a handler called while the resource is
    // being read can write to it.
    explicit TEveryControlForm(Classes::TComponent* owner) : TDesignWindow(owner) { ReadFormResource(); }

    AnsiString Log;

    // Logged without a sender name. Setting caFree makes closing destroy the form, so Log has to
    // be read before that.
    void FormClose(TObject*, Forms::TCloseAction& action) {
        Hear("FormClose", nullptr);
        action = Forms::TCloseAction::caFree;
    }
    // The node may be null, which is logged as nil: a sender named Tree1 gives
    // "TreeViewChange:Tree1(nil)".
    void TreeViewChange(TObject* sender, Comctrls::TTreeNode* node) {
        Hear("TreeViewChange", sender);
        Log += "(" + (node ? node->Text() : AnsiString("nil")) + ")";
    }
    void ListViewChange(TObject* sender, Comctrls::TListItem*, Comctrls::TItemChange) { Hear("ListViewChange", sender); }
    // The key is logged before it is examined, so a swallowed 'x' still leaves an entry. Zeroing
    // the reference tells the caller that the key has been dealt with.
    void ViewKeyPress(TObject* sender, char& key) {
        Hear("KeyPress", sender);
        if (key == 'x') key = 0;  // swallowed
    }
    void ActionExecute(TObject* sender) { Hear("Execute", sender); }
    void MenuClick(TObject* sender) { Hear("Click", sender); }

private:
    // Entries are separated by single spaces, with none before the first. The name is added only
    // if the sender is a component: two clicks on Item1 give "Click:Item1 Click:Item1".
    void Hear(const char* what, TObject* sender) {
        if (!Log.empty()) Log += " ";
        Log += what;
        if (auto* c = System::DynCast<Classes::TComponent>(sender)) Log += ":" + c->Name();
    }
};

CCL_PUBLISHED(TEveryControlForm) {
    // Readable as a property, but kept out of streamed output.
    Property("Log", &TEveryControlForm::Log).Stored(false);
    // A form resource refers to its handlers by name, so each string must match the name used
    // there.
    Method<&TEveryControlForm::FormClose>("FormClose");
    Method<&TEveryControlForm::TreeViewChange>("TreeViewChange");
    Method<&TEveryControlForm::ListViewChange>("ListViewChange");
    Method<&TEveryControlForm::ViewKeyPress>("ViewKeyPress");
    Method<&TEveryControlForm::ActionExecute>("ActionExecute");
    Method<&TEveryControlForm::MenuClick>("MenuClick");
}

// Forms whose resources cannot be read; each is built the same way.
#define BROKEN_FORM(Name)                                                                       \
    class Name : public Forms::TForm {                                                          \
        CCL_CLASS(Name, Forms::TForm)                                                           \
    public:                                                                                     \
        explicit Name(Classes::TComponent* owner) : TForm(owner) { ReadFormResource(); }        \
        void FormClose(TObject*, Forms::TCloseAction&) {}                                       \
    };                                                                                          \
    CCL_PUBLISHED(Name) { Method<&Name::FormClose>("FormClose"); }
// The empty FormClose is published so that a resource can name it as a handler.
BROKEN_FORM(TBadPropertyForm)
BROKEN_FORM(TBadClassForm)
BROKEN_FORM(TBadImagesForm)
#undef BROKEN_FORM

}  // namespace Everyform

CCL_INITIALIZATION(EveryForm) {
    using namespace Everyform;
    // Registration makes the four classes available by name; no form is built here.
    Classes::RegisterClasses({TEveryControlForm::StaticClass(), TBadPropertyForm::StaticClass(),
                              TBadClassForm::StaticClass(), TBadImagesForm::StaticClass()});
}
