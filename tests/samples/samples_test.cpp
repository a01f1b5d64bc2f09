// The components of the sample packages behave as their kind does: edits keep their limits,
// the timer counts, the gauge stays in range, pages and data links survive any order of
// destruction.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbCtls.h"
#include "Gauges.h"
#include "MemData.h"
#include "StdCtls.h"
#include "TabCtls.h"
#include "Timers.h"

namespace {

using Classes::TComponent;

// Drives the sample components through setters, key presses and time handed in by Elapse, and
// counts the calls their handlers get. Form owns whatever Make creates, so tests keep plain
// pointers and need not free them. A test may still delete a component early, since it leaves its
// owner's list when destroyed; the tests use this to see whether linked components drop their
// pointers to it.
struct Form {
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    template <class T>
    T* Make() {
        return new T(owner.get());
    }
};

// The palette's edit is the platform's: its limits hold for text typed at the caret.
TEST(SampleControls, EditKeepsMaxLengthReadOnlyAndReportsRealChanges) {
    Form f;
    auto* edit = f.Make<Stdctrls::TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetEditText("hello world");
    edit->SetEditText("hello world");
    EXPECT_EQ(changes, 1) << "setting the same text is no change";
    edit->SetMaxLength(5);
    EXPECT_EQ(edit->Text(), "hello");
    // Puts the caret behind the last letter, so the keys below act on the end of the text.
    edit->SetSelStart(5);
    char key = '!';
    edit->KeyPress(key);
    EXPECT_EQ(edit->Text(), "hello") << "a full box takes no more";
    key = '\b';
    edit->KeyPress(key);
    key = '!';
    edit->KeyPress(key);
    EXPECT_EQ(edit->Text(), "hell!");
    edit->SetPasswordChar('*');
    EXPECT_EQ(edit->DisplayText(), "*****");
    edit->SetReadOnly(true);
    key = '\b';
    edit->KeyPress(key);
    EXPECT_EQ(edit->Text(), "hell!");
    // The four are the first text, the cut to five letters, the backspace and the final
    // exclamation mark. The repeated text and the keys refused by the full or read-only box add
    // none.
    EXPECT_EQ(changes, 4);
}

TEST(SampleControls, MaskEditTakesInputAsFarAsItFitsTheMask) {
    struct Case {
        const char* mask;
        const char* input;
        const char* text;
        bool complete;
    };
    // Separators are filled in when the input lacks them and accepted when it has them. Input ends
    // at the first character that does not fit, so 31x22024 keeps 31 and the digits after the x
    // are not tried. No separator is left hanging at the end. An empty mask lets the text through
    // but does not count as complete.
    const Case cases[] = {
        {"00/00/0000", "31122024", "31/12/2024", true},
        {"00/00/0000", "31/12/2024", "31/12/2024", true},
        {"00/00/0000", "3112", "31/12", false},
        {"00/00/0000", "31x22024", "31", false},
        {"LL-000", "ab123", "ab-123", true},
        {"AAA", "a1b2", "a1b", true},
        {"", "anything", "anything", false},
    };
    Form f;
    auto* edit = f.Make<Stdctls::TMaskEdit>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.input);
        edit->SetEditMask(c.mask);
        edit->SetEditText(c.input);
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->IsComplete(), c.complete);
    }
}

TEST(SampleControls, LabelForgetsItsFocusControlWhenThatIsFreed) {
    Form f;
    auto* label = f.Make<Stdctrls::TLabel>();
    auto* edit = f.Make<Stdctrls::TEdit>();
    label->SetFocusControl(edit);
    // The label does not own the edit, so it has to hear of the deletion or it would keep a
    // dangling pointer.
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST(SampleControls, CheckBoxCyclesThroughGrayedOnlyWhenAllowed) {
    Form f;
    auto* box = f.Make<Stdctrls::TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    using S = Stdctrls::TCheckBoxState;
    EXPECT_THROW(box->SetState(S::cbGrayed), Sysutils::EInvalidOperation);
    box->Toggle();
    box->Toggle();
    EXPECT_EQ(box->State(), S::cbUnchecked);
    box->SetAllowGrayed(true);
    box->Toggle();
    box->Toggle();
    EXPECT_EQ(box->State(), S::cbGrayed);
    box->SetAllowGrayed(false);
    EXPECT_EQ(box->State(), S::cbUnchecked);
    // Four toggles make four clicks, and the fifth comes from the forced fall from grayed to
    // unchecked when graying is switched off. The refused SetState adds none.
    EXPECT_EQ(clicks, 5);
}

TEST(SampleControls, ButtonClicksOnlyWhenEnabled) {
    Form f;
    auto* button = f.Make<Stdctrls::TButton>();
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->Click();
    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(SampleControls, TimerFiresOncePerIntervalAndHonoursChangesMadeByItsHandler) {
    Form f;
    auto* timer = f.Make<Timers::TTimer>();
    EXPECT_EQ(timer->Elapse(5000), 0) << "no handler, nothing counted";
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(100);
    // 250 holds two whole intervals of 100; the remaining 50 is kept, so the next 50 completes a
    // third tick.
    EXPECT_EQ(timer->Elapse(250), 2);
    EXPECT_EQ(timer->Pending(), 50u);
    EXPECT_EQ(timer->Elapse(50), 1);
    timer->SetEnabled(false);
    EXPECT_EQ(timer->Elapse(1000), 0);
    timer->SetEnabled(true);
    timer->OnTimer = [&](TObject*) {
        // The count stands at 3 here, so the second tick of this run reaches 5 and the other eight
        // intervals in 1000 are dropped.
        if (++ticks == 5) timer->SetEnabled(false);
    };
    EXPECT_EQ(timer->Elapse(1000), 2) << "the handler stopped the timer at the second tick";
    // With an interval of 0 the timer does not fire even when enabled.
    timer->SetInterval(0);
    timer->SetEnabled(true);
    EXPECT_EQ(timer->Elapse(1000), 0);
}

TEST(SampleExtras, GaugeKeepsProgressInRange) {
    Form f;
    auto* gauge = f.Make<Gauges::TGauge>();
    gauge->SetProgress(150);
    EXPECT_EQ(gauge->Progress(), 100);
    EXPECT_EQ(gauge->PercentDone(), 100);
    // The range is now 50 to 100. Progress 75 is 25 of 50 steps, hence 50 percent below.
    gauge->SetMinValue(50);
    gauge->SetProgress(0);
    EXPECT_EQ(gauge->Progress(), 50);
    gauge->AddProgress(25);
    EXPECT_EQ(gauge->PercentDone(), 50);
    gauge->SetMaxValue(75);
    EXPECT_EQ(gauge->Progress(), 75);
    // The range is 50 to 75 by now. A bound that would cross the other is refused, but equal
    // bounds are allowed, and the percentage must then avoid a division by zero.
    EXPECT_THROW(gauge->SetMaxValue(10), Sysutils::EInvalidOperation);
    EXPECT_THROW(gauge->SetMinValue(80), Sysutils::EInvalidOperation);
    gauge->SetMinValue(75);
    EXPECT_EQ(gauge->PercentDone(), 0) << "an empty range";
}

TEST(SampleExtras, PageControlHandsTheActivePageOnAndSurvivesEitherDestructionOrder) {
    for (bool controlFirst : {true, false}) {
        SCOPED_TRACE(controlFirst ? "page control freed first" : "sheets freed first");
        Form f;
        auto* pages = f.Make<Comctrls::TPageControl>();
        std::vector<Comctrls::TTabSheet*> sheets;
        for (int i = 0; i < 3; ++i) {
            sheets.push_back(f.Make<Comctrls::TTabSheet>());
            sheets.back()->SetPageControl(pages);
        }
        int changes = 0;
        // Set only after the sheets are in, so it misses the first activation. The three changes
        // counted are the two page switches and the deletion of the active sheet; hiding an
        // inactive one is no change.
        pages->OnChange = [&](TObject*) { ++changes; };
        EXPECT_EQ(pages->ActivePage(), sheets[0]);
        sheets[1]->SetTabVisible(false);
        pages->SelectNextPage(true);
        EXPECT_EQ(pages->ActivePage(), sheets[2]) << "a hidden tab is skipped";
        pages->SelectNextPage(true);
        EXPECT_EQ(pages->ActivePage(), sheets[0]) << "wraps around";
        delete sheets[0];
        EXPECT_EQ(pages->ActivePage(), sheets[2]);
        EXPECT_EQ(pages->PageCount(), 2);
        // The hidden sheet still holds index 0, since hiding a tab does not take the page out of
        // the list.
        EXPECT_EQ(sheets[2]->PageIndex(), 1);
        EXPECT_EQ(changes, 3);
        if (controlFirst) {
            delete pages;  // frees the sheets it contains
            EXPECT_EQ(f.owner->ComponentCount(), 0);
        } else {
            // With this sheet gone only the hidden one is left.
            delete sheets[2];
            delete sheets[1];
            EXPECT_EQ(pages->ActivePage(), nullptr);
            EXPECT_EQ(pages->PageCount(), 0);
        }
    }
}

TEST(SampleData, TableFeedsADataAwareLabelThroughItsDataSource) {
    Form f;
    auto* table = f.Make<Memdata::TMemTable>();
    auto* source = f.Make<Memdata::TDataSource>();
    auto* text = f.Make<Dbctls::TDBText>();
    EXPECT_THROW(table->Open(), Memdata::EDatabaseError) << "no fields";
    Db::TField* name = table->AddField(Db::TStringField::StaticClass(), "Name");
    EXPECT_EQ(name->ClassType(), Db::TStringField::StaticClass());
    // The table owns its fields, so they are not freed separately.
    EXPECT_EQ(name->Owner(), table);
    table->AddField(Db::TIntegerField::StaticClass(), "Age");
    // Field names are compared without regard to case, which is also why the label below finds its
    // field as name.
    EXPECT_THROW(table->AddField(Db::TStringField::StaticClass(), "NAME"), Memdata::EDatabaseError);
    EXPECT_THROW(table->AddField(Stdctrls::TEdit::StaticClass(), "Edit"), Memdata::EDatabaseError);

    source->SetDataSet(table);
    text->SetDataSource(source);
    text->SetDataField("name");
    table->Open();
    EXPECT_EQ(text->Caption(), "");
    table->AppendRecord({"Ann", "31"});
    // Appending makes the new record current, so the label moves on to Bob. A record may give
    // fewer values than there are fields.
    table->AppendRecord({"Bob"});
    EXPECT_EQ(text->Caption(), "Bob");
    table->First();
    EXPECT_EQ(text->Caption(), "Ann");
    EXPECT_EQ(table->FieldValue("Age"), "31");
    // Disabling the source blanks the label but leaves the table open on Ann, so Next after
    // enabling goes to Bob.
    source->SetEnabled(false);
    EXPECT_EQ(text->Caption(), "");
    source->SetEnabled(true);
    table->Next();
    EXPECT_EQ(text->Caption(), "Bob");
    table->Next();
    EXPECT_TRUE(table->Eof());
    table->Close();
    EXPECT_EQ(text->Caption(), "");
    EXPECT_THROW((void)table->FieldByName("Nope"), Memdata::EDatabaseError);
}

// Each of the three linked components freed first: the others let go of it.
TEST(SampleData, DataLinksSurviveAnyDestructionOrder) {
    for (int first = 0; first < 3; ++first) {
        SCOPED_TRACE(first);
        Form f;
        auto* table = f.Make<Memdata::TMemTable>();
        auto* source = f.Make<Memdata::TDataSource>();
        auto* text = f.Make<Dbctls::TDBText>();
        table->AddField(Db::TStringField::StaticClass(), "Name");
        source->SetDataSet(table);
        text->SetDataSource(source);
        text->SetDataField("Name");
        table->Open();
        table->AppendRecord({"Ann"});
        ASSERT_EQ(text->Caption(), "Ann");
        if (first == 0) {
            // The label knows the table only through the source, so the source must both clear its
            // own pointer and pass the news on.
            delete table;
            EXPECT_EQ(source->DataSet(), nullptr);
            EXPECT_EQ(text->Caption(), "");
        } else if (first == 1) {
            delete source;
            EXPECT_EQ(text->DataSource(), nullptr);
            EXPECT_EQ(text->Caption(), "");
            table->AppendRecord({"Bob"});  // nobody left to tell
        } else {
            delete text;
            // If the source still listed the freed label, this append would call into released
            // memory.
            table->AppendRecord({"Bob"});
            EXPECT_EQ(source->DataSet(), table);
        }
    }
}

}  // namespace
