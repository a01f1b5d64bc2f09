#include "Db.h"

namespace Db {

TRegisterFieldsProc RegisterFieldsProc = nullptr;

void RegisterFields(const TFieldClass* fieldClasses, int high) {
    if (RegisterFieldsProc) RegisterFieldsProc(fieldClasses, high);
}

void RegisterFields(std::initializer_list<TFieldClass> fieldClasses) {
    RegisterFields(fieldClasses.begin(), static_cast<int>(fieldClasses.size()) - 1);
}

}  // namespace Db
