// zToolsApi: the tools-API service object behind HostIDEServices.
#pragma once

#include "System.h"
#include "Toolsapi.h"

namespace Ztoolsapi {

using Toolsapi::IOTACreator;
using Toolsapi::IOTAFileSystem;
using Toolsapi::IOTAModule;

// The module services of a host without an IDE: no module or file system is ever reported;
// only CloseAll and SaveAll answer success, since there is nothing to close or save.
// Reached as IToolsIDEServices through Toolsapi::HostIDEServices, and from there by
// QueryInterface as IToolsModuleServices.
class TIHostIDEServices : public TInterfacedObject,
                             public Toolsapi::IToolsModuleServices,
                             public Toolsapi::IToolsIDEServices {
    CCL_CLASS(TIHostIDEServices, TInterfacedObject, Toolsapi::IToolsModuleServices, Toolsapi::IToolsIDEServices)
public:
    TIHostIDEServices() = default;

    std::int32_t AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) override;
    bool CloseAll() override;
    IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>& creator) override;
    IntfPtr<IOTAModule> CurrentModule() override;
    IntfPtr<IOTAFileSystem> FindFileSystem(const AnsiString& name) override;
    IntfPtr<IOTAModule> FindFormModule(const AnsiString& formName) override;
    IntfPtr<IOTAModule> FindModule(const AnsiString& fileName) override;
    std::int32_t GetModuleCount() override;
    IntfPtr<IOTAModule> GetModule(std::int32_t index) override;
    bool GetNewModuleAndClassName(const AnsiString& prefix, AnsiString& unitIdent, AnsiString& className,
                                  AnsiString& fileName) override;
    bool NewModule() override;
    void RemoveFileSystem(std::int32_t index) override;
    bool SaveAll() override;
};

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Ztoolsapi
