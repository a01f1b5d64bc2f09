// Menus and their items: the item tree, freeing, clicks, shortcuts, streaming.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "ControlsFixtures.h"
#include "ImgList.h"

using namespace Ctltest;
using Menus::EMenuError;
using Menus::TMenuItem;
using Menus::TPopupMenu;

namespace fs = std::filesystem;

namespace {

// Exercises the menu item tree: building and reordering children, freeing, clicking, shortcuts,
// change notices and form streaming. The fixture hangs a popup menu and its items on one owner
// component, so the raw pointers live until that owner goes or a test deletes them earlier. Trees
// are built with Item() and compared through Kids(), which turns child order into one string. The
// streaming tests turn form text into binary, read components from it and write them again; they
// compare the bytes, or the dump from MenuTree() where the bytes may differ. MenuClasses() has to
// be called before such a read.
struct Menu {
    // Must stay declared before menu: members are initialised in declaration order, and the menu
    // is constructed with this owner.
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    // Not a smart pointer, because the owner frees it. A test may delete it earlier; the fixture
    // does not touch the pointer again when it is destroyed.
    TPopupMenu* menu = new TPopupMenu(owner.get());
    // Makes an item owned by the fixture's owner and appends it to `parent`, or to the menu's root
    // item when that is null. Name and caption are set before Add, so the menu is not yet
    // listening when they change.
    TMenuItem* Item(const char* name, TMenuItem* parent = nullptr) {
        auto* i = new TMenuItem(owner.get());
        i->SetName(name);
        i->SetCaption(name);
        (parent ? parent : menu->Items())->Add(i);
        return i;
    }
    // Names of the children of `parent`, in order.
    static std::string Kids(const TMenuItem* parent) {
        std::string s;
        // The separator goes in only once the string has text, so children A, C, B give "A C B"
        // and an item without children gives an empty string.
        for (int i = 0; i < parent->Count(); ++i) s += (s.empty() ? "" : " ") + parent->Items(i)->Name();
        return s;
    }
};

}  // namespace

// The steps build on each other: each expected order starts from the tree that the step before
// left behind.
TEST(MenuItems, AddInsertRemoveDeleteKeepTheChildrenInOrder) {
    Menu m;
    TMenuItem* root = m.menu->Items();
    TMenuItem* a = m.Item("A");
    TMenuItem* b = m.Item("B");
    // Made directly and not through Item(), so that its state without a parent can be seen first:
    // no parent and index -1.
    TMenuItem* c = new TMenuItem(m.owner.get());
    c->SetName("C");
    EXPECT_EQ(c->ImageIndex(), -1);
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->MenuIndex(), -1);

    // Inserting at 1 into [A, B] pushes B from index 1 to 2.
    root->Insert(1, c);
    EXPECT_EQ(Menu::Kids(root), "A C B");
    EXPECT_EQ(c->Parent(), root);
    EXPECT_EQ(c->MenuIndex(), 1);
    EXPECT_EQ(b->MenuIndex(), 2);
    EXPECT_EQ(root->IndexOf(b), 2);
    EXPECT_EQ(c->GetParentMenu(), m.menu);

    // B is at index 2 of [A, C, B]; it is taken from there and put first, so the count stays 3 and
    // no duplicate appears.
    root->Insert(0, b);  // an item of the same parent moves
    EXPECT_EQ(Menu::Kids(root), "B A C");
    // Add alone moves the item: C leaves the root's list without a Remove call and keeps its menu,
    // now reached through A.
    a->Add(c);  // from one parent to another
    EXPECT_EQ(Menu::Kids(root), "B A");
    EXPECT_EQ(Menu::Kids(a), "C");
    EXPECT_EQ(c->GetParentMenu(), m.menu);

    // C is still a child of A, but A no longer hangs in the menu, so asking C for its menu finds
    // none either.
    root->Remove(a);  // taken out, not freed
    EXPECT_EQ(Menu::Kids(root), "B");
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->GetParentMenu(), nullptr);
    root->Add(a);
    // The root holds [B, A] here, so index 0 is B. Delete only detaches: the owner still finds B,
    // and the pointer is used again below.
    root->Delete(0);
    EXPECT_EQ(Menu::Kids(root), "A");
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(m.owner->FindComponent("B"), b);
    b->SetMenuIndex(3);  // without a parent: nothing
    root->Add(b);
    // Add has put B last, giving [A, B]; setting its index to 0 moves it to the front.
    b->SetMenuIndex(0);
    EXPECT_EQ(Menu::Kids(root), "B A");
}

// The root has the single child A, and A the single child B, so 0 is the only valid index for
// Items() and 3 lies beyond the end for Insert().
TEST(MenuItems, OutOfRangeAndImpossiblePlacesRaiseEMenuError) {
    Menu m;
    TMenuItem* a = m.Item("A");
    TMenuItem* b = m.Item("B", a);
    TMenuItem* root = m.menu->Items();
    EXPECT_THROW((void)root->Items(1), EMenuError);
    EXPECT_THROW((void)root->Items(-1), EMenuError);
    EXPECT_THROW(root->Delete(5), EMenuError);
    // The refused item is not lost: it belongs to the owner from its construction and is freed
    // with it.
    EXPECT_THROW(root->Insert(3, new TMenuItem(m.owner.get())), EMenuError);
    EXPECT_THROW(root->Add(nullptr), EMenuError);
    // An item below itself would make a cycle, and a walk up through the parents would never end.
    EXPECT_THROW(a->Add(a), EMenuError);
    EXPECT_THROW(b->Add(a), EMenuError) << "an item cannot go below its own child";
    EXPECT_THROW(a->Add(root), EMenuError) << "a menu's root item stays its root";
    EXPECT_THROW(root->Remove(b), EMenuError) << "not a direct child";
    // None of the refused calls may have changed the tree, so both levels are checked again after
    // all of them.
    EXPECT_EQ(Menu::Kids(root), "A");
    EXPECT_EQ(Menu::Kids(a), "B");
}

namespace Ctltest {
// Hears of freed items and records, at that moment, which items read as being destroyed.
class TItemWatcher : public TComponent {
    CCL_CLASS(TItemWatcher, TComponent)
public:
    explicit TItemWatcher(TComponent* owner) : TComponent(owner) {}
    // Raw pointers to items that may still be read. An item has to leave this list when its notice
    // arrives, since a later notice would otherwise read freed memory.
    std::vector<TMenuItem*> Watched;
    // One line for each removal notice: the name of the item going, a colon, then the items marked
    // as being destroyed, in the order of Watched and not of the tree.
    std::vector<std::string> Log;

protected:
    // Passes the notice to the base class first, then logs removals only; insert notices are
    // ignored.
    void Notification(TComponent* c, Classes::TOperation op) override {
        TComponent::Notification(c, op);
        if (op != Classes::TOperation::opRemove) return;
        // The items still there that read as being destroyed; the one going leaves the list.
        std::string line = c->Name() + ":";
        // The item that is going is still in the list at this point, so its own name can appear in
        // its line, as in "File: File".
        for (TMenuItem* w : Watched)
            if (w->ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) line += " " + w->Name();
        Log.push_back(line);
        // Done after the log line is built. The comparison is by pointer value only, so nothing is
        // read from the item here.
        Watched.erase(std::remove(Watched.begin(), Watched.end(), c), Watched.end());
    }
};
}  // namespace Ctltest

// File has the children Open and Recent, and Recent has One; Help is a sibling outside the
// submenu. Deleting File must mark the four items of the submenu before the first of them goes.
// Recent is the later child and goes with its own child ahead of Open, which gives the order One,
// Recent, Open, File.
TEST(MenuItems, FreeingAnItemTakesItOutAndFreesItsChildrenAllMarkedDestroyingFirst) {
    Menu m;
    TMenuItem* file = m.Item("File");
    TMenuItem* open = m.Item("Open", file);
    TMenuItem* recent = m.Item("Recent", file);
    TMenuItem* one = m.Item("One", recent);
    TMenuItem* help = m.Item("Help");
    // Created without an owner, so it does not count in the owner's ComponentCount() and is not
    // freed along with the items it observes.
    auto* watcher = new Ctltest::TItemWatcher(nullptr);
    std::unique_ptr<TComponent> keep(watcher);
    watcher->Watched = {file, open, recent, one, help};
    for (TMenuItem* i : watcher->Watched) i->FreeNotification(watcher);

    // Compared as a difference, so the check does not depend on what else the owner holds; the 4
    // are File, Open, Recent and One.
    const int before = m.owner->ComponentCount();
    delete file;
    EXPECT_EQ(Menu::Kids(m.menu->Items()), "Help");
    EXPECT_EQ(m.owner->ComponentCount(), before - 4);
    EXPECT_EQ(m.owner->FindComponent("One"), nullptr);
    // The first notice already sees the whole submenu as being destroyed, and nothing else;
    // children go before their parents.
    EXPECT_EQ(watcher->Log, (std::vector<std::string>{"One: File Open Recent One", "Recent: File Open Recent",
                                                      "Open: File Open", "File: File"}));
    EXPECT_FALSE(help->ComponentState().Contains(Classes::TComponentStateFlag::csDestroying));

    // The menu takes its items with it.
    delete m.menu;
    EXPECT_EQ(m.owner->FindComponent("Help"), nullptr);
    // Zero shows that menu and items took themselves off the owner's list, so the owner's own
    // destruction has nothing left to free a second time.
    EXPECT_EQ(m.owner->ComponentCount(), 0);
}

TEST(MenuItems, FreeingTheOwnerFreesMenusAndItemsInAnyOrder) {
    auto owner = std::make_unique<TComponent>(nullptr);
    // Items made before their menu are freed after it by their owner: they must hold no
    // stale parent then.
    auto* early = new TMenuItem(owner.get());
    auto* menu = new Menus::TMainMenu(owner.get());
    // Made last but placed below the first item, so the order of creation differs from the order
    // in the tree.
    auto* sub = new TMenuItem(owner.get());
    menu->Items()->Add(early);
    early->Add(sub);
    owner.reset();  // under ASan: no use after free
}

// Counts the calls: one while enabled, none while disabled, then two more with AutoCheck, which
// gives 3. Those last two clicks turn Checked on and off again, and OnClick runs for both.
TEST(MenuItems, ClickRunsOnClickOnlyWhenEnabledAndAutoCheckToggles) {
    Menu m;
    TMenuItem* a = m.Item("A");
    int clicks = 0;
    a->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, a);
        ++clicks;
    };
    a->Click();
    a->SetEnabled(false);
    a->Click();
    EXPECT_EQ(clicks, 1);
    a->SetEnabled(true);
    a->SetAutoCheck(true);
    a->Click();
    EXPECT_TRUE(a->Checked());
    a->Click();
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(clicks, 3);
}

// X and Y share group 1, while Z is a radio item in group 0. Checking Y last clears X only,
// because exclusion works within one group of siblings.
TEST(MenuItems, CheckingARadioItemUnchecksTheOthersOfItsGroup) {
    Menu m;
    TMenuItem* x = m.Item("X");
    TMenuItem* y = m.Item("Y");
    TMenuItem* z = m.Item("Z");
    for (TMenuItem* i : {x, y}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    z->SetRadioItem(true);  // group 0
    x->SetChecked(true);
    z->SetChecked(true);
    y->SetChecked(true);
    EXPECT_FALSE(x->Checked());
    EXPECT_TRUE(y->Checked());
    EXPECT_TRUE(z->Checked());
}

TEST(MenuShortCuts, TextsAndKeysAndTheMenuFindsTheItem) {
    using Menus::ShortCut;
    struct Row {
        Actnlist::TShortCut shortCut;
        const char* text;
    };
    // The three flags stand for Shift, Ctrl and Alt in that order, as the rows with a single flag
    // show. Keys are virtual key codes: F1 is 0x70, so 0x71 is F2 and 0x87 is F24. In the text
    // Shift comes before Ctrl.
    const Row rows[] = {
        {ShortCut('S', false, true, false), "Ctrl+S"},
        {ShortCut(0x2E, false, false, false), "Del"},
        {ShortCut(0x71, true, true, false), "Shift+Ctrl+F2"},
        {ShortCut('X', false, false, true), "Alt+X"},
        {ShortCut(0x2D, true, false, false), "Shift+Ins"},
        {ShortCut(0x87, false, false, false), "F24"},
        {ShortCut(0x63, false, true, false), "Ctrl+Num 3"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Menus::ShortCutToText(r.shortCut), r.text);
        // The way back must give the same value, so the text form loses nothing for these keys.
        EXPECT_EQ(Menus::TextToShortCut(r.text), r.shortCut) << r.text;
    }
    // An unknown key name makes the whole text invalid: the result is 0 and not Ctrl alone.
    EXPECT_EQ(Menus::TextToShortCut("Ctrl+Nope"), 0);
    // A key code wider than one byte gives 0, so its upper bits cannot pass for modifier flags.
    EXPECT_EQ(ShortCut(0x1234, false, false, false), 0);

    Menu m;
    TMenuItem* edit = m.Item("Edit");
    TMenuItem* copy = m.Item("Copy", edit);
    copy->SetShortCut(ShortCut('C', false, true, false));
    int copies = 0;
    copy->OnClick = [&](TObject*) { ++copies; };
    // Copy sits one level down, so the search has to descend into submenus.
    EXPECT_EQ(m.menu->FindItem(copy->ShortCut()), copy);
    // More than a query: a match also clicks the item, which is the one copy counted at the end.
    // The two calls below find nothing and add none.
    EXPECT_TRUE(m.menu->IsShortCut(copy->ShortCut()));
    edit->SetEnabled(false);  // a disabled submenu hides its shortcuts
    EXPECT_FALSE(m.menu->IsShortCut(copy->ShortCut()));
    EXPECT_FALSE(m.menu->IsShortCut(ShortCut('V', false, true, false)));
    EXPECT_EQ(copies, 1);
}

// Changes of an item travel up to the menu it hangs in, and OnChange gets the menu as its sender,
// not the item.
TEST(MenuItems, TheMenuHearsOfChangesBelowIt) {
    Menu m;
    int changes = 0;
    m.menu->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, m.menu);
        ++changes;
    };
    TMenuItem* a = m.Item("A");  // add, then the caption set in Item() is before: 1
    // Adding may raise more than one notice, so later counts are taken relative to this value.
    const int afterAdd = changes;
    EXPECT_GE(afterAdd, 1);
    a->SetCaption("Alpha");
    a->SetCaption("Alpha");  // the same again: nothing
    EXPECT_EQ(changes, afterAdd + 1);
    // The removal itself is one change; after it the item has no menu to tell.
    m.menu->Items()->Remove(a);
    EXPECT_EQ(changes, afterAdd + 2);
    a->SetCaption("Beta");  // outside the menu now
    EXPECT_EQ(changes, afterAdd + 2);
}

TEST(PopupMenu, PopupFiresOnPopupAndAControlForgetsAFreedMenu) {
    Menu m;
    int popups = 0;
    m.menu->OnPopup = [&](TObject*) { ++popups; };
    m.menu->Popup(30, 40);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(m.menu->PopupX(), 30);
    // The probe belongs to the same owner as the menu and outlives it here, so a pointer it kept
    // would dangle.
    auto* probe = new TProbe(m.owner.get());
    probe->SetPopupMenu(m.menu);
    delete m.menu;
    EXPECT_EQ(probe->PopupMenu(), nullptr);
}

// ---------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------

namespace {

// Converts form text to the binary form format. The input stream is set back to 0 because writing
// leaves its position at the end. The result is copied with an explicit size, since binary data
// may contain zero bytes.
std::string TextToBinary(const std::string& text) {
    Classes::TMemoryStream in;
    in.Write(text.data(), static_cast<std::int64_t>(text.size()));
    in.SetPosition(0);
    Classes::TMemoryStream out;
    Classes::ObjectTextToBinary(&in, &out);
    return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
}

// Builds a new component tree from the bytes, and the caller owns its root. Read errors pass
// through as exceptions, which the corpus test relies on.
std::unique_ptr<TComponent> ReadBinary(const std::string& bytes) {
    Classes::TMemoryStream s;
    s.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(0);
    return std::unique_ptr<TComponent>(s.ReadComponent(nullptr));
}

// Streams a component tree without taking ownership, so a test can still inspect the root
// afterwards.
std::string WriteBinary(TComponent* root) {
    Classes::TMemoryStream s;
    s.WriteComponent(root);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// The item trees of every menu of a root: name, caption, shortcut, action, children.
std::string MenuTree(TComponent* root) {
    std::ostringstream out;
    // A std::function, because a lambda held by auto could not call itself by name. The item
    // passed in is not printed, only what lies below it, so a menu's root item never appears.
    std::function<void(TMenuItem*, int)> walk = [&](TMenuItem* item, int depth) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* c = item->Items(i);
            // Indents two spaces a level. Enabled, Checked and Visible print as three digits in a
            // row: 001 is a disabled, unchecked, visible item. Of the bitmap only the width is
            // dumped, so differing pixels do not show.
            out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << c->Name() << " '" << c->Caption() << "' "
                << c->ShortCut() << " " << (c->Action() ? c->Action()->Name() : "-") << " " << c->Enabled()
                << c->Checked() << c->Visible() << " " << c->ImageIndex() << " " << c->Bitmap()->Width() << "\n";
            walk(c, depth + 1);
        }
    };
    // Looks at the components the root owns, in their order, and passes over those that are no
    // menus.
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (auto* m = System::DynCast<Menus::TMenu>(root->Components(i))) {
            out << m->Name() << "\n";
            walk(m->Items(), 1);
        }
    return out.str();
}

const ClassScope& MenuClasses() {
    // A function-level static: built at the first call and kept until the program ends, so the
    // streaming tests share one instance.
    static const ClassScope classes{Menus::TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
                                    TMenuItem::StaticClass(), Actnlist::TActionList::StaticClass(),
                                    Actnlist::TAction::StaticClass()};
    return classes;
}

}  // namespace

TEST(MenuStreaming, NestedItemsStreamAsNestedObjectsAndReadBackAsTheyWere) {
    (void)MenuClasses();
    // The last check compares bytes, so properties must stand here in the order the writer uses,
    // and those left at their default must be absent. The shortcut 16463 is 0x404F: 0x4000 for
    // Ctrl plus 0x4F for the letter O.
    const std::string text =
        "object Root: TComponent\r\n"
        "  object MainMenu1: TMainMenu\r\n"
        "    Left = 16\r\n"
        "    Top = 24\r\n"
        "    object File1: TMenuItem\r\n"
        "      Caption = '&File'\r\n"
        "      object Open1: TMenuItem\r\n"
        "        Caption = '&Open...'\r\n"
        "        ShortCut = 16463\r\n"
        "      end\r\n"
        "      object N1: TMenuItem\r\n"
        "        Caption = '-'\r\n"
        "      end\r\n"
        "      object Recent1: TMenuItem\r\n"
        "        Caption = 'Recent'\r\n"
        "        Enabled = False\r\n"
        "        object Empty1: TMenuItem\r\n"
        "          Tag = 3\r\n"
        "          Caption = '(none)'\r\n"
        "          GroupIndex = 2\r\n"
        "          ImageIndex = 5\r\n"
        "          RadioItem = True\r\n"
        "          Visible = False\r\n"
        "        end\r\n"
        "      end\r\n"
        "    end\r\n"
        "    object Help1: TMenuItem\r\n"
        "      AutoCheck = True\r\n"
        "      Break = mbBarBreak\r\n"
        "      Caption = '&Help'\r\n"
        "      Checked = True\r\n"
        "      Hint = 'About'\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    const std::string bytes = TextToBinary(text);
    auto root = ReadBinary(bytes);
    auto* menu = System::As<Menus::TMainMenu>(root->FindComponent("MainMenu1"));
    EXPECT_EQ(Menu::Kids(menu->Items()), "File1 Help1");
    auto* recent = System::As<TMenuItem>(root->FindComponent("Recent1"));
    EXPECT_EQ(recent->Parent()->Name(), "File1");
    EXPECT_EQ(Menu::Kids(recent), "Empty1");
    EXPECT_EQ(recent->Items(0)->Owner(), root.get()) << "items belong to the root, not to their parent item";
    EXPECT_EQ(recent->Items(0)->GroupIndex(), 2);
    EXPECT_EQ(System::As<TMenuItem>(root->FindComponent("Help1"))->Break(), Menus::TMenuBreak::mbBarBreak);
    // A menu has no place on the form, so Left and Top are packed into one number, Left in the low
    // 16 bits: 24 * 65536 + 16 = 1572880.
    EXPECT_EQ(menu->DesignInfo(), 16 | (24 << 16));
    EXPECT_EQ(WriteBinary(root.get()), bytes);
}

TEST(MenuStreaming, AnItemBitmapStreamsAsData) {
    (void)MenuClasses();
    Menu m;
    m.owner->SetName("Root");
    m.menu->SetName("Popup");
    TMenuItem* a = m.Item("A");
    a->Bitmap()->SetSize(3, 2);
    // One coloured pixel off the corner makes the image distinct, so blank or shifted data would
    // fail the comparison.
    a->Bitmap()->SetPixel(1, 1, Graphics::clRed);
    m.Item("B");
    const std::string bytes = WriteBinary(m.owner.get());
    auto back = ReadBinary(bytes);
    auto* a2 = System::As<TMenuItem>(back->FindComponent("A"));
    ASSERT_TRUE(a2->HasBitmap());
    EXPECT_TRUE(a2->Bitmap()->SameImage(*a->Bitmap()));
    // An item without a picture must not come back with an empty one.
    EXPECT_FALSE(System::As<TMenuItem>(back->FindComponent("B"))->HasBitmap());
    EXPECT_EQ(WriteBinary(back.get()), bytes);
}

TEST(MenuStreaming, AnUnknownItemPropertyOrTheMenusItemsFailTheReadAndLeaveNothing) {
    (void)MenuClasses();
    // Items is published for designers only: a form file cannot set it.
    struct Case {
        const char* menuLine;
        const char* itemLine;
        const char* message;
    } cases[] = {
        {"", "        Nope = 1\r\n", "Nope"},
        {"    Items = A1\r\n", "", "Property Items is read-only"},
    };
    for (const Case& c : cases) {
        auto owner = std::make_unique<TComponent>(nullptr);
        const std::string text = std::string("object Root: TComponent\r\n"
                                             "  object Pop: TPopupMenu\r\n") +
                                 c.menuLine +
                                 "    object A1: TMenuItem\r\n"
                                 "      object B1: TMenuItem\r\n"
                                 "        Caption = 'b'\r\n" +
                                 c.itemLine +
                                 "      end\r\n"
                                 "    end\r\n"
                                 "  end\r\n"
                                 "end\r\n";
        Classes::TMemoryStream s;
        const std::string bytes = TextToBinary(text);
        s.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        s.SetPosition(0);
        try {
            // Reads into an existing component and not a new one, so that whatever a failed read
            // leaves behind can be counted on it.
            s.ReadComponent(owner.get());
            ADD_FAILURE() << c.message << ": read";
        } catch (const Classes::EReadError& e) {
            EXPECT_NE(std::string(e.Message()).find(c.message), std::string::npos) << e.Message();
        }
        // Objects created before the error must have been freed again, even those nested two
        // levels down.
        EXPECT_EQ(owner->ComponentCount(), 0) << c.message;
    }
}

// The menus and plain action lists of the corpus forms, read into these classes and written
// back: the same bytes, or, where the bytes cannot be the same, the same item trees.
TEST(MenuStreaming, CorpusMenusRoundTrip) {
    (void)MenuClasses();
    const fs::path dir = fs::path(VOSTEL_CORPUS_DIR) / "text";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no text forms at " << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dfm") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    const std::regex head(R"(^( *)object (\w+): (\w+)\r?$)");
    // Handler and Images lines name methods and image lists that are not copied into the small
    // test form, so these lines are left out further down.
    const std::regex event(R"(^ *On\w+ = \w+\r?$)");
    const std::regex images(R"(^ *Images = \w+\r?$)");
    const std::regex action(R"(^ *Action = ([\w.]+)\r?$)");
    // Matches character codes of three digits or more, such as #1050, while #13 does not match.
    const std::regex wide(R"(#[0-9]{3,})");
    // Written by an older writer that also wrote shortcuts holding 0.
    const std::set<std::string> olderWriter = {"rxlib7-dbexpl32-main-uppercase-ext.dfm"};
    int menus = 0;
    int items = 0;
    for (const fs::path& f : files) {
        std::istringstream in(Classes::ReadFileBytes(f.string()));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        // Blocks of the wanted classes, each with the classes of the objects inside.
        std::vector<std::vector<std::string>> blocks;
        std::set<std::string> actions;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            if (!std::regex_match(lines[i], m, head)) continue;
            const std::string cls = m[3];
            if (cls != "TMainMenu" && cls != "TPopupMenu" && cls != "TActionList") continue;
            const std::string indent = m[1];
            std::vector<std::string> block;
            // Stays true only while the block holds nothing but menu items and actions; other
            // blocks are skipped, since their classes are not among those set up here.
            bool plain = true;
            std::set<std::string> names;
            std::size_t j = i;
            // A block ends at the "end" with the same indent as its head; the ends of nested
            // objects are indented further and do not match.
            for (; j < lines.size() && lines[j] != indent + "end"; ++j) {
                std::smatch h;
                // The block's own head line is excluded, as its class is a menu or action list and
                // would make the block count as not plain.
                if (j > i && std::regex_match(lines[j], h, head)) {
                    names.insert(h[2]);
                    plain = plain && (h[3] == "TMenuItem" || h[3] == "TAction");
                }
                if (lines[j].find(indent + "inherited ") == 0 || lines[j].find(indent + "inline ") == 0) plain = false;
                // Takes the block's indent off. The minimum keeps substr from throwing on a line
                // shorter than the indent, such as an empty one.
                block.push_back(lines[j].substr(std::min(indent.size(), lines[j].size())));
            }
            block.push_back("end");
            // Resumes the scan after the block, so its inner objects are not looked at again.
            i = j;
            if (!plain) continue;
            // Collected over the whole file before any line is filtered, so a menu may refer to an
            // action list that comes after it.
            if (cls == "TActionList") actions.insert(names.begin(), names.end());
            blocks.push_back(std::move(block));
        }
        if (blocks.empty()) continue;
        SCOPED_TRACE(f.filename().string());
        std::string text = "object Root: TComponent\r\n";
        // Bitmaps come back in 24 bits, wide strings in the code page: same trees, other bytes.
        bool exact = !olderWriter.count(f.filename().string());
        for (const auto& block : blocks)
            for (const std::string& l : block) {
                std::smatch a;
                if (std::regex_match(l, event) || std::regex_match(l, images)) continue;
                // A reference survives only if its action came along in a kept list; otherwise it
                // would name nothing in the test form.
                if (std::regex_match(l, a, action) && !actions.count(a[1])) continue;
                if (l.find("Bitmap.Data") != std::string::npos || std::regex_search(l, wide)) exact = false;
                if (l.find("object ") != std::string::npos && l.find(": TMenuItem") != std::string::npos) ++items;
                text += "  " + l + "\r\n";
            }
        text += "end\r\n";
        const std::string bytes = TextToBinary(text);
        std::unique_ptr<TComponent> root;
        ASSERT_NO_THROW(root = ReadBinary(bytes));
        for (int i = 0; i < root->ComponentCount(); ++i)
            if (System::Is<Menus::TMenu>(root->Components(i))) ++menus;
        const std::string written = WriteBinary(root.get());
        // Byte equality is asked only of files whose data allows it; the tree comparison below
        // applies to each file that gets here.
        if (exact) {
            EXPECT_EQ(written, bytes);
        }
        const std::string tree = MenuTree(root.get());
        // The dump is plain text by now, so the first tree can go before the second is read.
        root.reset();
        EXPECT_EQ(MenuTree(ReadBinary(written).get()), tree);
    }
    // Lower bounds against an empty success: if the filters dropped nearly all blocks, the loop
    // would otherwise pass without testing anything.
    EXPECT_GE(menus, 15);
    EXPECT_GE(items, 300);
}

// The menu and the action list each keep a pointer to the same image list, and both have to drop
// it when that list is deleted first.
TEST(MenuImages, AMenuAndAnActionListForgetAFreedImageList) {
    Menu m;
    auto* images = new Imglist::TImageList(m.owner.get());
    auto* actions = new Actnlist::TActionList(m.owner.get());
    int changes = 0;
    m.menu->OnChange = [&](TObject*) { ++changes; };
    m.menu->SetImages(images);
    actions->SetImages(images);
    EXPECT_EQ(m.menu->Images(), images);
    EXPECT_EQ(changes, 1);
    delete images;
    EXPECT_EQ(m.menu->Images(), nullptr);
    EXPECT_EQ(actions->Images(), nullptr);
}
