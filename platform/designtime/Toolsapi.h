// Toolsapi: the tools API - module services and the entry global HostIDEServices.
#pragma once

#include <cstdint>

#include "System.h"

namespace Toolsapi {

// A file system that modules can be read from and written to.
struct IOTAFileSystem : IUnknown {
    CCL_IID("{8B6E2C41-5D0A-4F3B-9C57-0E7A1D2B4C60}");
    virtual bool FileExists(const AnsiString& fileName) = 0;
    virtual AnsiString GetIDString() = 0;
};

// Describes a module or project that a wizard asks the IDE to make.
struct IOTACreator : IUnknown {
    CCL_IID("{3F1A9B27-6C4E-4D80-A2B5-7E9C0D1F3A48}");
    virtual AnsiString GetCreatorType() = 0;
    virtual bool GetExisting() = 0;
    virtual AnsiString GetFileSystem() = 0;
};

// An open module.
struct IOTAModule : IUnknown {
    CCL_IID("{C5D2E8F1-4A37-4B96-8E0C-2F6A9B1D7E35}");
    virtual AnsiString GetFileName() = 0;
};

// An add-in of the tools API.
struct IOTAWizard : IUnknown {
    CCL_IID("{9E4B7C12-3D85-4F6A-B1E0-5C8D2A7F4B93}");
    virtual AnsiString GetIDString() = 0;
    virtual AnsiString GetName() = 0;
    virtual void Execute() = 0;
};

struct IToolsModuleServices : IUnknown {
    CCL_IID("{F17A7BCD-E07D-11D1-AB0B-00C04FB16FB3}");
    virtual std::int32_t AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) = 0;
    virtual bool CloseAll() = 0;
    virtual IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>& creator) = 0;
    virtual IntfPtr<IOTAModule> CurrentModule() = 0;
    virtual IntfPtr<IOTAFileSystem> FindFileSystem(const AnsiString& name) = 0;
    virtual IntfPtr<IOTAModule> FindFormModule(const AnsiString& formName) = 0;
    virtual IntfPtr<IOTAModule> FindModule(const AnsiString& fileName) = 0;
    virtual std::int32_t GetModuleCount() = 0;
    virtual IntfPtr<IOTAModule> GetModule(std::int32_t index) = 0;
    virtual bool GetNewModuleAndClassName(const AnsiString& prefix, AnsiString& unitIdent, AnsiString& className,
                                          AnsiString& fileName) = 0;
    virtual bool NewModule() = 0;
    virtual void RemoveFileSystem(std::int32_t index) = 0;
    virtual bool SaveAll() = 0;
};

// The entry of the tools API: design-time code asks it for the services it needs.
struct IToolsIDEServices : IUnknown {
    CCL_IID("{7FD1CE92-E053-11D1-AB0B-00C04FB16FB3}");
};

extern IntfPtr<IToolsIDEServices> HostIDEServices;

}  // namespace Toolsapi
