/*
 * Keeps a designed form as snapshots: the root component is written to a binary string, and
 * comparing such strings decides both whether there is a new undo step and whether the form is
 * modified. Notifications from the designer manager pass through the listener to DesignerModified,
 * which moves the previous snapshot to the undo list and empties the redo list. Undo and Redo move
 * snapshots between the two lists and have Restore read one back into the same root. Changes that
 * were not reported are picked up by Settle, from a pending flag or a component count, or by
 * Amend, which compares streams outright.
 */
#include "Session.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "Classes.h"
#include "DsnCtrl.h"
#include "FileWrite.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace Workspace {

namespace {

// A person may undo this many steps; older ones are dropped.
constexpr std::size_t UndoLimit = 200;

// One run-time class per root class name, made when a form of that name is first designed:
// opening the same form again must not make a second class of the same name.
TClass RootClass(const AnsiString& name) {
    static std::map<std::string, TClass> classes;
    // The upper-case key makes TMain and TMAIN share one class, which keeps the spelling of the
    // first call. A new map entry starts as null, and that triggers the creation below.
    TClass& cls = classes[std::string(Sysutils::UpperCase(name))];
    if (!cls) cls = System::TMetaClass::CreateRuntimeClass(name, Forms::TForm::StaticClass());
    return cls;
}

std::string Bytes(Classes::TMemoryStream& s) {
    // The length comes from the stream's size, so zero bytes inside binary data are kept.
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// The class named on the text form's first line ("object Name: TClass").
AnsiString TextRootClass(const std::string& text) {
    // For "object Form1: TForm1 [0]" the part after the colon is " TForm1 [0]"; dropping the
    // leading space and cutting at the next space leaves "TForm1". Without a colon, or with only
    // blanks after it, the result is TForm.
    const auto eol = text.find_first_of("\r\n");
    const std::string first = text.substr(0, eol);
    const auto colon = first.find(':');
    if (colon == std::string::npos) return "TForm";
    std::string cls = first.substr(colon + 1);
    cls.erase(0, cls.find_first_not_of(' '));
    // With no space or bracket the search gives npos, and erase throws for a position past the
    // end; min turns that into the string's size, which erases nothing.
    cls.erase(std::min(cls.size(), cls.find_first_of(" [")));
    return cls.empty() ? AnsiString("TForm") : AnsiString(cls);
}

// The form's own published properties back to those of a new form of its class, so that a
// property that was changed and is at its default in the step read back (not written in the
// stream) returns to the default too.
void ResetPublished(TObject* target, TObject* fresh) {
    for (const Typinfo::TPropInfo* p : Typinfo::GetPropList(target->ClassType())) {
        // Name is skipped because the fresh form has not been given the root's name, and copying
        // it would rename the root.
        if (!p->Writable() || Sysutils::SameText(p->Name, "Name")) continue;
        switch (p->PropType->Kind) {
            case Typinfo::TTypeKind::tkInteger:
            case Typinfo::TTypeKind::tkChar:
            case Typinfo::TTypeKind::tkEnumeration:
            case Typinfo::TTypeKind::tkSet:
            case Typinfo::TTypeKind::tkWChar:
            case Typinfo::TTypeKind::tkInt64: p->SetOrd(target, p->GetOrd(fresh)); break;
            case Typinfo::TTypeKind::tkFloat: p->SetFloat(target, p->GetFloat(fresh)); break;
            case Typinfo::TTypeKind::tkString:
            case Typinfo::TTypeKind::tkLString:
            case Typinfo::TTypeKind::tkWString: p->SetStr(target, p->GetStr(fresh)); break;
            // Event handlers are cleared rather than copied; those the step had come back with its
            // stream.
            case Typinfo::TTypeKind::tkMethod: p->SetMethod(target, {}); break;
            case Typinfo::TTypeKind::tkClass: {
                // Owned sub-objects (Font) take the fresh one's state; references to
                // components are read back with the stream.
                auto* own = System::DynCast<Classes::TPersistent>(p->GetObj(target));
                auto* def = System::DynCast<Classes::TPersistent>(p->GetObj(fresh));
                if (own && def && !System::DynCast<Classes::TComponent>(own)) own->Assign(def);
                break;
            }
            default: break;
        }
    }
}

}  // namespace

TFormFileFormat FormatForFileName(const std::string& fileName) {
    std::string lower(fileName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The size test comes first because size() - 4 is unsigned and would wrap for a shorter name.
    // "Main.BIN" becomes "main.bin", whose last four characters match.
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".bin") == 0 ? TFormFileFormat::Binary
                                                                                 : TFormFileFormat::Text;
}

// Hears the designer manager for the session: ItemsModified of the session's designer.
class TDesignSession::TListener : public TInterfacedObject, public Dsgnintf::IDesignerNotify {
    CCL_CLASS(TListener, TInterfacedObject, Dsgnintf::IDesignerNotify)
public:
    explicit TListener(TDesignSession* session) : FSession(session) {}
    // The listener is reference counted and may outlive the session, so the session cuts the link
    // here; the methods that use FSession test it for null first.
    void Forget() noexcept { FSession = nullptr; }

    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override { Pending(); }
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override { Pending(); }
    void ItemsModified(const IntfPtr<IUnknown>& designer) override {
        // A notification can concern another form's designer, so only this session's own one is
        // let through.
        if (FSession && Formdsgn::TFormDesigner::From(designer) == FSession->FormDesigner()) FSession->DesignerModified();
    }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}

private:
    void Pending() {
        // Restore destroys and re-creates components itself, and those events must not count as
        // edits. Otherwise only a flag is set, without checking whose item it was;
        // DesignerModified later compares streams and makes no step if this form is unchanged.
        if (FSession && !FSession->FRestoring) FSession->FPending = true;
    }
    TDesignSession* FSession;
};

TDesignSession::TDesignSession() {
    Start(RootClass("TForm1"));
    FRoot->SetName("Form1");
    FRoot->SetCaption("Form1");
    FRoot->SetBounds(192, 112, 408, 327);
    FRoot->SetClientWidth(400);
    FRoot->SetClientHeight(300);
    // Both snapshots start equal, so a new form counts as unmodified and has nothing to undo.
    FSaved = FCurrent = Stream();
    FCountAtStep = FRoot->ComponentCount();
}

TDesignSession::TDesignSession(const std::string& fileName) {
    const std::string bytes = Classes::ReadFileBytes(AnsiString(fileName));
    Classes::TReadOnlyMemoryStream probe(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    const bool binary = Classes::TestStreamFormat(&probe) == Classes::TStreamOriginalFormat::sofBinary;
    std::string text;
    // The text made from a binary file serves only to find the root's class name; the form itself
    // is read from the original bytes below.
    if (binary) {
        Classes::TMemoryStream out;
        Classes::ObjectResourceToText(&probe, &out);
        text = Bytes(out);
    } else {
        text = bytes;
    }
    // The designer makes the root a designed one before it is read: its name stays the file's.
    Start(RootClass(TextRootClass(text)));
    // A destructor does not run for an object whose constructor throws, so the listener, designer
    // and root are taken down here before the error goes on.
    try {
        Classes::ReadComponentData(bytes.data(), bytes.size(), FRoot.get());
    } catch (...) {
        Stop();
        throw;
    }
    FFileName = fileName;
    FFormat = binary ? TFormFileFormat::Binary : TFormFileFormat::Text;
    FSaved = FCurrent = Stream();
    FCountAtStep = FRoot->ComponentCount();
}

// The root must exist before the designer that is attached to it, and the designer before it is
// activated. Without a designer manager there is no listener, and changes are then found only by
// the component count in Settle or the stream comparison in Amend.
void TDesignSession::Start(TClass rootClass) {
    FRoot.reset(System::As<Forms::TForm>(rootClass->Create(nullptr)));
    FDesigner = Formdsgn::TFormDesigner::Create(FRoot.get());
    if (Dsnctrl::DsnManager) {
        FListener = System::MakeIntf<TListener, Dsgnintf::IDesignerNotify>(this);
        Dsnctrl::DsnManager->AddClient(IntfPtr<IUnknown>(FListener.get()));
        FormDesigner()->Activate();
    }
}

TDesignSession::~TDesignSession() { Stop(); }

// Takes things down in the reverse order of Start. The listener is cut off first, so that nothing
// the closing designer reports reaches the session, and the root is freed last because the
// designer works on it. Each part is tested for null, so a second call does nothing.
void TDesignSession::Stop() noexcept {
    if (FListener) {
        static_cast<TListener*>(FListener.get())->Forget();
        if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->RemoveClient(IntfPtr<IUnknown>(FListener.get()));
        FListener = nullptr;
    }
    if (Formdsgn::TFormDesigner* d = FormDesigner()) {
        d->Close();
        // Another form's designer may be the active one by now; it is left alone.
        if (Dsnctrl::DsnManager && Dsnctrl::DsnManager->ActiveDesigner() == FDesigner)
            Dsnctrl::DsnManager->SetActiveDesigner(nullptr);
    }
    FDesigner = nullptr;
    FRoot.reset();
}

Formdsgn::TFormDesigner* TDesignSession::FormDesigner() const noexcept {
    return FDesigner ? Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(FDesigner.get())) : nullptr;
}

// Only the name and format change; the snapshots stay, so a modified form remains modified until
// it is saved.
void TDesignSession::SetFileName(const std::string& fileName, TFormFileFormat format) {
    FFileName = fileName;
    FFormat = format;
    Changed();
}

std::string TDesignSession::Title() const {
    // Without a slash the search gives npos, and npos + 1 is 0, so the whole name is kept.
    // "forms/Main.dfm" gives "Main.dfm", or "Main.dfm *" when modified.
    std::string name = FFileName.empty() ? std::string(FRoot->Name()) : FFileName.substr(FFileName.find_last_of('/') + 1);
    if (Modified()) name += " *";
    return name;
}

std::string TDesignSession::Stream() const {
    Classes::TMemoryStream s;
    s.WriteComponent(FRoot.get());
    return Bytes(s);
}

std::string TDesignSession::FormText() const {
    const std::string stream = Stream();
    Classes::TReadOnlyMemoryStream in(stream.data(), static_cast<std::int64_t>(stream.size()));
    Classes::TMemoryStream out;
    Classes::ObjectBinaryToText(&in, &out);
    return Bytes(out);
}

std::string TDesignSession::FileBytes(TFormFileFormat format) const {
    if (format == TFormFileFormat::Text) return FormText();
    const std::string stream = Stream();
    Classes::TMemoryStream out;
    // The header carries the length of the data after it, so the form has to be streamed before
    // the header can be written.
    Classes::WriteResHeader(&out, std::string(Sysutils::UpperCase(FRoot->ClassName())),
                            static_cast<std::uint32_t>(stream.size()));
    out.Write(stream.data(), static_cast<std::int64_t>(stream.size()));
    return Bytes(out);
}

void TDesignSession::Save() {
    if (FFileName.empty()) throw Sysutils::Exception("The form has no file name yet: use Save As");
    SaveAs(FFileName, FFormat);
}

void TDesignSession::SaveAs(const std::string& fileName, TFormFileFormat format) {
    // A change no designer reported still counts: it is saved with the step shown.
    Amend();
    // The name, format and saved snapshot change only after the write has succeeded; if it throws,
    // the session still refers to its former file and still counts as modified if it was.
    Filewrite::WriteFile(fileName, FileBytes(format));
    FFileName = fileName;
    FFormat = format;
    FSaved = FCurrent;
    Changed();
}

void TDesignSession::Settle() {
    // An editor that adds or takes components without Modified (the menu designer's new items)
    // changes how many the root owns.
    if (FPending || (FRoot && FRoot->ComponentCount() != FCountAtStep)) DesignerModified();
    // Cleared after the call above, so a late insertion still joins the open group, and because
    // DesignerModified may itself have opened one.
    FGroupOpen = false;
}

// Turns the form's present state into a step. Take snapshots A, B and C with grouping on: the
// change to B stores A and opens the group, and the change to C only replaces FCurrent, so one
// undo goes from C to A. With grouping off both A and B are stored, and undo goes to B first.
void TDesignSession::DesignerModified() {
    if (FRestoring || !FRoot) return;
    FPending = false;
    std::string now = Stream();
    // A report that changed nothing in the stream makes no step and leaves the redo list intact.
    if (now == FCurrent) return;
    if (!FGroupOpen) {
        FUndo.push_back(std::move(FCurrent));
        // The oldest snapshot is at the front; the 201st entry pushes it out.
        if (FUndo.size() > UndoLimit) FUndo.erase(FUndo.begin());
    }
    FGroupOpen = FGrouping;
    FCurrent = std::move(now);
    FCountAtStep = FRoot->ComponentCount();
    FRedo.clear();
    Changed();
}

void TDesignSession::Amend() {
    FPending = false;
    std::string now = Stream();
    if (now == FCurrent) return;
    // With A stored and B current, an unreported change to B2 just replaces B, so undo still leads
    // to A. With nothing stored, the old snapshot has to be kept, or undo would have no state to
    // return to.
    if (FUndo.empty()) FUndo.push_back(std::move(FCurrent));
    FCurrent = std::move(now);
    FCountAtStep = FRoot->ComponentCount();
    FRedo.clear();
}

void TDesignSession::Undo() {
    Amend();  // an unreported change goes with the step it came after
    // Amend has already taken in any change, so what matters here is that the open group ends; the
    // next edit then starts a step of its own.
    Settle();
    if (FUndo.empty()) return;
    FRedo.push_back(std::move(FCurrent));
    FCurrent = std::move(FUndo.back());
    FUndo.pop_back();
    Restore(FCurrent);
    Changed();
}

void TDesignSession::Redo() {
    // A change still pending becomes a step here, and that empties the redo list, so the redo then
    // does nothing.
    Settle();
    if (FRedo.empty()) return;
    // No limit check is needed, since this only puts back an entry that Undo took off.
    FUndo.push_back(std::move(FCurrent));
    FCurrent = std::move(FRedo.back());
    FRedo.pop_back();
    Restore(FCurrent);
    Changed();
}

void TDesignSession::Restore(const std::string& stream) {
    Formdsgn::TFormDesigner* designer = FormDesigner();
    // Names are kept instead of pointers, because the selected components are destroyed below.
    std::vector<AnsiString> selected;
    for (Classes::TPersistent* p : designer->Selection())
        if (auto* c = System::DynCast<Classes::TComponent>(p)) selected.push_back(c->Name());
    // Stays set until the function ends, so neither the component events nor the final Modified
    // call is recorded as a new step. The guard object clears it even if reading throws.
    FRestoring = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FRestoring};
    {
        std::unique_ptr<TObject> fresh(FRoot->ClassType()->Create(nullptr));
        ResetPublished(FRoot.get(), fresh.get());
    }
    // The stream re-creates the components under the same names, so the old ones must be gone
    // before it is read.
    FRoot->DestroyComponents();
    Classes::ReadComponentData(stream.data(), stream.size(), FRoot.get());
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* l = static_cast<Dsgnintf::TDesignerSelectionList*>(list.get());
    for (const AnsiString& name : selected) {
        // FindComponent looks only among the components the root owns, so the root itself is
        // matched separately. Names that no longer exist are dropped from the selection.
        if (name == FRoot->Name()) l->Add(FRoot.get());
        else if (Classes::TComponent* c = FRoot->FindComponent(name)) l->Add(c);
    }
    designer->SetSelections(list);
    FCountAtStep = FRoot->ComponentCount();
    // The windows that show the form hear it changed, as after any other edit.
    designer->Modified();
}

}  // namespace Workspace
