/*
 * Answers the module and file-system services of a host that keeps no modules: lookups return
 * empty references, counts are 0, and nothing passed in is stored.
 */
#include "zToolsApi.h"

namespace Ztoolsapi {

// Nothing to do at start-up or shut-down; the unit only keeps its once-only counter.
System::TUnit UnitInfo("zToolsApi", nullptr, nullptr);

std::int32_t TIHostIDEServices::AddFileSystem(const IntfPtr<IOTAFileSystem>&) { return 0; }
// True, unlike the other bool answers except SaveAll: with no modules there is nothing that could
// fail to close, and a caller that waits for success can go on.
bool TIHostIDEServices::CloseAll() { return true; }
IntfPtr<IOTAModule> TIHostIDEServices::CreateModule(const IntfPtr<IOTACreator>&) { return {}; }
IntfPtr<IOTAModule> TIHostIDEServices::CurrentModule() { return {}; }
IntfPtr<IOTAFileSystem> TIHostIDEServices::FindFileSystem(const AnsiString&) { return {}; }
IntfPtr<IOTAModule> TIHostIDEServices::FindFormModule(const AnsiString&) { return {}; }
IntfPtr<IOTAModule> TIHostIDEServices::FindModule(const AnsiString&) { return {}; }
std::int32_t TIHostIDEServices::GetModuleCount() { return 0; }
IntfPtr<IOTAModule> TIHostIDEServices::GetModule(std::int32_t) { return {}; }
// The three output strings are left as they were.
bool TIHostIDEServices::GetNewModuleAndClassName(const AnsiString&, AnsiString&, AnsiString&, AnsiString&) {
    return false;
}
bool TIHostIDEServices::NewModule() { return false; }
void TIHostIDEServices::RemoveFileSystem(std::int32_t) {}
bool TIHostIDEServices::SaveAll() { return true; }

}  // namespace Ztoolsapi
