// A form read from text and written back keeps what its file had: what was not changed is
// written as the file had it, and nothing the file did not say is added. (A value the file gives
// that is the property's default is left out: the writer never writes defaults, and the files
// it wrote never hold one.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes.h"
#include "FormKeep.h"
#include "Forms.h"
#include "Menus.h"

using namespace Classes;

namespace {

struct Read {
    TClass cls;
    std::unique_ptr<Forms::TForm> form, baseline;
    Read(const std::string& text, const AnsiString& className)
        : cls(System::TMetaClass::CreateRuntimeClass(className, Forms::TForm::StaticClass())) {
        form.reset(System::As<Forms::TForm>(cls->Create(nullptr)));
        ReadComponentData(text.data(), text.size(), form.get());
        baseline.reset(System::As<Forms::TForm>(cls->Create(nullptr)));
        ReadComponentData(text.data(), text.size(), baseline.get());
    }
    ~Read() {
        form.reset();
        baseline.reset();
        System::TMetaClass::ReleaseRuntimeClass(cls);
    }
};

TEST(FormTextKeeper, AFormThatWasNotChangedIsWrittenAsItsFileHadIt) {
    const std::string form = ReadFileBytes(std::string(VOSTEL_SOURCE_DIR) + "/tools/vostel-host/demo/MenuForm.dfm");
    std::string crlf;
    for (char c : form) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {form, crlf}) {
        SCOPED_TRACE(text == form ? "LF" : "CRLF");
        Read r(text, "TMainForm");
        EXPECT_EQ(TFormTextKeeper(text, r.baseline.get()).WriteText(r.form.get()), text);
        // The writer on its own adds what the file never said.
        TMemoryStream binary, written;
        binary.WriteComponent(r.form.get());
        binary.SetPosition(0);
        ObjectBinaryToText(&binary, &written);
        EXPECT_NE(written.ToString().find("Font.Name"), std::string::npos);
    }
}

TEST(FormTextKeeper, OnlyWhatChangedDiffers) {
    const std::string text =
        "object KeptForm: TKeptForm\r\n  Left = 10\r\n  Caption = 'Before'\r\n"
        "  object MainMenu1: TMainMenu\r\n    object File1: TMenuItem\r\n      Caption = '&File'\r\n    end\r\n"
        "  end\r\nend\r\n";
    Read r(text, "TKeptForm");
    r.form->SetCaption("After");                       // a property the file gave
    r.form->FindComponent("File1")->SetTag(7);          // one it did not
    auto* item = new Menus::TMenuItem(r.form.get());  // a component of its own
    item->SetName("Help1");
    item->SetCaption("&Help");
    System::As<Menus::TMenu>(r.form->FindComponent("MainMenu1"))->Items()->Add(item);
    EXPECT_EQ(TFormTextKeeper(text, r.baseline.get()).WriteText(r.form.get()),
              "object KeptForm: TKeptForm\r\n  Left = 10\r\n  Caption = 'After'\r\n"
              "  object MainMenu1: TMainMenu\r\n    object File1: TMenuItem\r\n      Tag = 7\r\n      Caption = '&File'\r\n"
              "    end\r\n    object Help1: TMenuItem\r\n      Caption = '&Help'\r\n    end\r\n  end\r\nend\r\n");
}

}  // namespace
