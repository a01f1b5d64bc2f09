#include "zToolsApi.h"

namespace Ztoolsapi {

// Nothing to do at start-up or shut-down; the unit only keeps its once-only counter.
System::TUnit UnitInfo("zToolsApi", nullptr, nullptr);

std::int32_t TIBorlandIDEServices::AddFileSystem(const IntfPtr<IOTAFileSystem>&) { return 0; }
bool TIBorlandIDEServices::CloseAll() { return true; }
IntfPtr<IOTAModule> TIBorlandIDEServices::CreateModule(const IntfPtr<IOTACreator>&) { return {}; }
IntfPtr<IOTAModule> TIBorlandIDEServices::CurrentModule() { return {}; }
IntfPtr<IOTAFileSystem> TIBorlandIDEServices::FindFileSystem(const AnsiString&) { return {}; }
IntfPtr<IOTAModule> TIBorlandIDEServices::FindFormModule(const AnsiString&) { return {}; }
IntfPtr<IOTAModule> TIBorlandIDEServices::FindModule(const AnsiString&) { return {}; }
std::int32_t TIBorlandIDEServices::GetModuleCount() { return 0; }
IntfPtr<IOTAModule> TIBorlandIDEServices::GetModule(std::int32_t) { return {}; }
bool TIBorlandIDEServices::GetNewModuleAndClassName(const AnsiString&, AnsiString&, AnsiString&, AnsiString&) {
    return false;
}
bool TIBorlandIDEServices::NewModule() { return false; }
void TIBorlandIDEServices::RemoveFileSystem(std::int32_t) {}
bool TIBorlandIDEServices::SaveAll() { return true; }

}  // namespace Ztoolsapi
