#include "EditMenu.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Classes.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "ControlPaint.h"
#include "FileWrite.h"
#include "FormCheck.h"
#include "FormKeep.h"
#include "MenuDsn.h"
#include "Messages.h"
#include "Menus.h"
#include "Paint.h"
#include "SysUtils.h"

namespace vostel_host {

namespace {

using Menudsn::TMenuDsnWnd;

std::string Utf8(const AnsiString& s) { return Sysutils::AnsiToUtf8(s); }

void PrintViews(const char* title, TMenuDsnWnd* w) {
    std::printf("== %s\ntree:\n", title);
    Comctrls::TTreeNodes* nodes = w->TreeView->Items();
    for (int i = 0; i < nodes->Count(); ++i) {
        Comctrls::TTreeNode* n = nodes->GetNodeFromIndex(i);
        std::printf("  %s%s%s\n", std::string(2 * n->Level(), ' ').c_str(), Utf8(n->Text()).c_str(),
                    n->Selected() ? "   <- selected parent" : "");
    }
    std::printf("list:\n");
    Comctrls::TListItems* entries = w->ListView->Items();
    for (int i = 0; i < entries->Count(); ++i) {
        Comctrls::TListItem* e = entries->Item(i);
        std::printf("  %d: %s%s\n", i, e->Data() ? Utf8(e->Caption()).c_str() : "(append)", e->Selected() ? " *" : "");
    }
}

Comctrls::TTreeNode* NodeWithText(TMenuDsnWnd* w, const char* text) {
    Comctrls::TTreeNodes* nodes = w->TreeView->Items();
    for (int i = 0; i < nodes->Count(); ++i)
        if (nodes->GetNodeFromIndex(i)->Text() == text) return nodes->GetNodeFromIndex(i);
    throw Sysutils::Exception("no node " + AnsiString(text));
}

// What a person does: click a node, then the last (append) entry of the list.
void ClickNodeThenAppendEntry(TMenuDsnWnd* w, const char* node) {
    w->SetActiveControl(w->TreeView);
    w->TreeView->SetSelected(NodeWithText(w, node));
    w->SetActiveControl(w->ListView);
    w->ListView->SetSelected(w->ListView->Items()->Item(w->ListView->Items()->Count() - 1));
}

// The inspector's part: the new item (the designer's selection) gets a caption.
void TypeCaption(TMenuDsnWnd* w, const char* caption) {
    Comctrls::TListItem* entry = w->ListView->Selected();
    auto* item = entry ? static_cast<Menus::TMenuItem*>(entry->Data()) : nullptr;
    if (!item) throw Sysutils::Exception("no new item selected");
    item->SetCaption(caption);
    w->Designer()->Modified();
}

int Run(const std::string& formFile, const std::string& menuName, const std::string& outFile,
        const std::string& windowPng) {
    // Nothing is read when a file to write is the form's own.
    for (const std::string* output : {&outFile, &windowPng})
        if (!output->empty()) Filewrite::RefuseSameFile(*output, formFile);
    std::error_code ec;
    if (std::filesystem::is_directory(formFile, ec)) {
        std::fprintf(stderr, "vostel-host: %s is a folder, not a form file\n", formFile.c_str());
        return 1;
    }
    const std::string text = ReadFile(formFile);
    {
        Classes::TReadOnlyMemoryStream probe(text.data(), static_cast<std::int64_t>(text.size()));
        if (Classes::TestStreamFormat(&probe) == Classes::TStreamOriginalFormat::sofBinary) {
            std::fprintf(stderr, "vostel-host: %s is a binary form; --edit-menu reads the text form (formconv makes one)\n",
                         formFile.c_str());
            return 1;
        }
    }

    // The designed form: a form of the class the file names (made here, as a host makes the
    // classes of the forms its users design).
    TClass formClass = System::TMetaClass::CreateRuntimeClass(RootClassName(text), Forms::TForm::StaticClass());
    auto* form = System::As<Forms::TForm>(formClass->Create(Forms::Application));
    try {
        Classes::ReadComponentData(text.data(), text.size(), form);
    } catch (const Sysutils::Exception& e) {
        // The reader's place, as compilers give it: editors jump to it.
        std::fprintf(stderr, "vostel-host: %s\n", Classes::FormFaultLine(formFile, {e.Place() ? *e.Place() : Sysutils::TFaultPlace{}, e.Message()}).c_str());
        delete form;
        return 1;
    }
    // What the file had, recorded before anything changes the form: the writer compares with it.
    const Classes::TFormTextKeeper keeper = Classes::TFormTextKeeper::Recording(text, form);
    auto* menu = System::DynCast<Menus::TMenu>(form->FindComponent(menuName));
    if (!menu) {
        std::fprintf(stderr, "vostel-host: the form has no menu %s\n", menuName.c_str());
        delete form;
        return 1;
    }
    IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form);
    form->Show();

    // Double click on the menu: its component editor opens the menu designer.
    {
        std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(menu, designer));
        editor->Edit();
    }
    TMenuDsnWnd* w = nullptr;
    for (int i = 0; i < Forms::Screen->FormCount() && !w; ++i)
        if (auto* f = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i)); f && f->FRootItem == menu->Items()) w = f;
    if (!w) throw Sysutils::Exception("the menu designer did not open");
    std::printf("window: %s\n", Utf8(w->Caption()).c_str());
    PrintViews("opened", w);

    // A new top-level item with a submenu of three entries, one a separator.
    ClickNodeThenAppendEntry(w, "(Root)");
    w->ToolButton1->Click();  // New Item
    TypeCaption(w, "&Tools");
    ClickNodeThenAppendEntry(w, "&Tools");
    w->ToolButton1->Click();
    TypeCaption(w, "&Options...");
    ClickNodeThenAppendEntry(w, "&Tools");
    w->ToolButton2->Click();  // Separator
    ClickNodeThenAppendEntry(w, "&Tools");
    w->actNewItem1->Click();  // the tree's popup menu
    TypeCaption(w, "&About");
    PrintViews("after new items, a separator and a submenu", w);

    // Cut "&About" out of Tools and paste it at the end of the menu bar.
    w->ListView->SetSelected(w->ListView->Items()->Item(2));
    w->ToolButton6->Click();  // Cut
    ClickNodeThenAppendEntry(w, "(Root)");
    w->ToolButton7->Click();  // Paste
    PrintViews("after cut and paste", w);

    // The window as the edit leaves it, drawn while it is still open. A picture that cannot be
    // written fails the run, but the window is closed and the form written all the same.
    int exitCode = 0;
    if (!windowPng.empty()) {
        try {
            Graphics::TBitmap picture;
            Paint::PaintForm(*w, picture);
            Paint::SavePng(picture, windowPng);
            std::printf("== window picture written to %s\n", windowPng.c_str());
        } catch (const Sysutils::Exception& e) {
            std::fprintf(stderr, "vostel-host: %s\n", MessageText(e, windowPng).c_str());
            exitCode = 1;
        }
    }

    w->Close();
    Forms::Application->ProcessMessages();

    // Written back with what the file had and what the edit changed, nothing more: showing the
    // form for the designer is no change to it.
    form->Hide();
    const std::string out = keeper.WriteText(form);
    designer = nullptr;
    delete form;
    if (outFile.empty()) {
        std::printf("== edited form\n%s", out.c_str());
    } else {
        Filewrite::WriteFile(outFile, out);
        std::printf("== edited form written to %s\n", outFile.c_str());
    }
    return exitCode;
}

}  // namespace

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Sysutils::Exception("cannot read " + AnsiString(name));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The class named in the text form's first line ("object Name: TClass").
AnsiString RootClassName(const std::string& text) {
    const auto colon = text.find(':');
    const auto eol = text.find_first_of("\r\n", colon);
    if (colon == std::string::npos || eol == std::string::npos) return "TForm";
    std::string cls = text.substr(colon + 1, eol - colon - 1);
    cls.erase(0, cls.find_first_not_of(' '));
    cls.erase(cls.find_last_not_of(' ') + 1);
    return cls.empty() ? AnsiString("TForm") : AnsiString(cls);
}

int RunEditMenu(const std::string& formFile, const std::string& menuName, const std::string& outFile,
                const std::string& windowPng) {
    try {
        return Run(formFile, menuName, outFile, windowPng);
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "vostel-host: %s\n", e.Utf8Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", Sysutils::AnsiToUtf8(e.what()).c_str());
        return 1;
    }
}

}  // namespace vostel_host
