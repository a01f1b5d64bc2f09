// The canvas on an image surface, PNG files, and the pictures drawn with them, each compared
// with its reference pixel for pixel.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Classes.h"
#include "Graphics.h"
#include "Paint.h"
#include "SysUtils.h"
#include "pictures.h"

namespace fs = std::filesystem;
using Graphics::TBitmap;
using Graphics::TColor;
using Paint::Bounds;
using Paint::Rect;
using Paint::TCanvas;

namespace {

// Rendered receives files on every run, while References is only written through ComparePicture
// when references are being updated.
const fs::path References = fs::path(VOSTEL_SOURCE_DIR) / "tests/data/png";
const fs::path Rendered = fs::path(VOSTEL_PICTURES_DIR) / "rendered";

// Bitmaps cannot be copied or moved: filled in place.
void Fill(TBitmap& b, int width, int height, TColor color) {
    b.SetSize(width, height);
    TCanvas c(b);
    c.Brush.Color = color;
    // Painting through the canvas instead of setting pixels lets callers pass system colours such
    // as clBtnFace, which are stored as their RGB values.
    c.FillRect(Rect(0, 0, width, height));
}

// Every primitive once: fills, frames, raised and sunken edges, lines in all directions, text
// in both faces, Latin and Cyrillic, in colours and clipped, and a bitmap drawn transparent.
void Scene(TBitmap& b) {
    Fill(b, 200, 96, Graphics::clBtnFace);
    TCanvas c(b);
    c.Brush.Color = Graphics::clWindow;
    c.Pen.Color = Graphics::clWindowFrame;
    c.Rectangle(Rect(4, 4, 100, 40));
    c.Frame3D(Rect(104, 4, 150, 40), Graphics::clBtnHighlight, Graphics::clBtnShadow);
    c.Frame3D(Rect(152, 4, 196, 40), Graphics::clBtnShadow, Graphics::clBtnHighlight);
    c.Font.Color = Graphics::clWindowText;
    c.TextOut(8, 8, "Standard Ag");
    c.Font.Bold = true;
    c.Font.Color = Graphics::clNavy;
    c.TextOut(8, 22, "Дополнительно"_ansi);
    c.Font.Bold = false;
    c.Pen.Color = Graphics::clRed;
    // Offsets are halved with truncation toward zero: {13, -7} becomes (6, -3), so that line runs
    // from (128, 22) towards (134, 19).
    for (const auto& [x, y] : {std::pair{20, 0}, {20, 20}, {0, 20}, {-20, 20}, {-20, 0}, {-20, -20}, {0, -20}, {13, -7}}) {
        // LineTo leaves the pen at the line's end, so each ray has to go back to the centre first.
        c.MoveTo(128, 22);
        c.LineTo(128 + x / 2, 22 + y / 2);
    }
    // Text and a fill cut off by the clip rectangle.
    c.SetClipRect(Rect(4, 46, 60, 60));
    c.Brush.Color = Graphics::clYellow;
    // The fill reaches past the clip rectangle on all four sides, so only its 56 x 14 pixels may
    // turn yellow.
    c.FillRect(Rect(0, 44, 200, 62));
    c.TextOut(6, 46, "Clipped text");
    // The icons and the last text lie outside the clip rectangle and would vanish if it stayed
    // set.
    c.ClearClip();
    // A 4 x 4 bitmap whose bottom-left colour (fuchsia) is transparent.
    TBitmap icon;
    icon.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) icon.SetPixel(x, y, (x + y) % 2 ? Graphics::clFuchsia : Graphics::clGreen);
    // The loop already made this pixel fuchsia (0 + 3 is odd); setting it again keeps the
    // transparent corner fixed if the pattern changes.
    icon.SetPixel(0, 3, Graphics::clFuchsia);
    // Drawn both ways side by side: here the 8 fuchsia pixels must leave the background showing,
    // while Draw below must copy them.
    c.DrawTransparent(70, 50, icon);
    c.Draw(80, 50, icon);
    c.Font.Size = 12;
    c.Font.Color = Graphics::clHighlight;
    c.TextOut(4, 66, "Панели 12pt"_ansi);
}

TEST(CanvasPicture, SceneMatchesItsReference) {
    TBitmap scene;
    Scene(scene);
    const std::string failure = vostel_test::ComparePicture(scene, References / "canvas-scene.png", Rendered / "canvas-scene.png");
    EXPECT_TRUE(failure.empty()) << failure;
}

// The picture a user sees of the sample palette is the one the README shows.
TEST(CanvasPicture, SamplePaletteMatchesTheReadmePicture) {
    const fs::path out = Rendered / "sample-palette.png";
    // The folder has to exist before the host program runs, and the shell needs it again below for
    // the redirected standard error.
    fs::create_directories(out.parent_path());
    const std::string cmd = std::string(VOSTEL_BIN_DIR) + "/vostel-host --palette-png " + out.string() + " >/dev/null 2>&1";
    // std::system returns a wait status, not the exit code, hence WEXITSTATUS. The check is an
    // ASSERT because without the file there is nothing to load.
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    TBitmap picture;
    Paint::LoadPng(picture, out.string());
    const std::string failure =
        vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/sample-palette.png", out);
    EXPECT_TRUE(failure.empty()) << failure;

    // A picture that cannot be written is a failure of the run, said on standard error with the
    // file name as given.
    const fs::path err = Rendered / "palette-stderr.txt";
    // Nothing here creates the folder "нет", so the file cannot be created; the Cyrillic path also
    // checks that the message repeats the name byte for byte.
    const std::string missing = (Rendered / "нет/палитры.png").string();
    const std::string bad = std::string(VOSTEL_BIN_DIR) + "/vostel-host --palette-png " + missing + " >/dev/null 2>" + err.string();
    EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 1);
    EXPECT_NE(Classes::ReadFileBytes(err.string()).find("Cannot create file " + missing), std::string::npos)
        << Classes::ReadFileBytes(err.string());
}

// A changed picture fails with both files named, and the rendering is kept to look at.
TEST(CanvasPicture, ADifferenceNamesBothFilesAndKeepsTheRendering) {
    // In update mode ComparePicture saves whatever it is given as the reference, so running on
    // would replace the good scene with the altered one.
    if (const char* update = std::getenv("VOSTEL_UPDATE_PICTURES"); update && std::string(update) == "1")
        GTEST_SKIP() << "references are being written";
    TBitmap changed;
    Scene(changed);
    // Exactly one pixel is altered, so the first difference reported can only be this one.
    changed.SetPixel(150, 90, Graphics::clLime);
    const fs::path reference = References / "canvas-scene.png";
    const fs::path out = Rendered / "canvas-scene-changed.png";
    // A rendering left by an earlier run would let the check of the kept file pass without
    // anything being written now.
    fs::remove(out);
    const std::string failure = vostel_test::ComparePicture(changed, reference, out);
    EXPECT_NE(failure.find(out.string()), std::string::npos) << failure;
    EXPECT_NE(failure.find(reference.string()), std::string::npos) << failure;
    EXPECT_NE(failure.find("pixel (150, 90) is 00ff00"), std::string::npos) << failure;
    TBitmap kept;
    Paint::LoadPng(kept, out.string());
    EXPECT_TRUE(kept.SameImage(changed));

    TBitmap smaller;
    Fill(smaller, 10, 10, Graphics::clWhite);
    EXPECT_NE(vostel_test::ComparePicture(smaller, reference, out).find("the size is 10 x 10 instead of 200 x 96"),
              std::string::npos);
}

TEST(Canvas, PrimitivesHitExactlyTheirPixels) {
    TBitmap b;
    Fill(b, 8, 8, Graphics::clWhite);
    TCanvas c(b);
    c.Pen.Color = Graphics::clBlack;
    c.FrameRect(Rect(1, 1, 4, 4));  // right and bottom are outside
    EXPECT_EQ(b.Pixel(1, 1), Graphics::clBlack);
    EXPECT_EQ(b.Pixel(3, 3), Graphics::clBlack);
    EXPECT_EQ(b.Pixel(2, 2), Graphics::clWhite);
    EXPECT_EQ(b.Pixel(4, 4), Graphics::clWhite);
    c.MoveTo(0, 7);
    c.LineTo(7, 7);  // the end point is not drawn
    EXPECT_EQ(b.Pixel(6, 7), Graphics::clBlack);
    EXPECT_EQ(b.Pixel(7, 7), Graphics::clWhite);
    // The pen still moves to the undrawn end point, so a following LineTo would start there and
    // fill it.
    EXPECT_EQ(c.PenPos().X, 7);
    // System colours are drawn as their RGB values.
    c.Brush.Color = Graphics::clBtnFace;
    c.FillRect(Rect(5, 0, 6, 1));
    EXPECT_EQ(b.Pixel(5, 0), Paint::ColorToRGB(Graphics::clBtnFace));
    EXPECT_EQ(Paint::ColorToRGB(Graphics::clBtnFace), 0xC0C0C0u);
    // The low byte is red and the high byte blue, so 0x800000 is a dark blue.
    EXPECT_EQ(Paint::ColorToRGB(Graphics::clHighlight), 0x800000u);
}

TEST(Canvas, DrawingOutsideTheSurfaceOrClipIsCutOff) {
    TBitmap b, green;
    Fill(b, 6, 6, Graphics::clWhite);
    Fill(green, 10, 10, Graphics::clGreen);
    TCanvas c(b);
    // The order matters: every pixel checked below is painted after this text, so the text only
    // has to survive starting outside the surface.
    c.TextOut(-20, -5, "Cut off at every edge");
    c.Brush.Color = Graphics::clRed;
    c.FillRect(Rect(-100, -100, 100, 3));
    c.Pen.Color = Graphics::clBlue;
    c.MoveTo(-50, 4);
    c.LineTo(50, 4);
    c.SetPixel(-1, 0, Graphics::clBlack);
    c.SetPixel(6, 6, Graphics::clBlack);
    // Only the top-left 2 x 2 pixels of the green bitmap fit. They cover the blue line from x = 4
    // on, so (5, 4) is green while (3, 4) stays blue.
    c.Draw(4, 4, green);
    EXPECT_EQ(b.Pixel(0, 0), Graphics::clRed);
    EXPECT_EQ(b.Pixel(5, 4), Graphics::clGreen);
    EXPECT_EQ(b.Pixel(3, 4), Graphics::clBlue);

    TBitmap d;
    Fill(d, 6, 6, Graphics::clWhite);
    TCanvas clipped(d);
    clipped.SetClipRect(Rect(2, 2, 4, 4));
    clipped.Brush.Color = Graphics::clBlack;
    clipped.FillRect(Rect(0, 0, 6, 6));
    int black = 0;
    // Counting over the whole bitmap catches pixels leaking out of the clip as well as missing
    // ones: 2 x 2 gives 4.
    for (TColor p : d.Pixels()) black += p == Graphics::clBlack;
    EXPECT_EQ(black, 4);
}

TEST(Canvas, TextMetrics) {
    TBitmap b;
    Fill(b, 1, 1, Graphics::clWhite);
    TCanvas c(b);
    EXPECT_EQ(c.TextWidth(""), 0);
    const int a = c.TextWidth("a");
    EXPECT_GT(a, 0);
    // Four letters may differ from four single widths by 2 pixels: if "a" is 6 wide, 22 to 26
    // passes.
    EXPECT_EQ(c.TextWidth("aaaa") >= 4 * a - 2 && c.TextWidth("aaaa") <= 4 * a + 2, true);
    EXPECT_GT(c.TextWidth("Дополнительно"_ansi), c.TextWidth("Дополн"_ansi));
    // Both are measured before the font changes below, since the canvas uses its current font for
    // each measurement.
    const int regular = c.TextWidth("Standard"), height = c.TextHeight("Ag");
    c.Font.Bold = true;
    EXPECT_GT(c.TextWidth("Standard"), regular);
    c.Font.Size = 16;
    // Integer division rounds the bound down: a height of 13 gives 19, so the larger font must
    // reach at least 20.
    EXPECT_GT(c.TextHeight("Ag"), height * 3 / 2);
}

TEST(Png, RoundTripKeepsEveryPixel) {
    TBitmap b;
    b.SetSize(37, 23);
    // A fixed seed gives the same pixels on every run. The unsigned arithmetic wraps at 32 bits,
    // and the shift drops the low 8 bits, which vary least in such a generator.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            seed = seed * 1103515245u + 12345u;
            b.SetPixel(x, y, (seed >> 8) & 0xFFFFFF);
        }
    const fs::path file = Rendered / "roundtrip.png";
    fs::create_directories(file.parent_path());
    Paint::SavePng(b, file.string());
    TBitmap back;
    Paint::LoadPng(back, file.string());
    EXPECT_TRUE(back.SameImage(b));
    EXPECT_THROW(Paint::SavePng(TBitmap(), file.string()), Graphics::EInvalidGraphic);
}

TEST(Png, BrokenFilesRaiseAndLeaveTheBitmapAlone) {
    const fs::path good = Rendered / "good.png";
    fs::create_directories(good.parent_path());
    TBitmap teal;
    Fill(teal, 5, 5, Graphics::clTeal);
    Paint::SavePng(teal, good.string());
    const std::string bytes = Classes::ReadFileBytes(good.string());
    TBitmap before;
    Fill(before, 2, 2, Graphics::clRed);
    // The rows are damaged in different places. The last keeps 40 bytes, enough for the 8-byte
    // signature and 25-byte header chunk, so the damage starts only after a valid header. The
    // subtraction cannot wrap, as a PNG with image data takes more than 40 bytes.
    const struct {
        const char* name;
        std::string data;
    } broken[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"cut.png", bytes.substr(0, bytes.size() / 2)},
        {"corrupt.png", bytes.substr(0, 40) + std::string(bytes.size() - 40, 'x')},
    };
    for (const auto& row : broken) {
        const fs::path f = Rendered / row.name;
        // The stream is a temporary, closed at the end of this statement, so the data is on file
        // before LoadPng opens it.
        std::ofstream(f, std::ios::binary) << row.data;
        TBitmap b;
        // Each row starts from a fresh 2 x 2 red bitmap, so a partial load shows as a changed size
        // or colour and cannot affect the next row.
        b.Assign(&before);
        EXPECT_THROW(Paint::LoadPng(b, f.string()), Graphics::EInvalidGraphic) << row.name;
        EXPECT_TRUE(b.SameImage(before)) << row.name;
    }
    TBitmap b;
    // A file that is not there raises a different exception from one that is no valid picture, so
    // callers can tell the two apart.
    EXPECT_THROW(Paint::LoadPng(b, (Rendered / "missing.png").string()), Classes::EFOpenError);
}

}  // namespace
