// A small host for the on-screen tests of the dialogs and the collection editor, on the SDL2
// window system:
//   dialogs_host msgbox OUT PICTURE           a Yes/No message box; OUT gets yes, no or cancel
//   dialogs_host open DIR OUT PICTURE         the open dialog in DIR; OUT gets the file chosen
//   dialogs_host save DIR OUT PICTURE         the save dialog in DIR; OUT gets the file chosen
//   dialogs_host collection OUT PICTURE       the collection editor beside a designed form; when
//                                             it is closed OUT gets the items' names in order
// OUT holds "cancel" when nothing was chosen. F12 pressed draws the window in front (the message
// box, else the file dialog, else the collection editor) as the paint routines see it to
// PICTURE (a combo box's dropped list to PICTURE.list.png), and the places of its controls to PICTURE.layout: "name x y w h" a line, and for
// each list entry "item:caption x y" (a point inside it), in the window's client coordinates.
// Both are written whole, then renamed into place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Colnedit.h"
#include "ComCtrls.h"
#include "ControlPaint.h"
#include "Dialogs.h"
#include "Dsgnintf.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "Paint.h"
#include "SdlWindows.h"
#include "StdPaint.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "WinBridge.h"

namespace {

// A collection item named by its number: Item1, Item2, ...
class TNamedItem : public Classes::TCollectionItem {
    CCL_CLASS(TNamedItem, Classes::TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    [[nodiscard]] AnsiString DisplayName() const override { return "Item" + std::to_string(ID() + 1); }
};
CCL_PUBLISHED(TNamedItem) {}

class TItemHolder : public Classes::TComponent {
    CCL_CLASS(TItemHolder, Classes::TComponent)
public:
    explicit TItemHolder(Classes::TComponent* owner)
        : TComponent(owner), FItems(Classes::TCollectionItemClass::Of<TNamedItem>()) {}
    [[nodiscard]] Classes::TCollection* Items() const noexcept { return const_cast<Classes::TCollection*>(&FItems); }

private:
    Classes::TCollection FItems;
};
CCL_PUBLISHED(TItemHolder) { Property("Items", &TItemHolder::Items, nullptr); }

Colnedit::TCollectionEditor* CollectionWindow() {
    for (int i = 0; Forms::Screen && i < Forms::Screen->FormCount(); ++i)
        if (auto* w = System::DynCast<Colnedit::TCollectionEditor>(Forms::Screen->Forms(i)); w && !w->Releasing())
            return w;
    return nullptr;
}

void WriteLayout(Forms::TCustomForm& form, std::ostream& out) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* c = System::DynCast<Controls::TControl>(form.Components(i));
        if (!c || !c->Visible()) continue;
        const Windows::TPoint o = c->FormOrigin();
        AnsiString name = c->Name();
        if (name.empty()) name = c->Caption();
        out << name << " " << o.X << " " << o.Y << " " << c->Width() << " " << c->Height() << "\n";
        if (auto* list = System::DynCast<Comctrls::TListView>(c))
            for (int k = 0; k < list->Items()->Count(); ++k) {
                Comctrls::TListItem* item = list->Items()->Item(k);
                bool found = false;
                for (int y = 0; y < list->Height() && !found; y += 3)
                    for (int x = 0; x < list->Width() && !found; x += 3)
                        if (list->GetItemAt(x, y) == item && list->GetItemAt(x + 6, y + 3) == item) {
                            out << "item:" << item->Caption() << " " << o.X + x + 3 << " " << o.Y + y + 2 << "\n";
                            found = true;
                        }
            }
    }
}

void Draw(Forms::TCustomForm& form, const std::string& pictureFile) {
    Graphics::TBitmap picture;
    Paint::PaintClient(form, picture);
    const std::string part = pictureFile + ".part";
    Paint::SavePng(picture, part);
    std::filesystem::rename(part, pictureFile);
    // A combo box's list dropped in a window of its own: what that window shows.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* combo = System::DynCast<Stdctrls::TComboBox>(form.Components(i)); combo && combo->ListWindow()) {
            Paint::PaintComboListWindow(*combo, picture);
            Paint::SavePng(picture, part);
            std::filesystem::rename(part, pictureFile + ".list.png");
        }
    {
        std::ofstream layout(part, std::ios::binary);
        WriteLayout(form, layout);
    }
    std::filesystem::rename(part, pictureFile + ".layout");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool inDir = mode == "open" || mode == "save";
    if (argc != (inDir ? 5 : 4) || !(inDir || mode == "msgbox" || mode == "collection")) {
        std::fprintf(stderr, "usage: dialogs_host msgbox|collection OUT PICTURE, or open|save DIR OUT PICTURE\n");
        return 64;
    }
    const std::string dir = inDir ? argv[2] : "", outFile = argv[inDir ? 3 : 2], pictureFile = argv[inDir ? 4 : 3];
    try {
        std::unique_ptr<Winbridge::IWindowSystem> screen = Sdlwin::CreateWindowSystem();
        Winbridge::SetWindowSystem(screen.get());
        struct Uninstall {
            ~Uninstall() { Winbridge::SetWindowSystem(nullptr); }
        } uninstall;
        Forms::Application->OnShortCut = [&](TObject*, std::uint16_t key, Controls::TShiftState, bool& handled) {
            if (key != 0x7B) return;  // F12
            Forms::TCustomForm* front = Dialogs::ShownMessageBox();
            if (!front) front = Dialogs::ShownFileDialog();
            if (!front) front = CollectionWindow();
            if (!front) return;
            handled = true;
            Draw(*front, pictureFile);
        };
        std::string result = "cancel";
        if (mode == "msgbox") {
            switch (Windows::MessageBoxA(0, "Save the changes to Form1?", "Vostel", Windows::MB_YESNO)) {
                case Windows::IDYES: result = "yes"; break;
                case Windows::IDNO: result = "no"; break;
                default: break;
            }
        } else if (inDir) {
            Dialogs::TFileDialogOptions o;
            o.FileName = dir;
            o.Filter = "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
            if (mode == "open" ? Dialogs::OpenFileDialog(o) : Dialogs::SaveFileDialog(o)) result = o.FileName;
        } else {
            Dsgnintf::RegisterPropertyEditor(Typinfo::TypeInfo<Classes::TCollection*>(), nullptr, "",
                                             Dsgnintf::TPropertyEditorClass::Of<Colnedit::TCollectionProperty>());
            std::unique_ptr<Forms::TForm> form(new Forms::TForm(Forms::Application));
            form->SetName("Form1");
            form->SetCaption("Form1");
            form->SetBounds(20, 40, 240, 200);
            auto* holder = new TItemHolder(form.get());
            holder->SetName("Holder1");
            for (int i = 0; i < 3; ++i) holder->Items()->Add();
            IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form.get());
            const Typinfo::TPropInfo* items = Typinfo::GetPropInfo(holder, "Items");
            std::unique_ptr<Dsgnintf::TPropertyEditor> editor = Dsgnintf::GetPropertyEditor(holder, items, designer);
            if (!editor) {
                std::fprintf(stderr, "dialogs_host: Items has no collection editor\n");
                return 1;
            }
            form->Show();
            editor->Edit();
            // The window beside the form runs until it is closed (and freed).
            while (CollectionWindow()) {
                screen->PumpEvents(true);
                Forms::Application->ProcessMessages();
            }
            result.clear();
            for (int i = 0; i < holder->Items()->Count(); ++i)
                result += (i ? " " : "") + holder->Items()->Items(i)->DisplayName();
            editor.reset();
            designer = nullptr;
            form.reset();
        }
        Forms::Application->OnShortCut = nullptr;
        std::ofstream out(outFile, std::ios::binary);
        out << result << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dialogs_host: %s\n", Sysutils::AnsiToUtf8(e.what()).c_str());
        return 1;
    }
}
