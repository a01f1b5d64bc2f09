// Pictures: the holder of a graphic that picture properties and their editors work on.
#include <memory>

#include "ControlsFixtures.h"
#include "ExtCtrls.h"
#include "Graphics.h"

using Classes::TComponent;
using Graphics::TBitmap;
using Graphics::TPicture;

namespace Ctltest {
// A component with a picture property, as an image control has.
class TPictureHolder : public TComponent {
    CCL_CLASS(TPictureHolder, TComponent)
public:
    explicit TPictureHolder(TComponent* owner) : TComponent(owner) {}
    TPicture* Picture() const { return FPicture.get(); }

private:
    // Made along with the holder, so Picture() has an object to return from the start. The holder
    // keeps ownership: callers fill this picture but must not delete the pointer.
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};
// With no setter the property cannot swap the picture object, so reading a stream has to fill the
// one the holder already owns.
CCL_PUBLISHED(TPictureHolder) { Property("Picture", &TPictureHolder::Picture, nullptr); }
}  // namespace Ctltest

namespace {
// Colours go by the parity of x + y: (0,0) gives 0 and is blue, (1,0) gives 1 and is red.
// Neighbours differ, so an image shifted by one pixel no longer compares equal.
std::unique_ptr<TBitmap> Checker(int w, int h) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->SetPixel(x, y, (x + y) % 2 ? Graphics::clRed : Graphics::clBlue);
    return b;
}

// The bytes are copied out with their length, since a component stream may hold zero bytes and the
// stream's memory goes when this returns.
std::string Write(TComponent* c) {
    Classes::TMemoryStream s;
    s.WriteComponent(c);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

void ReadInto(const std::string& bytes, TComponent* c) {
    Classes::TMemoryStream s;
    s.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing leaves the position at the end, so without this step the read below would find no
    // data.
    s.SetPosition(0);
    s.ReadComponent(c);
}
}  // namespace

TEST(Picture, HoldsACopyOfWhatItIsGivenAndTellsOfChanges) {
    TPicture p;
    int changes = 0;
    p.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.Graphic(), nullptr);
    auto owned = Checker(4, 3);
    TBitmap& b = *owned;
    p.SetGraphic(&b);
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_NE(p.Graphic(), &b) << "a copy";
    EXPECT_EQ(p.Width(), 4);
    EXPECT_EQ(p.Height(), 3);
    EXPECT_TRUE(p.Bitmap()->SameImage(b));
    b.SetPixel(0, 0, Graphics::clWhite);
    EXPECT_FALSE(p.Bitmap()->SameImage(b)) << "the copy does not follow the original";

    TPicture q;
    q.Assign(&p);
    EXPECT_TRUE(q.Bitmap()->SameImage(*p.Bitmap()));
    TBitmap out;
    out.Assign(&p);  // a picture hands its bitmap to a bitmap
    EXPECT_TRUE(out.SameImage(*p.Bitmap()));
    p.Assign(nullptr);
    EXPECT_TRUE(p.Empty());
    // SetGraphic is one change and Assign(nullptr) the other. Assigning from p to q and to out
    // reads p without changing it, and drawing on b does not reach p's copy.
    EXPECT_EQ(changes, 2);
    Graphics::TFont font;
    EXPECT_THROW(q.Assign(&font), Sysutils::EConvertError);
}

TEST(Picture, StreamsAsDataAndReadsBack) {
    Ctltest::TPictureHolder empty(nullptr);
    empty.SetName("Empty");
    const std::string none = Write(&empty);
    EXPECT_EQ(none.find("Picture.Data"), std::string::npos) << "an empty picture writes nothing";

    Ctltest::TPictureHolder full(nullptr);
    full.SetName("Full");
    auto b = Checker(5, 2);
    full.Picture()->SetGraphic(b.get());
    const std::string bytes = Write(&full);
    EXPECT_NE(bytes.find("Picture.Data"), std::string::npos);
    Ctltest::TPictureHolder back(nullptr);
    ReadInto(bytes, &back);
    EXPECT_TRUE(back.Picture()->Bitmap()->SameImage(*b));
    // back was given no name here, so equal bytes also show that the name "Full" came from the
    // stream, along with the picture.
    EXPECT_EQ(Write(&back), bytes);
}

TEST(Picture, BrokenDataIsAReadErrorAndChangesNothing) {
    Ctltest::TPictureHolder full(nullptr);
    full.SetName("Full");
    // The checker bitmap is a temporary that dies at the end of this statement. That works because
    // the picture keeps its own copy.
    full.Picture()->SetGraphic(Checker(5, 2).get());
    const std::string good = Write(&full);
    const std::size_t at = good.find("TBitmap");
    ASSERT_NE(at, std::string::npos);
    struct Bad {
        const char* what;
        std::string bytes;
    };
    std::string otherClass = good;
    // The substitute has seven characters like "TBitmap", so the offsets and lengths around it
    // stay right and the class name is the one thing wrong.
    otherClass.replace(at, 7, "TMetafl");
    std::string longSize = good;
    // The size follows the name with its low byte first, so at + 7 + 3 is its top byte. With 0x7F
    // there the size is at least 2130706432, yet still positive as a signed number.
    longSize[at + 7 + 3] = '\x7F';  // the bitmap's size far beyond the data
    const std::vector<Bad> cases = {{"unknown graphic class", otherClass}, {"size beyond the data", longSize}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Ctltest::TPictureHolder target(nullptr);
        // At 2 by 2 this differs in size from the 5 by 2 picture in the stream, so a partly
        // applied read would show in the comparison below.
        auto kept = Checker(2, 2);
        target.Picture()->SetGraphic(kept.get());
        EXPECT_THROW(ReadInto(c.bytes, &target), Sysutils::Exception);
        EXPECT_TRUE(target.Picture()->Bitmap()->SameImage(*kept));
    }
}

// The image control streams its picture and its placement, and reads them back the same.
TEST(ImageControl, ItsPictureAndPlacementRoundTrip) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* image = new Extctrls::TImage(owner.get());
    image->SetName("Image1");
    image->SetCenter(true);
    image->SetProportional(true);
    auto bitmap = Checker(5, 4);
    image->Picture()->SetGraphic(bitmap.get());
    const std::string bytes = Write(image);
    Extctrls::TImage back(nullptr);
    ReadInto(bytes, &back);
    EXPECT_TRUE(back.Center());
    EXPECT_TRUE(back.Proportional());
    // Stretch was not touched on the original. Checking it beside the two flags that were set
    // shows that reading does not turn on a neighbouring flag.
    EXPECT_FALSE(back.Stretch());
    ASSERT_EQ(back.Picture()->Width(), 5);
    auto* read = dynamic_cast<TBitmap*>(back.Picture()->Graphic());
    ASSERT_NE(read, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(read->Pixel(x, y), bitmap->Pixel(x, y));
    EXPECT_NE(Classes::GetClass("TImage"), nullptr) << "registered, so form files carrying one load";
}
