// The menu designer on menus of 1,000 to 100,000 items, flat (every item a child of the root)
// and nested (ten children per item, breadth first). Each operation is given per item of the
// menu beside a baseline of the same run: a walk over the whole item tree that takes every
// item's display caption. Cost per item that stays flat from 1,000 to 100,000 items means
// linear growth. Freeing a form read with such a menu, and the work of `vostel-host
// --edit-menu` on flat menus of 20,000 and 200,000 items, are set beside their own smaller
// size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.h"

#include "FormDsgn.h"
#include "Forms.h"
#include "MenuDsn.h"
#include "Menus.h"

namespace {

using Menudsn::TMenuDsnWnd;
using Menus::TMenuItem;

// A designed form with a main menu of `count` items and the menu designer open on it.
struct TMenuSetup {
    TMenuSetup(int count, bool nested, bool ownedByForm = false) {
        Form = new Forms::TForm(Forms::Application);
        Form->SetName("BenchForm");
        Menu = new Menus::TMainMenu(Form);
        Menu->SetName("MainMenu1");
        std::deque<TMenuItem*> open{Menu->Items()};
        for (int i = 0; i < count; ++i) {
            TMenuItem* parent = nested ? open.front() : Menu->Items();
            // Owned by nobody (the menu frees them), or by the form as a designer makes them.
            // The designer links every item it shows with its watchers; an item that holds a
            // link is told only of what it is linked with, so owned by the form they do not
            // make every insert and removal on the form tell all of them.
            auto* item = new TMenuItem(ownedByForm ? static_cast<Classes::TComponent*>(Form) : nullptr);
            item->SetCaption(i % 7 == 3 ? AnsiString("-") : "Item " + Sysutils::IntToStr(i));
            parent->Add(item);
            Last = item;
            if (nested) {
                open.push_back(item);
                if (parent->Count() == 10) open.pop_front();
            }
        }
        Designer = Formdsgn::TFormDesigner::Create(Form);
        Form->Show();
        Menudsn::ShowMenuDesigner(Menu, Menu->Items(), Designer);
        for (int i = 0; i < Forms::Screen->FormCount(); ++i)
            if (auto* w = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i))) W = w;
    }
    ~TMenuSetup() {
        delete W;
        Designer = nullptr;
        delete Form;
    }
    Forms::TForm* Form;
    Menus::TMainMenu* Menu;
    TMenuItem* Last = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
    TMenuDsnWnd* W = nullptr;
};

void Walk(TMenuDsnWnd* w, TMenuItem* item, std::size_t& length) {
    length += w->GetItemTreeCaption(item).size();
    for (int i = 0; i < item->Count(); ++i) Walk(w, item->Items(i), length);
}

void BM_Baseline_WalkCaptions(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        std::size_t length = 0;
        Walk(s.W, s.Menu->Items(), length);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Open_RebuildTreeAndList(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        s.W->RebuildTree();
        s.W->RebuildList();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UpadteCaptions(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) s.W->UpadteCaptions();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// To the last item and back to the root, whose list holds every item of a flat menu, with
// the tree focused (as after a click on a node).
void BM_SetSelParentItem_LastAndBack(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    s.W->SetActiveControl(s.W->TreeView);
    for (auto _ : state) {
        s.W->SetSelParentItem(s.Last);
        s.W->SetSelParentItem(s.Menu->Items());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One item of the root's children, deleted with the list focused; put back untimed.
void DeleteOneItem(benchmark::State& state, TMenuSetup& s) {
    s.W->SetActiveControl(s.W->ListView);
    for (auto _ : state) {
        state.PauseTiming();
        s.W->ListView->SetSelected(s.W->ListView->Items()->Item(0));
        state.ResumeTiming();
        s.W->Delete();
        state.PauseTiming();
        s.W->ListView->SetSelected(s.W->ListView->Items()->Item(0));
        s.W->CreateItem("again");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeleteOneItem(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), state.range(1) != 0);
    DeleteOneItem(state, s);
}

// The same with every item owned by the form, as a designer creates them.
void BM_DeleteOneItem_OwnedByForm(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), false, true);
    DeleteOneItem(state, s);
}

// Another component joins the form and leaves it again while the designer shows its items,
// all owned by the form: only what can react is told, so it does not grow with the items.
void BM_OtherComponentOnForm_OwnedItems(benchmark::State& state) {
    TMenuSetup s(static_cast<int>(state.range(0)), false, true);
    for (auto _ : state) delete new Classes::TComponent(s.Form);
    state.SetItemsProcessed(state.iterations());
}

// A new item at the end or at the front of a 10,000-child list; taken out again untimed.
void BM_CreateItem(benchmark::State& state) {
    const bool front = state.range(0) != 0;
    TMenuSetup s(10000, false);
    s.W->SetActiveControl(s.W->ListView);
    for (auto _ : state) {
        state.PauseTiming();
        Comctrls::TListItems* entries = s.W->ListView->Items();
        s.W->ListView->SetSelected(entries->Item(front ? 0 : entries->Count() - 1));
        state.ResumeTiming();
        s.W->CreateItem("");
        state.PauseTiming();
        s.W->Delete();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The text of a designed form whose main menu has `count` items, each named and captioned as
// a designer writes them: flat (every item a child of the root) or nested (ten children per
// item, breadth first, written depth first as the form file holds them).
std::string MenuFormText(int count, bool nested) {
    std::vector<std::vector<int>> children(static_cast<std::size_t>(count) + 1);  // 0 is the root
    for (int i = 1, parent = 0; i <= count; ++i) {
        if (nested && children[static_cast<std::size_t>(parent)].size() == 10) ++parent;
        children[static_cast<std::size_t>(nested ? parent : 0)].push_back(i);
    }
    std::string text = "object MainForm: TMainForm\n  Caption = 'Big'\n  Menu = MainMenu1\n  object MainMenu1: TMainMenu\n";
    auto write = [&](auto& self, int item, int depth) -> void {
        const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
        const int i = item - 1;
        text += indent + "object Item" + std::to_string(i) + ": TMenuItem\n";
        text += indent + "  Caption = '" + (i % 7 == 3 ? std::string("-") : "Item " + std::to_string(i)) + "'\n";
        for (int child : children[static_cast<std::size_t>(item)]) self(self, child, depth + 1);
        text += indent + "end\n";
    };
    for (int child : children[0]) write(write, child, 2);
    text += "  end\nend\n";
    return text;
}

// The form class the form files name, made once as a host makes the classes of its forms.
TClass MainFormClass() {
    static TClass cls = System::TMetaClass::CreateRuntimeClass("TMainForm", Forms::TForm::StaticClass());
    return cls;
}

Forms::TForm* ReadMenuForm(const std::string& binary) {
    auto* form = System::As<Forms::TForm>(MainFormClass()->Create(Forms::Application));
    Classes::TReadOnlyMemoryStream s(binary.data(), static_cast<std::int64_t>(binary.size()));
    s.ReadComponent(form);
    return form;
}

std::string TextToBinary(const std::string& text) {
    Classes::TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    Classes::TMemoryStream out;
    Classes::ObjectTextToBinary(&in, &out);
    return out.ToString();
}

// Freeing a form read from a form file: its menu's items are owned by the form and listed
// after the menu, so the form frees them last first before the menu. Read untimed.
void BM_FreeMenuForm(benchmark::State& state) {
    const std::string binary = TextToBinary(MenuFormText(static_cast<int>(state.range(0)), state.range(1) != 0));
    for (auto _ : state) {
        state.PauseTiming();
        Forms::TForm* form = ReadMenuForm(binary);
        state.ResumeTiming();
        delete form;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with the menu designer open on the menu: the window follows every freed item and
// frees itself with the menu.
void BM_FreeMenuForm_DesignerOpen(benchmark::State& state) {
    const std::string binary = TextToBinary(MenuFormText(static_cast<int>(state.range(0)), state.range(1) != 0));
    for (auto _ : state) {
        state.PauseTiming();
        Forms::TForm* form = ReadMenuForm(binary);
        auto* menu = System::As<Menus::TMenu>(form->FindComponent("MainMenu1"));
        IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form);
        Menudsn::ShowMenuDesigner(menu, menu->Items(), designer);
        designer = nullptr;
        state.ResumeTiming();
        delete form;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What `vostel-host --edit-menu FORM MainMenu1` does, without the output: the text form
// converted and read, the menu designer opened through the menu's component editor, both
// views walked as the program prints them (three times), a submenu of three new entries made
// by clicks, a cut and a paste, the window closed, the form written back as text and freed.
void ClickNodeThenAppendEntry(TMenuDsnWnd* w, const char* text) {
    w->SetActiveControl(w->TreeView);
    Comctrls::TTreeNodes* nodes = w->TreeView->Items();
    for (int i = 0; i < nodes->Count(); ++i)
        if (nodes->GetNodeFromIndex(i)->Text() == text) {
            w->TreeView->SetSelected(nodes->GetNodeFromIndex(i));
            break;
        }
    w->SetActiveControl(w->ListView);
    w->ListView->SetSelected(w->ListView->Items()->Item(w->ListView->Items()->Count() - 1));
}

void TypeCaption(TMenuDsnWnd* w, const char* caption) {
    static_cast<TMenuItem*>(w->ListView->Selected()->Data())->SetCaption(caption);
    w->Designer()->Modified();
}

std::size_t WalkViews(TMenuDsnWnd* w) {
    std::size_t length = 0;
    Comctrls::TTreeNodes* nodes = w->TreeView->Items();
    for (int i = 0; i < nodes->Count(); ++i) {
        Comctrls::TTreeNode* n = nodes->GetNodeFromIndex(i);
        length += Sysutils::AnsiToUtf8(n->Text()).size() + static_cast<std::size_t>(n->Level()) + n->Selected();
    }
    Comctrls::TListItems* entries = w->ListView->Items();
    for (int i = 0; i < entries->Count(); ++i) {
        Comctrls::TListItem* e = entries->Item(i);
        length += (e->Data() ? Sysutils::AnsiToUtf8(e->Caption()).size() : 0) + e->Selected();
    }
    return length;
}

void BM_EditMenuLike(benchmark::State& state) {
    const std::string text = MenuFormText(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        Forms::TForm* form = ReadMenuForm(TextToBinary(text));
        auto* menu = System::As<Menus::TMenu>(form->FindComponent("MainMenu1"));
        IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form);
        form->Show();
        Menudsn::TzMenuEditor(menu, designer).Edit();  // the editor the host registers for menus
        TMenuDsnWnd* w = nullptr;
        for (int i = 0; i < Forms::Screen->FormCount() && !w; ++i)
            if (auto* f = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i)); f && f->FRootItem == menu->Items()) w = f;
        std::size_t length = WalkViews(w);
        ClickNodeThenAppendEntry(w, "(Root)");
        w->ToolButton1->Click();
        TypeCaption(w, "&Tools");
        ClickNodeThenAppendEntry(w, "&Tools");
        w->ToolButton1->Click();
        TypeCaption(w, "&Options...");
        ClickNodeThenAppendEntry(w, "&Tools");
        w->ToolButton2->Click();
        ClickNodeThenAppendEntry(w, "&Tools");
        w->actNewItem1->Click();
        TypeCaption(w, "&About");
        length += WalkViews(w);
        w->ListView->SetSelected(w->ListView->Items()->Item(2));
        w->ToolButton6->Click();
        ClickNodeThenAppendEntry(w, "(Root)");
        w->ToolButton7->Click();
        length += WalkViews(w);
        w->Close();
        Forms::Application->ProcessMessages();
        Classes::TMemoryStream written;
        written.WriteComponent(form);
        written.SetPosition(0);
        Classes::TMemoryStream edited;
        Classes::ObjectBinaryToText(&written, &edited);
        length += static_cast<std::size_t>(edited.Size());
        designer = nullptr;
        delete form;
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MenuSizes(benchmark::internal::Benchmark* b) {
    for (int nested : {0, 1})
        for (int n : {1000, 10000, 100000}) b->Args({n, nested});
    b->ArgNames({"items", "nested"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Baseline_WalkCaptions)->Apply(MenuSizes);
BENCHMARK(BM_Open_RebuildTreeAndList)->Apply(MenuSizes);
BENCHMARK(BM_UpadteCaptions)->Apply(MenuSizes);
BENCHMARK(BM_SetSelParentItem_LastAndBack)->Apply(MenuSizes);
BENCHMARK(BM_DeleteOneItem)->Apply(MenuSizes);
BENCHMARK(BM_OtherComponentOnForm_OwnedItems)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("items")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteOneItem_OwnedByForm)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("items")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateItem)->Arg(0)->Arg(1)->ArgName("front")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeMenuForm)->Apply(MenuSizes);
BENCHMARK(BM_FreeMenuForm_DesignerOpen)->Apply(MenuSizes);
BENCHMARK(BM_EditMenuLike)->Arg(20000)->Arg(200000)->ArgName("items")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            // Growth of one operation from 1,000 to 100,000 items, beside the caption walk's growth
            // per item measured in the same run (flat menus).
            const double walkSmall = reporter.Time("BM_Baseline_WalkCaptions/items:1000/nested:0");
            const double walkLarge = reporter.Time("BM_Baseline_WalkCaptions/items:100000/nested:0");
            std::printf("\nTime of one operation, 100,000 items / 1,000 items (flat menu)\n");
            std::printf("%-34s %12s %12s %10s\n", "benchmark", "1,000 (us)", "100,000 (us)", "ratio");
            if (walkSmall > 0 && walkLarge > 0)
                std::printf("%-34s %12.1f %12.1f %10.2f  (per item: %.2f)\n", "BM_Baseline_WalkCaptions", walkSmall / 1e3,
                            walkLarge / 1e3, walkLarge / walkSmall, (walkLarge / 100000) / (walkSmall / 1000));
            for (const std::string& name : {std::string("BM_DeleteOneItem/items:%d/nested:0"), std::string("BM_DeleteOneItem_OwnedByForm/items:%d"),
                                           std::string("BM_OtherComponentOnForm_OwnedItems/items:%d")}) {
                char a[128], b[128];
                std::snprintf(a, sizeof a, name.c_str(), 1000);
                std::snprintf(b, sizeof b, name.c_str(), 100000);
                const double small = reporter.Time(a), large = reporter.Time(b);
                if (small < 0 || large < 0) continue;
                std::printf("%-34s %12.1f %12.1f %10.2f\n", name.substr(0, name.find('/')).c_str(), small / 1e3, large / 1e3,
                            large / small);
            }

            // Growth of whole-menu work per item: 1 means linear.
            std::printf("\nTime per item, larger menu / smaller menu\n");
            std::printf("%-52s %12s %12s %10s %10s\n", "benchmark", "small (us)", "large (us)", "ratio", "per item");
            struct TPair {
                const char* Small;
                const char* Large;
                double Factor;  // items in the large menu over the small one
            };
            const TPair pairs[] = {
                {"BM_FreeMenuForm/items:1000/nested:0", "BM_FreeMenuForm/items:100000/nested:0", 100},
                {"BM_FreeMenuForm/items:1000/nested:1", "BM_FreeMenuForm/items:100000/nested:1", 100},
                {"BM_FreeMenuForm_DesignerOpen/items:1000/nested:0", "BM_FreeMenuForm_DesignerOpen/items:100000/nested:0", 100},
                {"BM_FreeMenuForm_DesignerOpen/items:1000/nested:1", "BM_FreeMenuForm_DesignerOpen/items:100000/nested:1", 100},
                {"BM_EditMenuLike/items:20000", "BM_EditMenuLike/items:200000", 10},
            };
            for (const TPair& p : pairs) {
                const double small = reporter.Time(p.Small), large = reporter.Time(p.Large);
                if (small <= 0 || large <= 0) continue;
                std::printf("%-52s %12.1f %12.1f %10.2f %10.2f\n", p.Large, small / 1e3, large / 1e3, large / small,
                            large / small / p.Factor);
            }
        },
    });
}
