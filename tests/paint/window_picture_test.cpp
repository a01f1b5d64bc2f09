// The picture of the menu designer window that vostel-host --edit-menu --window-png draws, and
// the copy the build makes for the README, both compared with the README's picture.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Classes.h"
#include "Graphics.h"
#include "Paint.h"
#include "pictures.h"

namespace fs = std::filesystem;

namespace {

const fs::path Rendered = fs::path(VOSTEL_PICTURES_DIR) / "rendered";
const fs::path Reference = fs::path(VOSTEL_SOURCE_DIR) / "docs/images/menu-designer.png";
const std::string DemoForm = std::string(VOSTEL_SOURCE_DIR) + "/tools/vostel-host/demo/MenuForm.dfm";

// Runs vostel-host with `args`, standard output and error into files; gives the exit code.
int RunHost(const std::string& args, const fs::path& err) {
    fs::create_directories(Rendered);
    const std::string cmd = std::string(VOSTEL_BIN_DIR) + "/vostel-host " + args + " >/dev/null 2>" + err.string();
    return WEXITSTATUS(std::system(cmd.c_str()));
}

TEST(WindowPicture, MenuDesignerAfterTheScriptedEditMatchesTheReadmePicture) {
    const fs::path out = Rendered / "menu-designer.png";
    fs::remove(out);
    ASSERT_EQ(RunHost("--edit-menu " + DemoForm + " MainMenu1 --out " + (Rendered / "menu-designer.dfm").string() +
                          " --window-png " + out.string(),
                      Rendered / "menu-designer-stderr.txt"),
              0);
    Graphics::TBitmap picture;
    Paint::LoadPng(picture, out.string());
    // The whole window: the form file's outer size.
    EXPECT_EQ(picture.Width(), 331);
    EXPECT_EQ(picture.Height(), 270);
    const std::string failure = vostel_test::ComparePicture(picture, Reference, out);
    EXPECT_TRUE(failure.empty()) << failure;

    // The copy the build drew for the README is the same picture.
    Graphics::TBitmap built;
    const fs::path builtFile = fs::path(VOSTEL_PICTURES_DIR) / "menu-designer.png";
    Paint::LoadPng(built, builtFile.string());
    EXPECT_TRUE(built.SameImage(picture)) << builtFile.string() << " is not " << out.string();
}

// A picture that cannot be written fails the run and names the file as given (a UTF-8 name
// stays UTF-8); the edited form is still written. Without a menu to edit there is no window.
TEST(WindowPicture, FailuresAreReported) {
    const fs::path form = Rendered / "unpictured.dfm";
    const fs::path err = Rendered / "window-stderr.txt";
    fs::remove(form);
    const std::string missing = (Rendered / "нет/окна.png").string();
    EXPECT_EQ(RunHost("--edit-menu " + DemoForm + " MainMenu1 --out " + form.string() + " --window-png " + missing, err), 1);
    EXPECT_NE(Classes::ReadFileBytes(err.string()).find("Cannot create file " + missing), std::string::npos)
        << Classes::ReadFileBytes(err.string());
    EXPECT_NE(Classes::ReadFileBytes(form.string()).find("Caption = '&About'"), std::string::npos);

    EXPECT_EQ(RunHost("--window-png " + (Rendered / "none.png").string(), err), 2);
    EXPECT_NE(Classes::ReadFileBytes(err.string()).find("--window-png requires --edit-menu"), std::string::npos);
    EXPECT_FALSE(fs::exists(Rendered / "none.png"));
}

}  // namespace
