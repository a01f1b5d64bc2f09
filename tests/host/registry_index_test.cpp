// FindClass answers from an index of first records: it must give exactly what a scan of the
// records from index 0 gives, whatever the order of registrations and duplicates.
#include <vector>

#include <gtest/gtest.h>

#include "LibReg.h"

namespace {

// The answer FindClass is defined by.
Libreg::TComponentClassInfo* ScanFor(const Libreg::TPackageMng& reg, TClass cls) {
    for (int i = 0; i < reg.GetCount(); ++i)
        if (reg.Get(i)->CompClass == cls) return reg.Get(i);
    return nullptr;
}

TEST(RegistryIndex, FindClassGivesTheFirstRecordAsAScanWould) {
    std::vector<TClass> classes;
    const TClass root = Classes::TComponent::StaticClass();
    for (int i = 0; i < 40; ++i)  // a tree: each class derives from an earlier one or TComponent
        classes.push_back(System::TMetaClass::CreateRuntimeClass(Sysutils::Format("TIndexProbe%d", {i}),
                                                                 i % 3 == 0 ? root : classes[i / 2]));
    const HMODULE saved = Libreg::CurrentPackage;
    Libreg::CurrentPackage = 0;
    {
        Libreg::TPackageMng reg;
        // Batches with duplicates inside a call and across calls, some classes never registered.
        for (int round = 0; round < 4; ++round) {
            std::vector<TClass> batch;
            for (int i = round; i < 40; i += 1 + round)
                if (i % 7 != 6) batch.push_back(classes[(i * 13 + round) % 40]);
            batch.push_back(batch.front());
            reg.AddComponents("Page", batch.data(), static_cast<int>(batch.size()) - 1);
            for (TClass cls : classes) ASSERT_EQ(reg.FindClass(cls), ScanFor(reg, cls)) << cls->ClassName();
            EXPECT_EQ(reg.FindClass(root), nullptr);
        }
    }
    Libreg::CurrentPackage = saved;
    for (TClass cls : classes) System::TMetaClass::ReleaseRuntimeClass(cls);
}

// Records keep their place and their address while the registry grows past the sizes where
// its storage and its index grow.
TEST(RegistryIndex, RecordsKeepOrderAndIdentityAsTheRegistryGrows) {
    std::vector<TClass> classes;
    for (int i = 0; i < 300; ++i)
        classes.push_back(System::TMetaClass::CreateRuntimeClass(Sysutils::Format("TGrowProbe%d", {i}),
                                                                 Classes::TComponent::StaticClass()));
    const HMODULE saved = Libreg::CurrentPackage;
    Libreg::CurrentPackage = 0;
    {
        Libreg::TPackageMng reg;
        std::vector<Libreg::TComponentClassInfo*> seen;
        for (int round = 0; round < 5; ++round) {  // 1,500 records, each class five times
            reg.AddComponents("Page", classes.data(), static_cast<int>(classes.size()) - 1);
            ASSERT_EQ(reg.GetCount(), static_cast<int>(seen.size() + classes.size()));
            for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(reg.Get(static_cast<int>(i)), seen[i]) << i;
            for (std::size_t i = seen.size(); i < static_cast<std::size_t>(reg.GetCount()); ++i) {
                ASSERT_EQ(reg.Get(static_cast<int>(i))->CompClass, classes[i % classes.size()]);
                seen.push_back(reg.Get(static_cast<int>(i)));
            }
            for (std::size_t i = 0; i < classes.size(); ++i) ASSERT_EQ(reg.FindClass(classes[i]), seen[i]);
        }
    }
    Libreg::CurrentPackage = saved;
    for (TClass cls : classes) System::TMetaClass::ReleaseRuntimeClass(cls);
}

}  // namespace
