// The component registry, filled through the platform's registration routines as the host.
#include "HostFixture.h"

namespace host_test {

// Classes of the host program itself: THostWidget has a palette bitmap in the program's resources.
#define HOST_CLASS(Cls, Parent)                                         \
    class Cls : public Parent {                                         \
        CCL_CLASS(Cls, Parent)                                          \
    public:                                                             \
        explicit Cls(Classes::TComponent* owner) : Parent(owner) {}     \
    }
// A chain of three in which only the top class has a bitmap of its own, so the descendants'
// bitmaps must come from an ancestor's record.
HOST_CLASS(THostWidget, Classes::TComponent);
HOST_CLASS(THostWidgetChild, THostWidget);
HOST_CLASS(THostWidgetGrandchild, THostWidgetChild);
HOST_CLASS(THostPlain, Classes::TComponent);
HOST_CLASS(THostPlainChild, THostPlain);
namespace first {
// The two TClashing classes share a class name but have different metaclasses, which is what makes
// them collide when registered for streaming.
HOST_CLASS(TClashing, Classes::TComponent);
}
namespace second {
HOST_CLASS(TClashing, Classes::TComponent);
}

namespace {

TEST_F(HostTest, PagesKeepTheirFirstSpellingAndRecordsTheirOwn) {
    Classes::RegisterComponents("Standard", {THostWidget::StaticClass()});
    // Page names are matched without regard to case: this adds no page, yet the record keeps the
    // spelling it was given.
    Classes::RegisterComponents("STANDARD", {THostPlain::StaticClass()});
    Classes::RegisterComponents("Additional", {THostPlainChild::StaticClass()});
    Classes::TStringList* pages = Registry().GetPages();
    EXPECT_EQ(pages, Registry().GetPages()) << "the list itself, not a copy";
    ASSERT_EQ(pages->Count(), 2);
    EXPECT_EQ(pages->Get(0), "Standard");
    EXPECT_EQ(pages->Get(1), "Additional");
    EXPECT_EQ(Registry().Get(0)->Page, "Standard");
    EXPECT_EQ(Registry().Get(1)->Page, "STANDARD");
}

TEST_F(HostTest, DuplicatesAreRecordedAndFindClassGivesTheFirstOfExactlyThatClass) {
    Classes::RegisterComponents("P", {THostPlain::StaticClass(), THostPlain::StaticClass()});
    EXPECT_EQ(Registry().GetCount(), 2);
    EXPECT_EQ(Registry().FindClass(THostPlain::StaticClass()), Registry().Get(0));
    // The lookup is by exact class, so a descendant of a recorded class is not found.
    EXPECT_EQ(Registry().FindClass(THostPlainChild::StaticClass()), nullptr);
    // With two records the valid indices are 0 and 1; both ends of the range are tried.
    EXPECT_THROW((void)Registry().Get(2), Classes::EListError);
    EXPECT_THROW((void)Registry().Get(-1), Classes::EListError);
}

TEST_F(HostTest, BeforeAnyPackageBitmapsComeFromTheProgramsOwnResources) {
    Classes::RegisterComponents("P", {THostWidget::StaticClass(), THostPlain::StaticClass()});
    Libreg::TComponentClassInfo* widget = Registry().Get(0);
    EXPECT_EQ(widget->Package, 0u);
    EXPECT_EQ(widget->CompClass, THostWidget::StaticClass());
    EXPECT_EQ(widget->Bitmap->Width(), 24);
    EXPECT_EQ(widget->Bitmap->Height(), 24);
    // Its only registered ancestor is TComponent, which is never searched: no bitmap.
    ASSERT_NE(Registry().Get(1)->Bitmap, nullptr);
    // A class without a bitmap still gets a bitmap object, only an empty one, so users of the
    // record need no null check.
    EXPECT_TRUE(Registry().Get(1)->Bitmap->Empty());
}

TEST_F(HostTest, AClassWithoutABitmapGetsACopyOfItsAncestorsThatIsItsOwn) {
    // The ancestor comes first, so its record already exists when the child looks for a bitmap to
    // copy.
    Classes::RegisterComponents("P", {THostWidget::StaticClass(), THostWidgetChild::StaticClass()});
    Graphics::TBitmap* ancestor = Registry().Get(0)->Bitmap;
    Graphics::TBitmap* child = Registry().Get(1)->Bitmap;
    ASSERT_EQ(ancestor->Width(), 24);
    ASSERT_NE(child, ancestor);
    EXPECT_TRUE(child->SameImage(*ancestor));
    // A copy by value, so later changes to the bitmaps cannot alter what they are compared with.
    const std::vector<Graphics::TColor> original = ancestor->Pixels();
    // Were this pixel red already, writing red below would change nothing and the test would prove
    // nothing.
    ASSERT_NE(original[0], Graphics::clRed);

    // The descendant's record changed: the ancestor's stays as it was.
    child->SetPixel(0, 0, Graphics::clRed);
    EXPECT_EQ(ancestor->Pixels(), original);
    EXPECT_EQ(child->Pixel(0, 0), Graphics::clRed);

    // The ancestor's record changed: the descendant keeps its own, and so does a copy not yet written.
    Classes::RegisterComponents("P", {THostWidgetGrandchild::StaticClass()});
    // The nearest registered ancestor is THostWidgetChild, whose first pixel is red by now. The
    // copy starts from that record's present state, not from the resource.
    Graphics::TBitmap* grandchild = Registry().Get(2)->Bitmap;
    EXPECT_EQ(grandchild->Pixel(0, 0), Graphics::clRed) << "a copy of the nearest registered ancestor's as it is";
    // Shrinks the top bitmap from 24 to 2 pixels wide while the two descendants must stay at 24.
    ancestor->SetSize(2, 2);
    // Written after the grandchild took its copy, so the blue must not show there: its pixel (1,
    // 0) still equals original[1], the second pixel of the first row.
    child->SetPixel(1, 0, Graphics::clBlue);
    EXPECT_EQ(child->Width(), 24);
    EXPECT_EQ(child->Pixel(0, 0), Graphics::clRed);
    EXPECT_EQ(grandchild->Width(), 24);
    EXPECT_EQ(grandchild->Pixel(1, 0), original[1]);
    EXPECT_EQ(ancestor->Width(), 2);
}

TEST_F(HostTest, AnEmptyRegistrationRecordsNothing) {
    Classes::RegisterComponents("Nothing", {});
    EXPECT_EQ(Registry().GetCount(), 0);
    // The page is not created either, although it was named.
    EXPECT_EQ(Registry().GetPages()->Count(), 0);
}

TEST_F(HostTest, RegistrationsAlsoRegisterForStreamingAndAClashIsSilent) {
    // Takes the streaming name first, so the component registration below runs into it.
    Classes::RegisterClass(first::TClashing::StaticClass());
    Classes::RegisterComponents("P", {second::TClashing::StaticClass(), THostWidget::StaticClass()});
    EXPECT_EQ(Registry().GetCount(), 2);
    EXPECT_EQ(Registry().Get(0)->CompClass, second::TClashing::StaticClass());
    EXPECT_EQ(Classes::GetClass("TClashing"), first::TClashing::StaticClass());
    // The clash does not cut the call short: the class listed after the clashing one is registered
    // for streaming too.
    EXPECT_EQ(Classes::GetClass("THostWidget"), THostWidget::StaticClass());
}

TEST_F(HostTest, NonActiveXOnlyRegistersForStreaming) {
    Classes::RegisterNonActiveX({THostPlainChild::StaticClass()}, Classes::TActiveXRegType::axrIncludeDescendants);
    EXPECT_EQ(Registry().GetCount(), 0);
    // Registering this way does not mark the class as having no icon, unlike RegisterNoIcon.
    EXPECT_FALSE(Registry().IsNoIcon(THostPlainChild::StaticClass()));
    EXPECT_EQ(Classes::GetClass("THostPlainChild"), THostPlainChild::StaticClass());
}

TEST_F(HostTest, NoIconCoversTheClassAndItsDescendants) {
    Classes::RegisterNoIcon({THostPlain::StaticClass()});
    EXPECT_TRUE(Registry().IsNoIcon(THostPlain::StaticClass()));
    EXPECT_TRUE(Registry().IsNoIcon(THostPlainChild::StaticClass()));
    // The mark reaches down to descendants, never up to the ancestor.
    EXPECT_FALSE(Registry().IsNoIcon(Classes::TComponent::StaticClass()));
    EXPECT_FALSE(Registry().IsNoIcon(THostWidget::StaticClass()));
    EXPECT_EQ(Registry().GetCount(), 0);
    EXPECT_EQ(Classes::GetClass("THostPlain"), THostPlain::StaticClass());
}

TEST_F(HostTest, FieldClassesAreAppendedWithDuplicatesAndRegisteredForStreaming) {
    Db::RegisterFields({Db::TStringField::StaticClass(), Db::TIntegerField::StaticClass()});
    Db::RegisterFields({Db::TStringField::StaticClass()});
    const Classes::TList& fields = Registry().FieldClasses();
    // The second call appends to the first, and the repeated TStringField is kept: 2 + 1 = 3
    // entries.
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_EQ(fields.Get(0), Db::TStringField::StaticClass());
    EXPECT_EQ(fields.Get(1), Db::TIntegerField::StaticClass());
    EXPECT_EQ(fields.Get(2), Db::TStringField::StaticClass());
    EXPECT_EQ(Classes::GetClass("TIntegerField"), Db::TIntegerField::StaticClass());
    // Field classes have a list of their own and add no component records.
    EXPECT_EQ(Registry().GetCount(), 0);
}

}  // namespace
}  // namespace host_test
