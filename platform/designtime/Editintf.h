// Editintf: modules, and the creators through which experts make new modules and projects.
#pragma once

#include "System.h"
#include "Virtintf.h"

namespace Editintf {

// An open module (a unit with its source and, maybe, its form).
class TIModuleInterface : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIModuleInterface, Virtintf::TInterface)
public:
    virtual AnsiString GetFileName() = 0;
};

// Describes a new module to be made: its names and its source text.
class TIModuleCreator : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIModuleCreator, Virtintf::TInterface)
public:
    virtual bool Existing() = 0;
    virtual AnsiString GetFileName() = 0;
    virtual AnsiString GetFormName() = 0;
    virtual AnsiString NewModuleSource(const AnsiString& unitIdent, const AnsiString& formIdent,
                                       const AnsiString& ancestorIdent) = 0;
};

// The creator with a separate interface section (a header beside the unit).
class TIModuleCreatorEx : public TIModuleCreator {
    CCL_PLATFORM_CLASS(TIModuleCreatorEx, TIModuleCreator)
public:
    virtual AnsiString GetIntfName() = 0;
};

// Describes a new project to be made.
class TIProjectCreator : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIProjectCreator, Virtintf::TInterface)
public:
    virtual bool Existing() = 0;
    virtual AnsiString GetFileName() = 0;
    virtual AnsiString NewProjectSource(const AnsiString& projectName) = 0;
};

class TIProjectCreatorEx : public TIProjectCreator {
    CCL_PLATFORM_CLASS(TIProjectCreatorEx, TIProjectCreator)
public:
    virtual AnsiString GetOptionName() = 0;
};

}  // namespace Editintf
