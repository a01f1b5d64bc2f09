// Components with one published property of every kind, for the streaming tests.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"

namespace Streamtest {

using Classes::TComponent;
using Classes::TPersistent;

CCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);
CCL_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle, std::uint8_t>;

class TFont : public TPersistent {
    CCL_CLASS(TFont, TPersistent)
public:
    TFont() = default;
    AnsiString Name;
    int Height = -11;
    TFontStyles Style;
};

class TColumn : public Classes::TCollectionItem {
    CCL_CLASS(TColumn, Classes::TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    AnsiString Caption;
    int Width = 50;
    TComponent* Target = nullptr;
};

// A component that streams the children it holds (like a parent control).
class TNode : public TComponent {
    CCL_CLASS(TNode, TComponent)
public:
    explicit TNode(TComponent* owner) : TComponent(owner) {}
    // A node on the stack is not deleted: it lets go of its children here.
    ~TNode() override { Detach(); }
    std::vector<TNode*> Kids;
    TNode* Up = nullptr;

    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    [[nodiscard]] TComponent* GetParentComponent() const override { return Up; }
    void SetParentComponent(TComponent* parent) override;
    void BeforeDestruction() override;

private:
    void Detach();
};

using TValueEvent = Classes::TEvent<void(TObject* sender, int& value)>;

class TWidget : public TNode {
    CCL_CLASS(TWidget, TNode)
public:
    explicit TWidget(TComponent* owner);
    ~TWidget() override;

    [[nodiscard]] bool HasParent() const override { return true; }

    std::int8_t Small() const { return FSmall; }
    void SetSmall(std::int8_t v) { FSmall = v; }
    int Count = 0;
    std::int64_t Big = 0;
    std::uint32_t Color = 0;
    TAlign Align = TAlign::alNone;
    TFontStyles Styles;
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& v);
    double Ratio = 0;
    float Scale = 0;
    bool Enabled = true;
    bool Visible = true;
    TFont* Font() const { return FFont; }
    TWidget* Buddy = nullptr;
    TComponent* Link = nullptr;
    Classes::TNotifyEvent OnClick;
    TValueEvent OnValue;
    Classes::TOwnedCollection* Columns() const { return FColumns; }
    Classes::TStringList* Lines() const { return FLines; }
    std::string Data;  // streamed by DefineProperties as binary data

    // What the reader showed the component while it set the caption, and Loaded calls.
    Classes::TComponentState StateWhileReading;
    int LoadedCalls = 0;
    void Loaded() override;

protected:
    void DefineProperties(Classes::TFiler* filer) override;
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    std::int8_t FSmall = 0;
    AnsiString FCaption;
    TFont* FFont;
    Classes::TOwnedCollection* FColumns;
    Classes::TStringList* FLines;
};

// A component without a parent (like an action or a menu).
class TPlain : public TComponent {
    CCL_CLASS(TPlain, TComponent)
public:
    explicit TPlain(TComponent* owner) : TComponent(owner) {}
    int Value = 0;
};

// The root: its published methods are what events bind to.
class TTestForm : public TNode {
    CCL_CLASS(TTestForm, TNode)
public:
    explicit TTestForm(TComponent* owner) : TNode(owner) {}
    void Click(TObject* sender) { Clicked.push_back(sender); }
    void Clack(TObject*) {}
    void ValueChanged(TObject*, int& value) { value = 42; }
    std::vector<TObject*> Clicked;
    int LoadedCalls = 0;
    bool FailLoaded = false;  // Loaded raises EComponentError after counting
    void Loaded() override;
};

// A form class derived from another, with a form resource for each.
class TDerivedForm : public TTestForm {
    CCL_CLASS(TDerivedForm, TTestForm)
public:
    explicit TDerivedForm(TComponent* owner) : TTestForm(owner) {}
};

// Published state of an object, its nested objects and collection items, as text;
// references by name, events by method name.
std::string Dump(TPersistent* obj);
// Every component the root owns: class, name, the component it streams under, its state.
std::string DumpTree(TComponent* root);

// The bytes of a stream, and a stream of bytes.
std::string Bytes(Classes::TMemoryStream& s);
std::string WriteRoot(TComponent* root);
TComponent* ReadRoot(const std::string& bytes, TComponent* instance = nullptr);

}  // namespace Streamtest
