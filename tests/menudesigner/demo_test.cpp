// The demo host's --edit-menu run on the bundled form: its views and the form it writes.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Returns what the command printed, followed by a line "exit N". N is the raw status from pclose,
// not the exit code: on Linux an exit code of 1 appears as 256, and only success gives 0. If popen
// fails the result is empty, so a search for "exit 0" finds nothing.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // Appending by length keeps zero bytes, and a short last block adds only the bytes read.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        out += "\nexit " + std::to_string(pclose(p));
    }
    return out;
}

TEST(EditMenuDemo, EditsTheMenuAndWritesTheFormBack) {
    const std::string out = std::string(VOSTEL_BIN_DIR) + "/edited-menu-form.dfm";
    // The command ends in 2>&1 because popen captures standard output only.
    const std::string printed = RunCommand(std::string(VOSTEL_BIN_DIR) + "/vostel-host --edit-menu " VOSTEL_SOURCE_DIR
                                    "/tools/vostel-host/demo/MenuForm.dfm MainMenu1 --out " + out + " 2>&1");
    EXPECT_NE(printed.find("window: Editing MainMenu1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("== after cut and paste\ntree:\n  (Root)   <- selected parent\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("    &Tools\n      &Options...\n      <------------->\n    &About\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("exit 0"), std::string::npos) << printed;

    std::ifstream in(out);
    std::stringstream form;
    form << in.rdbuf();
    std::string text = form.str();
    // Without carriage returns the text compares equal whichever line ending the host wrote.
    std::erase(text, '\r');
    // The new submenu inside the menu, the pasted item after it at the top level.
    EXPECT_NE(text.find("    object MenuItem1: TMenuItem\n      Caption = '&Tools'\n      object MenuItem2: TMenuItem\n"
                        "        Caption = '&Options...'\n      end\n      object MenuItem3: TMenuItem\n"
                        "        Caption = '-'\n      end\n    end\n    object MenuItem4: TMenuItem\n"
                        "      Caption = '&About'\n    end\n  end\nend"),
              std::string::npos)
        << text;
}

// The message must be there as well as the failing status, so a host that could not start at all
// does not pass.
TEST(EditMenuDemo, AMissingMenuIsAnError) {
    const std::string printed = RunCommand(std::string(VOSTEL_BIN_DIR) + "/vostel-host --edit-menu " VOSTEL_SOURCE_DIR
                                    "/tools/vostel-host/demo/MenuForm.dfm NoSuchMenu 2>&1");
    EXPECT_NE(printed.find("the form has no menu NoSuchMenu"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("exit 0"), std::string::npos) << printed;
}

}  // namespace
