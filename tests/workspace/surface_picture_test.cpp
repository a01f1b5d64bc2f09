// What the design surface shows: the designed controls by their paint routines or their own
// Paint, a control that draws nothing as a frame with its name, icons for non-visual
// components and the selection's grab handles, checked pixel for pixel against a reference.
#include <cstdlib>
#include <filesystem>

#include "paint/pictures.h"
#include "ControlPaint.h"
#include "Paint.h"
#include "surface_fixture.h"

using namespace surface_test;

namespace {

// A 24 x 24 palette bitmap: a blue disc on the transparent colour (its bottom-left pixel).
void DrawTickerIcon(Graphics::TBitmap& icon) {
    icon.SetSize(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12, dy = y - 12;
            icon.SetPixel(x, y, dx * dx + dy * dy < 81 ? Graphics::clBlue : Graphics::clFuchsia);
        }
}

// Empty when the picture is the reference; otherwise writes it with the build's pictures and
// says where and how they differ (VOSTEL_UPDATE_PICTURES=1 writes the reference instead).
std::string Compare(const Graphics::TBitmap& actual, const std::filesystem::path& reference) {
    return vostel_test::ComparePicture(actual, reference,
                                       std::filesystem::path(VOSTEL_BIN_DIR) / "pictures" / reference.filename());
}

class SurfacePictureTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        Swatch = Make<TSwatch>("Swatch1", Designed, 160, 160, 40, 30);
        Blank = Make<TBlank>("Blank1", Designed, 240, 160, 80, 40);
        DrawTickerIcon(Icon);
        Surface->IconOf = [this](TClass cls) { return cls == TTicker::StaticClass() ? &Icon : nullptr; };
    }
    TSwatch* Swatch = nullptr;
    TBlank* Blank = nullptr;
    Graphics::TBitmap Icon;
};

TEST_F(SurfacePictureTest, TheSurfaceWithASelectionIsItsReferencePicture) {
    Click(20, 20);
    Click(170, 170, Shift({TShiftStateFlag::ssShift}));
    Click(20, 205, Shift({TShiftStateFlag::ssShift}));
    ASSERT_EQ(Surface->Selection().size(), 3u);
    Graphics::TBitmap picture;
    Surface->Render(picture);
    const std::string difference = Compare(picture, std::filesystem::path(VOSTEL_SOURCE_DIR) / "tests/workspace/surface.png");
    EXPECT_TRUE(difference.empty()) << difference;
    // The grid shows on the form's own face only.
    EXPECT_EQ(picture.Pixel(8, 8), Graphics::clBlack);
    EXPECT_EQ(picture.Pixel(9, 8), Paint::ColorToRGB(Graphics::clBtnFace));
    EXPECT_EQ(picture.Pixel(248, 176), Paint::ColorToRGB(Graphics::clBtnFace)) << "inside a control that draws nothing";
    Surface->GridSize = 1;
    Surface->Render(picture);
    EXPECT_EQ(picture.Pixel(8, 8), Paint::ColorToRGB(Graphics::clBtnFace));
}

TEST_F(SurfacePictureTest, GrabHandlesAreBlackAroundOneAndGreyAroundSeveral) {
    const auto handleColours = [&] {
        Graphics::TBitmap picture;
        Surface->Render(picture);
        std::vector<Graphics::TColor> colours;
        for (const Windows::TRect& h : Workspace::TFormSurface::GrabHandles(Surface->BoundsOf(Button)))
            colours.push_back(picture.Pixel(h.Left + 2, h.Top + 2));
        return colours;
    };
    Click(20, 20);
    EXPECT_EQ(handleColours(), std::vector<Graphics::TColor>(8, Graphics::clBlack));
    Click(20, 60, Shift({TShiftStateFlag::ssShift}));
    EXPECT_EQ(handleColours(), std::vector<Graphics::TColor>(8, Paint::ColorToRGB(Graphics::clGray)));
    // The form selected: no handles, the form's face where the corner handle was.
    Click(150, 250);
    Graphics::TBitmap picture;
    Surface->Render(picture);
    const Windows::TRect corner = Workspace::TFormSurface::GrabHandles(Surface->BoundsOf(Button))[0];
    EXPECT_EQ(picture.Pixel(corner.Left, corner.Top), Paint::ColorToRGB(Graphics::clBtnFace));
}

TEST_F(SurfacePictureTest, TheHostFormPaintsTheSurfaceThroughItsPaint) {
    Click(20, 20);
    Graphics::TBitmap expected;
    Surface->Render(expected);
    const int paintsBefore = Swatch->Paints;
    Graphics::TBitmap client;
    Paint::PaintClient(*Host, client);
    EXPECT_GT(Swatch->Paints, paintsBefore);
    ASSERT_GE(client.Width(), expected.Width());
    ASSERT_GE(client.Height(), expected.Height());
    Graphics::TBitmap shown;
    shown.SetSize(expected.Width(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) shown.SetPixel(x, y, client.Pixel(x, y));
    EXPECT_EQ(Paint::FirstDifference(expected, shown), "");
}

TEST_F(SurfacePictureTest, ARubberBandIsDrawnWhileItIsDragged) {
    Host->HandleMouseDown(TMouseButton::mbLeft, {}, 100, 100);
    Host->HandleMouseMove({}, 140, 130);
    Graphics::TBitmap picture;
    Surface->Render(picture);
    EXPECT_EQ(picture.Pixel(100, 100), Graphics::clBlack);
    EXPECT_EQ(picture.Pixel(139, 129), Graphics::clBlack);
    EXPECT_NE(picture.Pixel(120, 115), Graphics::clBlack);
    Host->HandleMouseUp(TMouseButton::mbLeft, {}, 140, 130);
    Surface->Render(picture);
    EXPECT_NE(picture.Pixel(100, 100), Graphics::clBlack) << "gone once the button is up";
}

}  // namespace
