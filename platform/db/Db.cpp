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

// The records of the classes and enumerations that Db.h declares: defined here, once for
// every library that uses them.
namespace Db {
CCL_DEFINE_CLASS(TField);
CCL_DEFINE_CLASS(TStringField);
CCL_DEFINE_CLASS(TNumericField);
CCL_DEFINE_CLASS(TIntegerField);
CCL_DEFINE_CLASS(TSmallintField);
CCL_DEFINE_CLASS(TFloatField);
CCL_DEFINE_CLASS(TCurrencyField);
CCL_DEFINE_CLASS(TBooleanField);
CCL_DEFINE_CLASS(TDateTimeField);
CCL_DEFINE_CLASS(TDateField);
CCL_DEFINE_CLASS(TTimeField);
}  // namespace Db
