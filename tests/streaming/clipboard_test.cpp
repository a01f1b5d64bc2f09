// Copy and paste of component trees through the clipboard's component format.
#include <gtest/gtest.h>

#include <memory>

#include "Clipbrd.h"
#include "stream_fixtures.h"

using namespace Classes;
using namespace Streamtest;
using Clipbrd::Clipboard;
using Clipbrd::ComponentFormat;

namespace {

// The owner frees the widget, so the raw pointer is only borrowed. Owner and parent are separate:
// Inner below is owned by the form but is a child of W1.
TWidget* AddWidget(TComponent* owner, TComponent* parent, const char* name) {
    auto* w = new TWidget(owner);
    w->SetName(name);
    w->SetParentComponent(parent);
    return w;
}

// Members are initialized in the order of declaration: the form must come first because it owns
// the rest, and w1 must precede inner, whose parent it is. The form ends up owning four
// components.
struct Source {
    TTestForm form{nullptr};
    TWidget* w1 = AddWidget(&form, &form, "W1");
    TWidget* w2 = AddWidget(&form, &form, "W2");
    TWidget* inner = AddWidget(&form, w1, "Inner");
    TPlain* p1 = new TPlain(&form);
    Source() {
        form.SetName("Form1");
        p1->SetName("P1");
        w1->SetCaption("one");
        w1->Buddy = w2;
        w1->Link = p1;
        w1->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(&form);
    }
};

// W1 and W2 are taken, so the copies become W3 and W4. Buddy was stored as the name W2 but has to
// point to W4, the renamed copy, while Link names P1, which was not copied and is looked up in the
// owner.
TEST(Clipboard, PasteIntoTheSameOwnerRenamesAndPointsReferencesAtThePastedCopies) {
    Source s;
    Clipboard()->SetComponents(&s.form, {s.w1, s.w2});
    ASSERT_TRUE(Clipboard()->HasFormat(ComponentFormat()));

    std::vector<TComponent*> pasted = Clipboard()->GetComponents(&s.form, &s.form);
    ASSERT_EQ(pasted.size(), 2u);
    auto* w3 = System::As<TWidget>(pasted[0]);
    auto* w4 = System::As<TWidget>(pasted[1]);
    EXPECT_EQ(w3->Name(), "W3");
    EXPECT_EQ(w4->Name(), "W4");
    EXPECT_EQ(w3->Caption(), "one");
    EXPECT_EQ(w3->Buddy, w4) << "a reference between pasted components follows the copy";
    EXPECT_EQ(w3->Link, s.p1) << "a reference to a component not pasted is found in the owner";
    EXPECT_EQ(w3->OnClick.Method().Data, &s.form);
    // Inner was not selected itself; it travels as a child of W1 and is renamed like the others.
    ASSERT_EQ(w3->Kids.size(), 1u);
    EXPECT_EQ(w3->Kids[0]->Name(), "Inner1");
    EXPECT_EQ(w3->Kids[0]->Owner(), &s.form);
    EXPECT_EQ(w3->Up, &s.form);
    EXPECT_EQ(w3->LoadedCalls, 1);
    // The originals are untouched.
    EXPECT_EQ(s.w1->Buddy, s.w2);
    EXPECT_EQ(s.w1->Kids.size(), 1u);
}

// The second form has a P1 of its own but no W2, so one reference finds a new target and the other
// becomes null without an error. The names W1 and Inner are free there and stay as they are.
TEST(Clipboard, CutAndPasteUnderAnotherParentKeepsFreeNames) {
    Source s;
    TTestForm other(nullptr);
    other.SetName("Other");
    TWidget* panel = AddWidget(&other, &other, "Panel");
    (new TPlain(&other))->SetName("P1");

    Clipboard()->SetComponent(s.w1);
    // Pasting must work from the stored data alone, so the original is destroyed first; s.w1 may
    // not be used from here on.
    delete s.w1;
    TComponent* pasted = Clipboard()->GetComponent(&other, panel);
    auto* w1 = System::As<TWidget>(pasted);
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->Name(), "W1");
    EXPECT_EQ(w1->Owner(), &other);
    EXPECT_EQ(w1->Up, panel);
    EXPECT_EQ(w1->Link, other.FindComponent("P1"));
    EXPECT_EQ(w1->Buddy, nullptr) << "Other has no W2";
    EXPECT_EQ(w1->OnClick.Method().Data, &other);
}

TEST(Clipboard, ARenameHookOfTheCallerDecidesTheNames) {
    Source s;
    Clipboard()->SetComponent(s.w1);
    std::vector<AnsiString> seen;
    // The hook gets the stored name by reference, and what it leaves there is used. It sees the
    // parent before the child: W1, then Inner.
    auto pasted = Clipboard()->GetComponents(&s.form, &s.form, [&](TReader*, TComponent*, AnsiString& name) {
        seen.push_back(name);
        name = "Copy" + name;
    });
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->Name(), "CopyW1");
    EXPECT_EQ(seen, (std::vector<AnsiString>{"W1", "Inner"}));
    EXPECT_NE(s.form.FindComponent("CopyInner"), nullptr);
}

TEST(Clipboard, BrokenComponentDataCreatesNothing) {
    Source s;
    Clipboard()->SetComponents(&s.form, {s.w1, s.w2});
    // A copy taken before the loop, because each SetBuffer below replaces the clipboard's own
    // data.
    std::string data = Clipboard()->GetBuffer(ComponentFormat());
    // With only the last byte missing the read fails close to its end, so whatever it had made by
    // then must be removed again; the shorter cuts fail earlier.
    for (std::size_t cut : {data.size() - 1, data.size() / 2, std::size_t{3}}) {
        Clipboard()->SetBuffer(ComponentFormat(), data.data(), cut);
        EXPECT_THROW(Clipboard()->GetComponents(&s.form, &s.form), EReadError);
        // W1, W2, Inner and P1, with no pasted component left in the owner.
        EXPECT_EQ(s.form.ComponentCount(), 4);
        EXPECT_EQ(s.w1->Kids.size(), 1u);
    }
}

// Outside Open and Close each Set call discards what was there. Between them the formats add up,
// so the component and the text give a count of 2.
TEST(Clipboard, FormatsReplaceEachOtherUnlessOpen) {
    Source s;
    auto* clip = Clipboard();
    clip->SetComponent(s.w2);
    clip->SetAsText("text");
    EXPECT_FALSE(clip->HasFormat(ComponentFormat()));
    EXPECT_EQ(clip->GetComponent(&s.form, &s.form), nullptr);
    EXPECT_EQ(clip->AsText(), "text");

    clip->Open();
    clip->SetComponent(s.w2);
    clip->SetAsText("also text");
    clip->Close();
    EXPECT_EQ(clip->FormatCount(), 2);
    EXPECT_TRUE(clip->HasFormat(ComponentFormat()));
    EXPECT_TRUE(clip->HasFormat(Clipbrd::CF_TEXT));
    // Registering a name again must return the same number, or data stored under one could not be
    // found under the other.
    EXPECT_EQ(Clipbrd::RegisterClipboardFormat("component stream"), ComponentFormat());
    clip->Clear();
    EXPECT_EQ(clip->FormatCount(), 0);
}

// The trailing number is cut off and counting starts at 1: for W1 the stem is W, W1 and W2 are
// taken, and W3 is free. Inner has no number and becomes Inner1; a name that is free is returned
// unchanged.
TEST(Clipboard, UniqueNamesTakeTheFirstFreeNumberOfTheStem) {
    Source s;
    EXPECT_EQ(Clipbrd::UniqueComponentName(&s.form, "W1"), "W3");
    EXPECT_EQ(Clipbrd::UniqueComponentName(&s.form, "Free"), "Free");
    EXPECT_EQ(Clipbrd::UniqueComponentName(&s.form, "P1"), "P2");
    EXPECT_EQ(Clipbrd::UniqueComponentName(&s.form, "Inner"), "Inner1");
    EXPECT_EQ(Clipbrd::UniqueComponentName(&s.form, "W1", s.w1), "W1") << "its own name is not taken";
}

}  // namespace
