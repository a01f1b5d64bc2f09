// A form read from text and written back keeps what its file had: what was not changed is
// written as the file had it, and nothing the file did not say is added. (A value the file gives
// that is the property's default is left out: the writer never writes defaults, and the files
// it wrote never hold one.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The keeper that records the form as read writes what the keeper comparing with a second copy
// writes, after the same edits, on the demo form, a form of nested properties and the corpus
// forms this library reads.
TEST(FormTextKeeper, ARecordOfTheFormAsReadWritesWhatACopyWrites) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> texts;  // name, text
    texts.emplace_back("MenuForm", ReadFileBytes(std::string(VOSTEL_SOURCE_DIR) + "/tools/vostel-host/demo/MenuForm.dfm"));
    texts.emplace_back("nested",
                       "object NestedForm: TNestedForm\n  Left = 3\n  Font.Height = -20\n  Font.Style = [fsBold]\n"
                       "  Tag = 4\n  object MainMenu1: TMainMenu\n    object A1: TMenuItem\n      Caption = 'A'\n"
                       "      Checked = True\n    end\n    object B1: TMenuItem\n      Caption = '-'\n    end\n"
                       "    object c1: TMenuItem\n      Caption = 'C'\n      Tag = -1\n    end\n  end\nend\n");
    const fs::path dir = fs::path(VOSTEL_CORPUS_DIR) / "text";
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".dfm") texts.emplace_back(e.path().filename().string(), ReadFileBytes(e.path().string()));
    int compared = 0;
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        if (text.rfind("object ", 0) != 0) continue;  // inherited forms, a byte order mark
        const auto colon = text.find(": ");
        const auto eol = text.find_first_of("\r\n");
        if (colon == std::string::npos || eol == std::string::npos || colon > eol) continue;
        std::unique_ptr<Read> r;
        try {
            r = std::make_unique<Read>(text, AnsiString(text.substr(colon + 2, eol - colon - 2)));
        } catch (const std::exception&) {
            continue;  // a class this library does not have
        }
        const TFormTextKeeper recorded = TFormTextKeeper::Recording(text, r->form.get());
        // The edits: form properties, nested ones, components changed, renamed, freed and added.
        Forms::TForm* f = r->form.get();
        f->SetCaption("Edited");
        f->Font()->SetHeight(f->Font()->Height() - 1);
        f->SetTag(f->Tag() + 1);
        for (int i = f->ComponentCount() - 1; i >= 0; --i) {
            TComponent* c = f->Components(i);
            if (i % 3 == 0) c->SetTag(c->Tag() + 5);
            if (i % 5 == 1 && !c->Name().empty()) c->SetName(c->Name() + "X");
            if (auto* item = System::DynCast<Menus::TMenuItem>(c); item && i % 4 == 2) item->SetChecked(!item->Checked());
        }
        if (f->ComponentCount() > 2) delete f->Components(f->ComponentCount() / 2);
        if (auto* menu = System::DynCast<Menus::TMenu>(f->FindComponent("MainMenu1"))) {
            auto* item = new Menus::TMenuItem(f);
            item->SetName("Added1");
            item->SetCaption("&Added");
            menu->Items()->Add(item);
        }
        std::string viaCopy, viaRecord;
        try {
            viaCopy = TFormTextKeeper(text, r->baseline.get()).WriteText(f);
        } catch (const std::exception&) {
            continue;  // a form this library reads but cannot write
        }
        viaRecord = recorded.WriteText(f);
        EXPECT_EQ(viaRecord, viaCopy);
        EXPECT_NE(viaRecord.find("Edited"), std::string::npos);
        ++compared;
    }
    EXPECT_GE(compared, 2);
    std::printf("forms compared: %d of %zu\n", compared, texts.size());
}
