/*
 * Gives the fixture components their streaming behaviour, publishes their properties and registers
 * the classes a reader must find by name. WriteRoot turns a component into bytes and ReadRoot
 * turns bytes into a component; Dump and DumpTree render the state as text, so a test can compare
 * the trees before and after. TNode keeps the parent link in two places, Kids on the parent and Up
 * on the child, and both must change together. Registration happens during static initialisation,
 * so it is in place before a test runs.
 */
#include "stream_fixtures.h"

#include <algorithm>
#include <sstream>

namespace Streamtest {

using namespace Classes;
using Typinfo::TTypeKind;

void TNode::GetChildren(const TGetChildProc& proc, TComponent* root) {
    TComponent::GetChildren(proc, root);
    // Children that the root does not own are passed over. The callback must not reparent nodes,
    // since that would change Kids during the loop.
    for (TNode* k : Kids)
        if (k->Owner() == root) proc(k);
}

// Leaves the old parent first, or the node would stand in two lists. Setting the same parent again
// moves it to the end, and a parent that is not a TNode leaves Up null.
void TNode::SetParentComponent(TComponent* parent) {
    if (Up) std::erase(Up->Kids, this);
    Up = System::DynCast<TNode>(parent);
    if (Up) Up->Kids.push_back(this);
}

// Deletes nothing. The children forget this node so that they do not reach into it later. It runs
// again from the destructor, where it finds nothing left to do.
void TNode::Detach() {
    for (TNode* k : Kids) k->Up = nullptr;
    Kids.clear();
    if (Up) std::erase(Up->Kids, this);
    Up = nullptr;
}

void TNode::BeforeDestruction() {
    Detach();
    TComponent::BeforeDestruction();
}

TWidget::TWidget(TComponent* owner)
    : TNode(owner),
      FFont(new TFont),
      FColumns(new TOwnedCollection(this, TCollectionItemClass::Of<TColumn>())),
      FLines(new TStringList) {}

// Buddy and Link are references to other components and are not freed here.
TWidget::~TWidget() {
    delete FFont;
    delete FColumns;
    delete FLines;
}

void TWidget::SetCaption(const AnsiString& v) {
    FCaption = v;
    // Recorded on every call, so it shows the state at the latest one.
    StateWhileReading = ComponentState();
}

void TWidget::Loaded() {
    TNode::Loaded();
    ++LoadedCalls;
}

void TWidget::DefineProperties(TFiler* filer) {
    TNode::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Data",
        [this](TStream* s) {
            // The string must have its full length before ReadBuffer fills it in place. The last
            // argument below leaves the property out when Data is empty.
            Data.assign(static_cast<std::size_t>(s->Size()), '\0');
            s->ReadBuffer(Data.data(), s->Size());
        },
        [this](TStream* s) { s->WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size())); }, !Data.empty());
}

void TWidget::Notification(TComponent* c, TOperation op) {
    TNode::Notification(c, op);
    if (op == TOperation::opRemove) {
        // Two separate tests, since one component may be both Buddy and Link.
        if (c == Buddy) Buddy = nullptr;
        if (c == Link) Link = nullptr;
    }
}

void TTestForm::Loaded() {
    TNode::Loaded();
    ++LoadedCalls;
    // Raised after counting, so a test can still see that the call took place.
    if (FailLoaded) throw Classes::EComponentError("Loaded failed");
}

CCL_PUBLISHED(TFont) {
    Property("Name", &TFont::Name);
    Property("Height", &TFont::Height, &TFont::Height, -11);
    Property("Style", &TFont::Style);
}

CCL_PUBLISHED(TColumn) {
    Property("Caption", &TColumn::Caption);
    Property("Width", &TColumn::Width, &TColumn::Width, 50);
    Property("Target", &TColumn::Target);
}

CCL_PUBLISHED(TWidget) {
    Property("Small", &TWidget::Small, &TWidget::SetSmall, 0);
    Property("Count", &TWidget::Count, &TWidget::Count, 0);
    Property("Big", &TWidget::Big, &TWidget::Big, 0);
    Property("Color", &TWidget::Color, &TWidget::Color, 0u);
    Property("Align", &TWidget::Align, &TWidget::Align, TAlign::alNone);
    Property("Styles", &TWidget::Styles, &TWidget::Styles, TFontStyles{});
    Property("Caption", &TWidget::Caption, &TWidget::SetCaption);
    Property("Ratio", &TWidget::Ratio);
    Property("Scale", &TWidget::Scale);
    Property("Enabled", &TWidget::Enabled, &TWidget::Enabled, true);
    Property("Visible", &TWidget::Visible);
    Property("Font", &TWidget::Font, nullptr);
    Property("Buddy", &TWidget::Buddy);
    Property("Link", &TWidget::Link);
    Property("Columns", &TWidget::Columns, nullptr);
    Property("Lines", &TWidget::Lines, nullptr);
    Property("OnClick", &TWidget::OnClick);
    Property("OnValue", &TWidget::OnValue);
}

CCL_PUBLISHED(TPlain) { Property("Value", &TPlain::Value, &TPlain::Value, 0); }

CCL_PUBLISHED(TTestForm) {
    Method<&TTestForm::Click>("Click");
    Method<&TTestForm::Clack>("Clack");
    Method<&TTestForm::ValueChanged>("ValueChanged");
}

namespace {
// TFont and TColumn are not listed, as the widget and its collection create them.
const bool registered = [] {
    RegisterClasses({TTestForm::StaticClass(), TDerivedForm::StaticClass(), TWidget::StaticClass(), TPlain::StaticClass()});
    return true;
}();

std::string RefName(TComponent* c) {
    if (!c) return "nil";
    return (c->Owner() ? c->Owner()->Name() + "." : std::string()) + c->Name();
}
}  // namespace

std::string Dump(TPersistent* obj) {
    std::ostringstream out;
    for (const Typinfo::TPropInfo* p : Typinfo::GetPropList(obj->ClassType())) {
        out << p->Name << "=";
        switch (p->PropType->Kind) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkInt64:
            case TTypeKind::tkEnumeration:
            case TTypeKind::tkSet:
                out << p->GetOrd(obj);
                break;
            case TTypeKind::tkFloat:
                out << p->GetFloat(obj);
                break;
            case TTypeKind::tkLString:
                out << "'" << p->GetStr(obj) << "'";
                break;
            case TTypeKind::tkMethod: {
                TMethod m = p->GetMethod(obj);
                // An event without code prints nil; a bound one prints its method, an at sign and
                // the object, as in Click@Form.
                out << (m.Code ? Typinfo::MethodName(m.Data, m.Code) + "@" + RefName(System::DynCast<TComponent>(m.Data))
                               : std::string("nil"));
                break;
            }
            case TTypeKind::tkClass: {
                TObject* o = p->GetObj(obj);
                // The order of the casts matters, because components, collections and string lists
                // are persistent objects too. Were TPersistent tried first, a referenced component
                // would be dumped in full, and two widgets that are each other's Buddy would
                // recurse without end.
                if (auto* c = System::DynCast<TComponent>(o))
                    out << "->" << RefName(c);
                else if (auto* coll = System::DynCast<TCollection>(o)) {
                    out << "<";
                    for (int i = 0; i < coll->Count(); ++i) out << "(" << Dump(coll->Items(i)) << ")";
                    out << ">";
                } else if (auto* s = System::DynCast<TStrings>(o))
                    out << "(" << s->CommaText() << ")";
                else if (auto* n = System::DynCast<TPersistent>(o))
                    out << "{" << Dump(n) << "}";
                else
                    out << "nil";
                break;
            }
            default:
                out << "?";
        }
        out << ";";
    }
    // Data is not a published property, so the list above misses it. The length comes first, as in
    // 3:abc.
    if (auto* w = System::DynCast<TWidget>(obj)) out << "Data=" << w->Data.size() << ":" << w->Data << ";";
    return out.str();
}

std::string DumpTree(TComponent* root) {
    std::ostringstream out;
    out << root->ClassName() << " " << root->Name() << " [" << Dump(root) << "]\n";
    // Visits what the root itself owns, not what those components own in turn.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        TComponent* parent = c->GetParentComponent();
        out << "  " << c->ClassName() << " " << c->Name() << " in " << (parent ? parent->Name() : "-") << " ["
            << Dump(c) << "]\n";
    }
    return out.str();
}

std::string Bytes(TMemoryStream& s) { return s.ToString(); }

std::string WriteRoot(TComponent* root) {
    TMemoryStream s;
    s.WriteComponent(root);
    return Bytes(s);
}

TComponent* ReadRoot(const std::string& bytes, TComponent* instance) {
    TReadOnlyMemoryStream s(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The caller owns a component created here.
    return s.ReadComponent(instance);
}

}  // namespace Streamtest
