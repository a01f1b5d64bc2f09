// The host package started, stopped, unloaded and started again in one process, with no design
// package loaded: every start finds the platform as whole as the first one did.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules.h"
#include "Classes.h"
#include "Dsgnintf.h"
#include "Dsgnwnds.h"
#include "Exptintf.h"
#include "Forms.h"
#include "Graphics.h"
#include "Libintf.h"
#include "SysUtils.h"
#include "Toolintf.h"
#include "TypInfo.h"
#include "Virtintf.h"

namespace {

const std::string kVostel = std::string(VOSTEL_BIN_DIR) + "/libVostel.so";

bool IsMapped(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// The names of a class and its ancestors, nearest first: reads every record on the way.
std::string Lineage(TClass cls) {
    std::string s;
    for (; cls; cls = cls->ClassParent()) s += (s.empty() ? "" : " < ") + cls->ClassName();
    return s;
}

// Reads the platform's records that the host package's code uses (and, before records of the
// platform's classes lived in the platform, built and destroyed): class records with their
// interface tables, and the type records of enumerations, sets and classes.
void ExpectPlatformRecordsWhole() {
    TClass window = Dsgnwnds::TDesignWindow::StaticClass();
    EXPECT_EQ(Lineage(window), "TDesignWindow < TForm < TCustomForm < TWinControl < TControl < TComponent < "
                               "TPersistent < TObject");
    ASSERT_EQ(window->InterfaceTable().size(), 1u);
    EXPECT_TRUE(window->InterfaceTable()[0].IID == Dsgnintf::IDesignerNotify::IID);
    EXPECT_NE(window->GetInterfaceEntry(System::IUnknown::IID), nullptr);
    EXPECT_EQ(Lineage(Dsgnintf::TClassProperty::StaticClass()), "TClassProperty < TPropertyEditor < TObject");
    EXPECT_EQ(Lineage(Dsgnintf::TDefaultEditor::StaticClass()), "TDefaultEditor < TComponentEditor < TObject");
    EXPECT_EQ(Lineage(Toolintf::TIToolServices::StaticClass()), "TIToolServices < TInterface < TObject");

    const Typinfo::TTypeInfo* align = Typinfo::TypeInfo<Controls::TAlign>();
    EXPECT_EQ(align->Name, "TAlign");
    EXPECT_EQ(Typinfo::GetEnumName(align, 5), "alClient");
    const Typinfo::TTypeInfo* styles = Typinfo::TypeInfo<TSet<Graphics::TFontStyle>>();
    EXPECT_EQ(styles->Name, "set of TFontStyle");
    EXPECT_EQ(styles->CompType, Typinfo::TypeInfo<Graphics::TFontStyle>());
    EXPECT_EQ(Typinfo::TypeInfo<Graphics::TFont*>()->ClassType, Graphics::TFont::StaticClass());
    EXPECT_EQ(Typinfo::GetPropInfo(Forms::TForm::StaticClass(), "Align")->PropType, align);
}

// What the host's start installs, and that it uses the platform's records while it runs.
void ExpectStartedAsHost(HMODULE vostel, std::size_t editorsBefore) {
    EXPECT_NE(Classes::RegisterComponentsProc, nullptr);
    ASSERT_NE(Libintf::HostIDE, nullptr);
    ASSERT_NE(Exptintf::ToolServices, nullptr);
    EXPECT_EQ(Libintf::HostIDE->GetToolServices(), Exptintf::ToolServices);
    EXPECT_EQ(Exptintf::ToolServices->GetVersion(), Virtintf::ToolsInterfaceVersion);
    // One record per class: the program and the package agree on it even for a class whose
    // code is all inline (once the program kept a copy of its own, and the package another).
    EXPECT_TRUE(Exptintf::ToolServices->InheritsFrom(Toolintf::TIToolServices::StaticClass()));
    EXPECT_TRUE(System::Supports(Libintf::HostIDE.get(), IUnknown::IID));

    // The host's own editors, derived from the platform's editor classes.
    const auto& editors = Dsgnintf::PropertyEditorRegistrations();
    ASSERT_GT(editors.size(), editorsBefore);
    for (std::size_t i = editorsBefore; i < editors.size(); ++i) {
        EXPECT_EQ(editors[i].Module, vostel);
        EXPECT_TRUE(editors[i].EditorClass.Class->InheritsFrom(Dsgnintf::TPropertyEditor::StaticClass()))
            << Lineage(editors[i].EditorClass.Class);
    }
}

TEST(HostRestart, EveryStartAfterAnUnloadFindsTheHostAndThePlatformWhole) {
    ASSERT_FALSE(IsMapped(kVostel)) << "the program must not keep the host package mapped";
    const std::size_t editorsBefore = Dsgnintf::PropertyEditorRegistrations().size();
    constexpr int kStarts = 12;
    for (int start = 1; start <= kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        HMODULE vostel = Sysutils::LoadPackage(kVostel);
        ExpectStartedAsHost(vostel, editorsBefore);

        Sysutils::UnloadPackage(vostel);
        EXPECT_FALSE(IsMapped(kVostel)) << "the host package stayed mapped";
        for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_FALSE(g.Assigned) << g.Name;
        EXPECT_EQ(Classes::RegisterComponentsProc, nullptr);
        EXPECT_EQ(Dsgnintf::PropertyEditorRegistrations().size(), editorsBefore);
        ExpectPlatformRecordsWhole();
        if (testing::Test::HasFatalFailure()) return;
    }
}

// The headers that other libraries include declare their classes and enumerations so that the
// records are made out of line, in the library of the header: a new class declared the inline
// way would bring the fault back for whichever library first inlines it.
TEST(PlatformHeaders, DeclareEveryClassAndEnumerationWithItsRecordOutOfLine) {
    const std::regex inlineForm(R"(^\s*(CCL_CLASS|CCL_EXCEPTION|CCL_ENUM|CCL_ENUM_NAMES)\()");
    std::vector<std::string> found;
    int headers = 0;
    for (const char* dir : {"platform", "companion"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VOSTEL_SOURCE_DIR) + "/" + dir)) {
            if (entry.path().extension() != ".h") continue;
            ++headers;
            std::ifstream in(entry.path());
            std::string line;
            bool inMacro = false;  // a line of a macro definition (the previous one ends in a backslash)
            for (int n = 1; std::getline(in, line); ++n) {
                if (!inMacro && std::regex_search(line, inlineForm))
                    found.push_back(entry.path().filename().string() + ":" + std::to_string(n) + ": " + line);
                inMacro = line.ends_with("\\");
            }
        }
    EXPECT_GT(headers, 20);
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
}

}  // namespace
