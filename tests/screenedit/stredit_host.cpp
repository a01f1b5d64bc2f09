// A small host for the on-screen test of the string-list editor: a form with a memo, its Lines
// property opened in the companion package's editor on the SDL2 window system. When the dialog
// closes it writes the memo's lines (one a line) to OUT and exits 0. F12 pressed in the dialog draws the dialog as the paint
// routines see it to PICTURE (written whole, then renamed into place).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ControlPaint.h"
#include "Dsgnintf.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "Paint.h"
#include "SdlWindows.h"
#include "StdCtrls.h"
#include "Stredit.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "WinBridge.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stredit_host OUT PICTURE\n");
        return 64;
    }
    const std::string outFile = argv[1], pictureFile = argv[2];
    try {
        Dsgnintf::RegisterPropertyEditor(Typinfo::TypeInfo<Classes::TStrings*>(), nullptr, "",
                                         Dsgnintf::TPropertyEditorClass::Of<Stredit::TStringListProperty>());
        std::unique_ptr<Forms::TForm> form(new Forms::TForm(Forms::Application));
        form->SetName("Form1");
        auto* memo = new Stdctrls::TMemo(form.get());
        memo->SetName("Memo1");
        memo->SetParent(form.get());
        IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form.get());

        std::unique_ptr<Winbridge::IWindowSystem> screen = Sdlwin::CreateWindowSystem();
        Winbridge::SetWindowSystem(screen.get());
        struct Uninstall {
            ~Uninstall() { Winbridge::SetWindowSystem(nullptr); }
        } uninstall;

        Forms::Application->OnShortCut = [&](TObject*, std::uint16_t key, Controls::TShiftState, bool& handled) {
            Forms::TCustomForm* dialog = Stredit::ShownStringListDialog();
            if (key != 0x7B || !dialog) return;  // F12
            handled = true;
            Graphics::TBitmap picture;
            Paint::PaintClient(*dialog, picture);
            const std::string part = pictureFile + ".part";
            Paint::SavePng(picture, part);
            std::filesystem::rename(part, pictureFile);
        };
        const Typinfo::TPropInfo* lines = Typinfo::GetPropInfo(memo, "Lines");
        std::unique_ptr<Dsgnintf::TPropertyEditor> editor = Dsgnintf::GetPropertyEditor(memo, lines, designer);
        if (!editor || !System::DynCast<Stredit::TStringListProperty>(editor.get())) {
            std::fprintf(stderr, "stredit_host: Lines has no string-list editor\n");
            return 1;
        }
        editor->Edit();
        Forms::Application->OnShortCut = nullptr;
        std::ofstream out(outFile, std::ios::binary);
        for (int i = 0; i < memo->Lines()->Count(); ++i) out << memo->Lines()->Get(i) << "\n";
        out.close();
        editor.reset();
        designer = nullptr;
        form.reset();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stredit_host: %s\n", Sysutils::AnsiToUtf8(e.what()).c_str());
        return 1;
    }
}
