/*
 * Draws one field of a data source's current row as plain text. FLink calls Refresh when it hears
 * of a change, Refresh recomputes FCaption and requests a repaint, and Paint draws the cached
 * text.
 */
#include "DbCtls.h"

#include "Modules.h"

namespace Dbctls {

TDBText::TDBText(TComponent* owner) : TGraphicControl(owner), FLink(this) { SetBounds(0, 0, 65, 17); }

void TDBText::SetDataField(const AnsiString& value) {
    FDataField = value;
    Refresh();
}

void TDBText::Refresh() {
    FCaption.clear();
    Invalidate();
    Memdata::TDataSource* source = FLink.DataSource();
    // State is dsInactive too when the source has no data set, so past this line table is not
    // null.
    if (!source || FDataField.empty() || source->State() == Memdata::TDataSetState::dsInactive) return;
    Memdata::TMemTable* table = source->DataSet();
    if (table->FindField(FDataField)) FCaption = table->FieldValue(FDataField);
}

void TDBText::Paint() {
    Graphics::TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect({0, 0, Width(), Height()});
    // Without a value a designed one shows its name, so that it can be found on the form.
    const bool designing = ComponentState().Contains(Classes::TComponentStateFlag::csDesigning);
    c->TextOut(0, 0, FCaption.empty() && designing ? Name() : FCaption);
}

CCL_REGISTER_PROC(DbCtls) {
    Classes::RegisterComponents("Data Controls", {TDBText::StaticClass()});
}

}  // namespace Dbctls
