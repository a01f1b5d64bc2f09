#include "DbCtls.h"

#include "Modules.h"

namespace Dbctls {

TDBText::TDBText(TComponent* owner) : TControl(owner), FLink(this) {}

void TDBText::SetDataField(const AnsiString& value) {
    FDataField = value;
    Refresh();
}

void TDBText::Refresh() {
    FCaption.clear();
    Memdata::TDataSource* source = FLink.DataSource();
    if (!source || FDataField.empty() || source->State() == Memdata::TDataSetState::dsInactive) return;
    Memdata::TMemTable* table = source->DataSet();
    if (table->FindField(FDataField)) FCaption = table->FieldValue(FDataField);
}

CCL_REGISTER_PROC(DbCtls) {
    Classes::RegisterComponents("Data Controls", {TDBText::StaticClass()});
}

}  // namespace Dbctls
