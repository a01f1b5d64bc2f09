// The companion package kormaq50: its package tables, and its collection, string-list,
// picture and graphic editors driven as an inspector and a form designer drive them.
#include <gtest/gtest.h>

#include "Forms.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <functional>

#include "Colnedit.h"
#include "ComCtrls.h"
#include "StdCtrls.h"
#include "ControlPaint.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "EditorFixtures.h"
#include "Modules.h"
#include "Picedit.h"
#include "Stredit.h"

namespace editors_test {
namespace {

using namespace Dsgnintf;

// The first half reads the package tables of two libraries that are already loaded and compares
// them entry by entry. The second half makes a fresh editor for a property of a gallery component,
// runs it, and looks at the gallery and at a recording designer for the outcome. A dialog is
// replaced by a hook function, or, where no hook is set, played by a modal driver that sends keys
// and clicks to the form shown. Hooks and driver are global, so whatever a test sets must be put
// back before the next one runs.
struct InfoName {
    std::string name;
    Sysutils::TNameType type;
    bool operator==(const InfoName&) const = default;
};

// The callback captures nothing, so the vector travels through the untyped parameter and is cast
// back inside. Entries keep the order in which the table reports them, which the tests rely on.
std::vector<InfoName> PackageInfo(HMODULE module) {
    std::vector<InfoName> names;
    std::int32_t flags = 0;
    Sysutils::GetPackageInfo(module, &names, flags, [](const AnsiString& n, Sysutils::TNameType t, std::uint8_t, void* p) {
        static_cast<std::vector<InfoName>*>(p)->push_back({n, t});
    });
    return names;
}

// The handle of a library this program is linked with (its load address), without starting it.
HMODULE LinkedModule(const char* file) {
    // With RTLD_NOLOAD dlopen gives a handle only for a library that is already in the process,
    // and null otherwise.
    void* dl = dlopen((std::string(VOSTEL_BIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0) return 0;
    // This drops just the reference taken above. The program itself is linked with the library, so
    // the link map stays valid for the next line.
    dlclose(dl);
    return static_cast<HMODULE>(map->l_addr);
}

TEST(CompanionPackage, HoldsItsThreeUnitsAndVostelRequiresIt) {
    using enum Sysutils::TNameType;
    HMODULE kormaq = LinkedModule("libkormaq50.so");
    ASSERT_NE(kormaq, 0u);
    // The whole vector is compared, so an extra, absent or reordered entry fails as well.
    EXPECT_EQ(PackageInfo(kormaq), (std::vector<InfoName>{{"ccl50", ntRequiresPackage},
                                                          {"Colnedit", ntContainsUnit},
                                                          {"Stredit", ntContainsUnit},
                                                          {"Picedit", ntContainsUnit}}));
    HMODULE vostel = LinkedModule("libVostel.so");
    ASSERT_NE(vostel, 0u);
    // Two different load addresses show that the second table is not the first one read again.
    ASSERT_NE(vostel, kormaq);
    auto names = PackageInfo(vostel);
    // Guards the two indexed reads below. Entries after the second are left open, so units can be
    // added without touching this test.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], (InfoName{"ccl50", ntRequiresPackage}));
    EXPECT_EQ(names[1], (InfoName{"kormaq50", ntRequiresPackage}));
}

// A component with the properties the companion's editors are for.
class TEdGallery : public Classes::TComponent {
    CCL_CLASS(TEdGallery, Classes::TComponent)
public:
    // The collection needs its item class at construction, as its Add creates items of that class.
    explicit TEdGallery(Classes::TComponent* owner)
        : TComponent(owner), FItems(Classes::TCollectionItemClass::Of<Classes::TCollectionItem>()) {}
    // The getters are const but hand out writable pointers to members held by value. There are no
    // setters, so an edit changes the object in place and its address stays the same for the
    // gallery's whole life.
    [[nodiscard]] Graphics::TPicture* Picture() const noexcept { return const_cast<Graphics::TPicture*>(&FPicture); }
    [[nodiscard]] Graphics::TBitmap* Glyph() const noexcept { return const_cast<Graphics::TBitmap*>(&FGlyph); }
    [[nodiscard]] Classes::TStrings* Lines() const noexcept { return const_cast<Classes::TStringList*>(&FLines); }
    [[nodiscard]] Classes::TCollection* Items() const noexcept { return const_cast<Classes::TCollection*>(&FItems); }

private:
    Graphics::TPicture FPicture;
    Graphics::TBitmap FGlyph;
    Classes::TStringList FLines;
    Classes::TCollection FItems;
};

// The order counts: Picture stands before Glyph, and the graphic editor's test expects the first
// picture property to be the one opened.
CCL_PUBLISHED(TEdGallery) {
    Property("Picture", &TEdGallery::Picture, nullptr);
    Property("Glyph", &TEdGallery::Glyph, nullptr);
    Property("Lines", &TEdGallery::Lines, nullptr);
    Property("Items", &TEdGallery::Items, nullptr);
}

// Adds a record of the selected list to the base designer, which ignores SetSelections.
// Modifications and single selected components are still recorded by the base.
class TSelDesigner : public TRecDesigner {
    CCL_CLASS(TSelDesigner, TRecDesigner)
public:
    using TRecDesigner::TRecDesigner;
    std::vector<Classes::TPersistent*> Selection;
    void SetSelections(const IntfPtr<IDesignerSelections>& list) override {
        Selection.clear();
        // A list of another class gives null here. The loop condition tests for that, so the
        // selection then just ends up empty.
        auto* l = dynamic_cast<TDesignerSelectionList*>(list.get());
        for (int i = 0; l && i < l->Count(); ++i) Selection.push_back(l->Items(i));
    }
};

AnsiString pictureFile;
bool OpenChosen(AnsiString& fileName) {
    fileName = pictureFile;
    return !pictureFile.empty();
}
AnsiString editedCaption;
// Plays a user who adds one line and confirms. The caption is kept so that the test can check what
// the dialog was told.
bool EditToThreeLines(const AnsiString& caption, Classes::TStrings* lines) {
    editedCaption = caption;
    lines->Add("third");
    return true;
}
// The lines are emptied before the refusal on purpose: if the editor passed the property's own
// list, the loss would show in the gallery.
bool CancelEdit(const AnsiString&, Classes::TStrings* lines) {
    lines->Clear();
    return false;
}

class CompanionEditors : public testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformEditors();
        // The editor tables are global to the program while SetUp runs for each test, so a static
        // initialiser makes these registrations happen once.
        static const bool registered = [] {
            RegisterPropertyEditor(Typinfo::TypeInfo<Classes::TCollection*>(), nullptr, "",
                                   TPropertyEditorClass::Of<Colnedit::TCollectionProperty>());
            RegisterPropertyEditor(Typinfo::TypeInfo<Classes::TStrings*>(), nullptr, "",
                                   TPropertyEditorClass::Of<Stredit::TStringListProperty>());
            RegisterPropertyEditor(Typinfo::TypeInfo<Graphics::TPicture*>(), nullptr, "",
                                   TPropertyEditorClass::Of<Picedit::TPictureProperty>());
            // Registered for the base class TGraphic, and this is the entry that also serves the
            // Glyph property, whose type is TBitmap.
            RegisterPropertyEditor(Typinfo::TypeInfo<Graphics::TGraphic*>(), nullptr, "",
                                   TPropertyEditorClass::Of<Picedit::TGraphicProperty>());
            return true;
        }();
        (void)registered;
        gallery->SetName("Gallery1");
        bmpPath = std::string(VOSTEL_SOURCE_DIR) + "/tests/data/bmp/orpheus-bold-24bpp.bmp";
    }
    void TearDown() override {
        // TearDown resets these two hooks and the file name, but neither the collection hook nor
        // the modal driver. Tests that set those restore them themselves.
        Picedit::OpenPictureProc = nullptr;
        Stredit::EditStringsProc = nullptr;
        pictureFile.clear();
        // Frees the gallery too, since root owns it.
        delete root;
    }
    // Each call makes a new editor, so a value read after an edit comes from the gallery and not
    // from something the previous editor remembered.
    std::unique_ptr<TPropertyEditor> Editor(const char* name) { return EditorFor(gallery, name, designer); }

    // The order of these members matters, as their initialisers run from top to bottom: gallery
    // and rec both need root. The interface pointer keeps the designer alive, and rec is a plain
    // view of the same object for reading its records.
    Classes::TComponent* root = new Classes::TComponent(nullptr);
    TEdGallery* gallery = new TEdGallery(root);
    TSelDesigner* rec = new TSelDesigner(root);
    IntfPtr<IFormDesigner> designer{rec};
    std::string bmpPath;
};

TEST_F(CompanionEditors, EachPropertyGetsItsCompanionEditor) {
    EXPECT_EQ(Editor("Picture")->ClassType(), Picedit::TPictureProperty::StaticClass());
    EXPECT_EQ(Editor("Glyph")->ClassType(), Picedit::TGraphicProperty::StaticClass()) << "a bitmap is a graphic";
    EXPECT_EQ(Editor("Lines")->ClassType(), Stredit::TStringListProperty::StaticClass());
    EXPECT_EQ(Editor("Items")->ClassType(), Colnedit::TCollectionProperty::StaticClass());
    for (const char* name : {"Picture", "Glyph", "Lines", "Items"})
        EXPECT_TRUE(Editor(name)->GetAttributes().Contains(TPropertyAttribute::paDialog)) << name;
}

TEST_F(CompanionEditors, PictureAndGraphicEditorsLoadTheChosenFileAndClearOnEmptyText) {
    EXPECT_EQ(Editor("Picture")->GetValue(), "(None)");
    EXPECT_EQ(Editor("Glyph")->GetValue(), "(None)");
    Editor("Picture")->Edit();  // no dialog: nothing
    EXPECT_TRUE(gallery->Picture()->Empty());
    EXPECT_EQ(rec->ModifiedCount, 0);

    Picedit::OpenPictureProc = &OpenChosen;
    // The hook is set but pictureFile is still empty, so OpenChosen returns false.
    Editor("Picture")->Edit();  // cancelled
    EXPECT_TRUE(gallery->Picture()->Empty());
    pictureFile = bmpPath;
    Editor("Picture")->Edit();
    Editor("Glyph")->Edit();
    // One for each of the two loads. The edit without a dialog and the cancelled one reported
    // nothing.
    EXPECT_EQ(rec->ModifiedCount, 2);
    EXPECT_EQ(Editor("Picture")->GetValue(), "(TBitmap)");
    EXPECT_EQ(Editor("Glyph")->GetValue(), "(TBitmap)");
    ASSERT_FALSE(gallery->Glyph()->Empty());
    EXPECT_EQ(gallery->Glyph()->Width(), gallery->Picture()->Width());

    Editor("Picture")->SetValue("");
    Editor("Glyph")->SetValue("");
    EXPECT_TRUE(gallery->Picture()->Empty());
    EXPECT_TRUE(gallery->Glyph()->Empty());
    // Text is accepted for clearing only: a file name typed as the value raises an error instead
    // of being loaded.
    EXPECT_THROW(Editor("Picture")->SetValue("x.bmp"), EPropertyError);
}

TEST_F(CompanionEditors, ABrokenPictureFileChangesNothing) {
    pictureFile = bmpPath;
    Picedit::OpenPictureProc = &OpenChosen;
    Editor("Picture")->Edit();
    // A good picture is loaded first, so that there is something to lose. Its width and the
    // modification count are the state the failed load must leave as it was.
    const int width = gallery->Picture()->Width();
    const int modified = rec->ModifiedCount;
    std::string broken = std::string(VOSTEL_BIN_DIR) + "/editors-broken.bmp";
    if (FILE* f = std::fopen(broken.c_str(), "wb")) {
        // The text starts with the BMP signature but is 15 bytes long, while the usual bitmap
        // headers alone take 54, so reading has to fail after the file has been opened.
        std::fputs("BM not a bitmap", f);
        std::fclose(f);
    }
    pictureFile = broken;
    // The error leaves Edit and reaches the caller. The two checks below then hold only if the
    // file is read before the property is changed and the designer told.
    EXPECT_THROW(Editor("Picture")->Edit(), Graphics::EInvalidGraphic);
    EXPECT_EQ(gallery->Picture()->Width(), width);
    EXPECT_EQ(rec->ModifiedCount, modified);
    std::remove(broken.c_str());
}

TEST_F(CompanionEditors, TheStringListEditorAssignsWhatTheDialogConfirms) {
    gallery->Lines()->Add("first");
    gallery->Lines()->Add("second");
    EXPECT_EQ(Editor("Lines")->GetValue(), "(TStrings)");
    Stredit::EditStringsProc = &CancelEdit;
    Editor("Lines")->Edit();
    EXPECT_EQ(gallery->Lines()->Count(), 2) << "the dialog works on a copy";
    EXPECT_EQ(rec->ModifiedCount, 0);
    Stredit::EditStringsProc = &EditToThreeLines;
    Editor("Lines")->Edit();
    // Each line ends with a line break, the last one included. The two old lines are there because
    // the dialog's copy starts with the property's contents.
    EXPECT_EQ(gallery->Lines()->Text(), "first\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(editedCaption, "Gallery1.Lines");
    // The cancelled edit left this at 0, so the confirmed one accounts for the whole count.
    EXPECT_EQ(rec->ModifiedCount, 1);
}

// Without a host dialog the editor opens the platform's own: typed into as a person would.
TEST_F(CompanionEditors, TheStringListEditorOpensItsOwnDialogWhereFormsCanBeModal) {
    gallery->Lines()->Add("old");
    Editor("Lines")->Edit();
    EXPECT_EQ(gallery->Lines()->Count(), 1) << "no window system and no driver: no dialog";
    std::vector<std::string> seen;
    // The call returns the driver that was in place, which is kept to be restored at the end. From
    // here on a modal form is handed to this function instead of waiting for a user.
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        seen.push_back(form.Caption());
        EXPECT_EQ(&form, Stredit::ShownStringListDialog());
        // Every control inside the client area a window shows (inside the window's frame).
        const auto client = Paint::FormClientSize(form);
        for (int i = 0; i < form.ControlCount(); ++i) {
            const Controls::TControl* c = form.Controls(i);
            // The right edge of each control must stay 8 pixels inside the client area: with a
            // client width of 400 it may reach 392. The next check does the same for the bottom
            // edge.
            EXPECT_LE(c->Left() + c->Width(), client.X - 8) << c->Name();
            EXPECT_LE(c->Top() + c->Height(), client.Y - 8) << c->Name();
        }
        // Ctrl+A selects the old text, so the typing replaces it. Without it the line "old" would
        // still be in the result.
        form.HandleKeyDown('A', Controls::TShiftState{Controls::TShiftStateFlag::ssCtrl});  // the memo has the focus
        // A carriage return is the Enter key in the memo and starts a new line, so the 13
        // characters typed become three lines.
        for (char c : std::string("one\rtwo\rthree")) form.HandleKeyPress(c);
        form.HandleKeyDown(Windows::VK_TAB, {});     // to OK
        form.HandleKeyDown(Windows::VK_RETURN, {});  // OK
    });
    Editor("Lines")->Edit();
    EXPECT_EQ(seen, (std::vector<std::string>{"String list editor - Gallery1.Lines"}));
    EXPECT_EQ(gallery->Lines()->Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(rec->ModifiedCount, 1);
    // The pointer to the shown dialog must be null again once the dialog has closed.
    EXPECT_EQ(Stredit::ShownStringListDialog(), nullptr);
    // The returned driver is ignored here because it is the one set above. The variable old still
    // holds the one from before the test.
    Forms::SetModalDriver([](Forms::TCustomForm& form) {
        for (char c : std::string("junk")) form.HandleKeyPress(c);
        form.HandleKeyDown(Windows::VK_ESCAPE, {});
    });
    Editor("Lines")->Edit();
    // Three is the count from the confirmed edit: the typed junk stayed in the dialog.
    EXPECT_EQ(gallery->Lines()->Count(), 3) << "Esc is Cancel";
    EXPECT_EQ(rec->ModifiedCount, 1);
    Forms::SetModalDriver(old);
}

TEST_F(CompanionEditors, TheCollectionEditorSelectsTheItems) {
    Classes::TCollectionItem* a = gallery->Items()->Add();
    Classes::TCollectionItem* b = gallery->Items()->Add();
    EXPECT_EQ(Editor("Items")->GetValue(), "(TCollection)");
    // With neither hook nor modal driver set, the editor falls back to selecting the items in the
    // designer, in collection order.
    Editor("Items")->Edit();
    EXPECT_EQ(rec->Selection, (std::vector<Classes::TPersistent*>{a, b}));

    // A host with a collection window of its own gets the collection instead.
    static Classes::TCollection* shown = nullptr;
    static AnsiString shownProperty;
    // Emptied first, so that the last check proves the hook replaced the selecting and did not
    // come on top of it.
    rec->Selection.clear();
    Colnedit::ShowCollectionEditorProc = [](const IntfPtr<IFormDesigner>&, Classes::TComponent*,
                                            Classes::TCollection* c, const AnsiString& name) {
        shown = c;
        shownProperty = name;
    };
    Editor("Items")->Edit();
    // TearDown leaves this hook alone. If it stayed set, the collection dialog test would get this
    // lambda instead of its dialog.
    Colnedit::ShowCollectionEditorProc = nullptr;
    EXPECT_EQ(shown, gallery->Items());
    EXPECT_EQ(shownProperty, "Items");
    EXPECT_TRUE(rec->Selection.empty());
}

TEST_F(CompanionEditors, TheGraphicEditorOpensTheFirstPictureOrElseSelects) {
    pictureFile = bmpPath;
    Picedit::OpenPictureProc = &OpenChosen;
    // This edits a whole component, not one property: it looks for a picture among the published
    // properties and runs the editor of the first one found.
    Picedit::TGraphicEditor editor(gallery, designer);
    editor.Edit();
    EXPECT_FALSE(gallery->Picture()->Empty());
    EXPECT_TRUE(gallery->Glyph()->Empty()) << "only the first";
    EXPECT_TRUE(rec->Selected.empty());

    // A bare component has no picture to open, so the editor asks the designer to select the
    // component itself.
    auto* plain = new Classes::TComponent(root);
    Picedit::TGraphicEditor other(plain, designer);
    other.Edit();
    EXPECT_EQ(rec->Selected, (std::vector<Classes::TPersistent*>{plain}));
}

}  // namespace
// Where forms can be modal the picture and graphic editors open the picture editor: Load asks
// for a file through the platform's open dialog and previews it, Clear empties the preview, OK
// assigns it, Cancel (Esc) leaves the property alone, and a file that is no picture is refused
// with a message box while the preview keeps what it showed.
TEST_F(CompanionEditors, ThePictureEditorPreviewsLoadsClearsAndConfirms) {
    std::string broken = std::string(VOSTEL_BIN_DIR) + "/editors-picture-broken.bmp";
    if (FILE* f = std::fopen(broken.c_str(), "wb")) {
        std::fputs("BM not a bitmap", f);
        std::fclose(f);
    }
    // Loaded directly, without an editor, as the reference for sizes and pixels.
    Graphics::TPicture expected;
    expected.LoadFromFile(bmpPath);
    // The driver captures this by reference, so a script must set it before it clicks Load.
    std::string typed;  // what the open dialog gets typed into its path box
    std::vector<std::string> messages;
    // Each time the editor shows, the next script runs in it.
    std::vector<std::function<void(Forms::TCustomForm&)>> scripts;
    std::size_t next = 0;
    // Sends a real press and release at the control's centre, in form coordinates. For a button 80
    // wide at 10 that is x = 50. Both halves are needed to make a click, and the control must
    // carry exactly the name looked up.
    const auto click = [](Forms::TCustomForm& form, const char* name) {
        auto* c = System::As<Controls::TControl>(form.FindComponent(name));
        const Windows::TPoint o = c->FormOrigin();
        form.HandleMouseDown(Controls::TMouseButton::mbLeft, {}, o.X + c->Width() / 2, o.Y + c->Height() / 2);
        form.HandleMouseUp(Controls::TMouseButton::mbLeft, {}, o.X + c->Width() / 2, o.Y + c->Height() / 2);
    };
    const auto sizeText = [](Forms::TCustomForm& form) {
        return std::string(System::As<Stdctrls::TLabel>(form.FindComponent("SizeLabel"))->Caption());
    };
    // The driver is entered again while a script is running: a click on Load opens the file
    // dialog, or a message box, on top of the editor. It therefore decides by the form it is
    // given, and the inner form has closed by the time the click returns.
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        if (&form == Dialogs::ShownFileDialog()) {
            for (char c : typed) form.HandleKeyPress(c);
            form.HandleKeyDown(Windows::VK_RETURN, {});
        } else if (&form == Dialogs::ShownMessageBox()) {
            messages.push_back(System::As<Stdctrls::TLabel>(form.Controls(0))->Caption());
            form.HandleKeyDown(Windows::VK_RETURN, {});
        } else if (&form == Picedit::ShownPictureEditor() && next < scripts.size()) {
            EXPECT_EQ(form.Caption(), "Picture Editor");
            scripts[next++](form);
        } else {
            ADD_FAILURE() << "unexpected form " << form.Name();
            // Esc closes the stray form, so the failure is reported without leaving it open.
            form.HandleKeyDown(Windows::VK_ESCAPE, {});
        }
    });
    // The label's expected text, width first: a picture of 64 by 32 reads "64 x 32".
    const std::string size = std::to_string(expected.Width()) + " x " + std::to_string(expected.Height());
    // One script for each of the five Edit calls below, in the same order: three for Picture, then
    // two for Glyph.
    scripts = {
        // Empty at first; a file loaded shows in the preview with its size; OK.
        [&](Forms::TCustomForm& form) {
            EXPECT_EQ(sizeText(form), "(None)");
            typed = bmpPath;
            click(form, "LoadButton");
            EXPECT_EQ(sizeText(form), size);
            auto* image = System::As<Extctrls::TImage>(form.FindComponent("Preview"));
            // The preview draws the picture's own pixels where it says it puts them.
            Graphics::TBitmap shown;
            // The form is painted into a bitmap, so a pixel of the picture is found at the image's
            // origin in the form, plus the corner of its drawing rectangle, plus x and y.
            Paint::PaintClient(form, shown);
            const Windows::TRect d = image->DestRect();
            const Windows::TPoint o = image->FormOrigin();
            auto* bitmap = System::As<Graphics::TBitmap>(expected.Graphic());
            // Checked before the pixels, since a scaled picture could not match one to one.
            ASSERT_EQ(d.Right - d.Left, expected.Width()) << "a small picture is shown at its own size";
            // Every third pixel in both directions, about a ninth of the picture, keeps the
            // comparison quick.
            for (int y = 0; y < expected.Height(); y += 3)
                for (int x = 0; x < expected.Width(); x += 3)
                    ASSERT_EQ(shown.Pixel(o.X + d.Left + x, o.Y + d.Top + y), Paint::ColorToRGB(bitmap->Pixel(x, y)))
                        << x << "," << y;
            // Integer division puts an odd leftover pixel on the right: an image 201 wide with a
            // picture of 100 starts at 50.
            EXPECT_EQ(d.Left, (image->Width() - expected.Width()) / 2) << "in the middle";
            click(form, "OKButton");
        },
        // Cleared, then cancelled: nothing changes.
        [&](Forms::TCustomForm& form) {
            EXPECT_EQ(sizeText(form), size) << "the editor opens on the property's picture";
            click(form, "ClearButton");
            EXPECT_EQ(sizeText(form), "(None)");
            // The preview is already empty at this point, so the picture surviving in the gallery
            // shows that Clear works on the editor's own copy.
            form.HandleKeyDown(Windows::VK_ESCAPE, {});
        },
        // A broken file is refused: a message, and the preview keeps the picture; Cleared, OK.
        [&](Forms::TCustomForm& form) {
            typed = broken;
            click(form, "LoadButton");
            // The message box has been opened and closed inside the click, so its text is already
            // recorded here.
            EXPECT_EQ(messages.size(), 1u);
            EXPECT_EQ(sizeText(form), size);
            // After the refused file the editor is still usable, and this clear is confirmed: it
            // is the second modification of the picture.
            click(form, "ClearButton");
            click(form, "OKButton");
        },
        // The glyph: loaded and confirmed, then cleared and confirmed.
        [&](Forms::TCustomForm& form) {
            typed = bmpPath;
            click(form, "LoadButton");
            click(form, "OKButton");
        },
        [&](Forms::TCustomForm& form) {
            EXPECT_EQ(sizeText(form), size);
            click(form, "ClearButton");
            click(form, "OKButton");
        },
    };
    Editor("Picture")->Edit();
    EXPECT_EQ(Editor("Picture")->GetValue(), "(TBitmap)");
    EXPECT_EQ(gallery->Picture()->Width(), expected.Width());
    EXPECT_EQ(rec->ModifiedCount, 1);
    Editor("Picture")->Edit();
    EXPECT_EQ(gallery->Picture()->Width(), expected.Width()) << "cancelled";
    EXPECT_EQ(rec->ModifiedCount, 1);
    Editor("Picture")->Edit();
    ASSERT_EQ(messages.size(), 1u);
    // The message has to name the file that was refused.
    EXPECT_NE(messages[0].find("editors-picture-broken.bmp"), std::string::npos) << messages[0];
    EXPECT_TRUE(gallery->Picture()->Empty());
    EXPECT_EQ(rec->ModifiedCount, 2);
    Editor("Glyph")->Edit();
    EXPECT_EQ(gallery->Glyph()->Width(), expected.Width());
    Editor("Glyph")->Edit();
    EXPECT_TRUE(gallery->Glyph()->Empty());
    // Two for the picture, its load and its confirmed clear, and two for the glyph. The cancelled
    // edit adds none.
    EXPECT_EQ(rec->ModifiedCount, 4);
    // Shows that the editor opened as often as there are scripts, so no script was skipped.
    EXPECT_EQ(next, scripts.size());
    EXPECT_EQ(Picedit::ShownPictureEditor(), nullptr);
    Forms::SetModalDriver(old);
    std::remove(broken.c_str());
}

// Where forms can be modal the collection editor opens its dialog: the items listed, the chosen
// one selected in the designer, Add, Delete, Move Up and Move Down through its buttons.
TEST_F(CompanionEditors, TheCollectionDialogListsSelectsAddsDeletesAndMovesItems) {
    Classes::TCollectionItem* a = gallery->Items()->Add();
    Classes::TCollectionItem* b = gallery->Items()->Add();
    Classes::TCollectionItem* c = gallery->Items()->Add();
    std::vector<std::vector<std::string>> listed;
    std::vector<std::vector<Classes::TPersistent*>> selected;
    std::string caption;
    // The whole session runs inside one Edit call. The checks on the records come afterwards, when
    // the dialog has closed.
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        EXPECT_EQ(&form, Colnedit::ShownCollectionDialog());
        caption = form.Caption();
        auto* list = System::As<Comctrls::TListView>(form.FindComponent("ItemList"));
        // Records the list's captions and the designer's selection together, so the same index in
        // both vectors describes the same moment.
        const auto snapshot = [&] {
            std::vector<std::string> names;
            for (int i = 0; i < list->Items()->Count(); ++i) names.push_back(list->Items()->Item(i)->Caption());
            listed.push_back(names);
            selected.push_back(rec->Selection);
        };
        // Takes a snapshot after each button, so the five presses fill the entries 2 to 6.
        const auto press = [&](const char* name) {
            System::As<Stdctrls::TButton>(form.FindComponent(name))->Click();
            snapshot();
        };
        snapshot();
        // Selecting in the list is enough to change the designer's selection, which the snapshot
        // after it captures as entry 1.
        list->SetSelection(list->Items()->Item(1));  // b
        snapshot();
        press("DownButton");    // a c b
        press("UpButton");      // a b c
        press("UpButton");      // b a c
        press("DeleteButton");  // a c (b gone; a selected in the list)
        press("AddButton");     // a c new
        form.HandleKeyDown(Windows::VK_ESCAPE, {});  // Close
    });
    Editor("Items")->Edit();
    Forms::SetModalDriver(old);
    EXPECT_EQ(caption, "Editing Gallery1.Items");
    // One at the start, one after selecting b and five after the buttons. The indexed reads below
    // depend on this count.
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[0].size(), 3u);
    EXPECT_EQ(selected[1], (std::vector<Classes::TPersistent*>{b})) << "the chosen item is the designer's selection";
    // Captions carry the item's current position: c began at 2, and after b was deleted it is
    // listed as 1.
    EXPECT_EQ(listed[5], (std::vector<std::string>{"0 - " + a->DisplayName(), "1 - " + c->DisplayName()}))
        << "b moved down, up, up to the top, then deleted";
    EXPECT_EQ(listed[6].size(), 3u) << "added at the end";
    ASSERT_EQ(gallery->Items()->Count(), 3);
    // The collection itself holds the new order, not just the list in the dialog.
    EXPECT_EQ(gallery->Items()->Items(0), a);
    EXPECT_EQ(gallery->Items()->Items(1), c);
    EXPECT_EQ(selected[6], (std::vector<Classes::TPersistent*>{gallery->Items()->Items(2)})) << "the new item";
    // Down, up, up, delete and add count once each. Selecting b changed nothing in the collection
    // and isn't counted.
    EXPECT_EQ(rec->ModifiedCount, 5);
}

}  // namespace editors_test
