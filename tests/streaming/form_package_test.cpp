// A form compiled from text at build time and carried by a real package's resources.
#include <gtest/gtest.h>

#include <memory>

#include "Modules.h"
#include "Classes.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "packages/TestPackages.h"

using namespace Classes;

namespace {
// The package's classes are not visible here: their properties are read by name.
const Typinfo::TPropInfo* Prop(TObject* obj, const char* name) {
    const Typinfo::TPropInfo* p = Typinfo::GetPropInfo(obj, name);
    EXPECT_NE(p, nullptr) << name;
    return p;
}
}  // namespace

TEST(FormResourcePackage, ReadsTheRootItsChildrenAndReferencesFromTheModule) {
    HMODULE module = Sysutils::LoadPackage(test_packages::Path("testpkg_formres"));
    {
        std::unique_ptr<TComponent> root(ReadComponentRes(module, "tpanelform", nullptr));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->ClassName(), "TPanelForm");
        EXPECT_EQ(root->Name(), "PanelForm");
        EXPECT_EQ(Prop(root.get(), "Caption")->GetStr(root.get()), "Settings");
        EXPECT_EQ(Prop(root.get(), "Columns")->GetOrd(root.get()), 3);
        ASSERT_EQ(root->ComponentCount(), 2);
        TComponent* first = root->FindComponent("First");
        TComponent* second = root->FindComponent("Second");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(Prop(first, "Next")->GetObj(first), second);
        // #1048#1084#1103 in the text: the Cyrillic word, held as code-page bytes.
        EXPECT_EQ(Prop(second, "Caption")->GetStr(second), Sysutils::Utf8ToAnsi("Имя"));
        EXPECT_THROW(ReadComponentRes(module, "TNoSuchForm", nullptr), EResNotFound);
    }
    Sysutils::UnloadPackage(module);
    EXPECT_EQ(GetClass("TPanelForm"), nullptr);  // the package's classes left with it
}
