// Component registration routines of unit Classes and their hook variables.
#include "Classes.h"

namespace Classes {

// All three hooks start out null, so whoever handles registration has to assign
// RegisterComponentsProc before the first RegisterComponents call.
TRegisterComponentsProc RegisterComponentsProc = nullptr;
TRegisterNoIconProc RegisterNoIconProc = nullptr;
TRegisterNonActiveXProc RegisterNonActiveXProc = nullptr;

namespace {
// Gives the last valid index, not the count: three classes give 2, and an empty list gives -1. The
// hooks receive this value as high.
int HighOf(std::initializer_list<TComponentClass> classes) { return static_cast<int>(classes.size()) - 1; }
}  // namespace

void RegisterComponents(const AnsiString& page, const TComponentClass* componentClasses, int high) {
    // A missing hook is an error here, while RegisterNoIcon and RegisterNonActiveX silently do
    // nothing without theirs.
    if (!RegisterComponentsProc) throw EComponentError("Invalid component registration");
    RegisterComponentsProc(page, componentClasses, high);
}

void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> componentClasses) {
    // The list's array lives only until this call returns, so a hook that needs the classes later
    // must copy them.
    RegisterComponents(page, componentClasses.begin(), HighOf(componentClasses));
}

void RegisterNoIcon(const TComponentClass* componentClasses, int high) {
    if (RegisterNoIconProc) RegisterNoIconProc(componentClasses, high);
}

void RegisterNoIcon(std::initializer_list<TComponentClass> componentClasses) {
    RegisterNoIcon(componentClasses.begin(), HighOf(componentClasses));
}

void RegisterNonActiveX(const TComponentClass* componentClasses, int high, TActiveXRegType axRegType) {
    if (RegisterNonActiveXProc) RegisterNonActiveXProc(componentClasses, high, axRegType);
}

void RegisterNonActiveX(std::initializer_list<TComponentClass> componentClasses, TActiveXRegType axRegType) {
    RegisterNonActiveX(componentClasses.begin(), HighOf(componentClasses), axRegType);
}

}  // namespace Classes
