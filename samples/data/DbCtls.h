// DbCtls: a data-aware label that shows one field of the current row of a data source.
#pragma once

#include "Controls.h"
#include "MemData.h"

namespace Dbctls {

using Classes::TComponent;

// Draws its caption in its font, on its colour; designed and without a value, its name.
class TDBText : public Controls::TGraphicControl {
    CCL_CLASS(TDBText, Controls::TGraphicControl)
public:
    explicit TDBText(TComponent* owner);

    [[nodiscard]] Memdata::TDataSource* DataSource() const noexcept { return FLink.DataSource(); }
    void SetDataSource(Memdata::TDataSource* value) { FLink.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const noexcept { return FDataField; }
    void SetDataField(const AnsiString& value);
    // The field's value in the current row, refreshed whenever the data source reports a
    // change; empty without a source, a field, an open data set or a current row.
    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }

protected:
    void Paint() override;

private:
    class TFieldLink : public Memdata::TDataLink {
    public:
        explicit TFieldLink(TDBText* control) : FControl(control) {}

    protected:
        void DataChanged() override { FControl->Refresh(); }

    private:
        TDBText* FControl;
    };
    void Refresh();
    TFieldLink FLink;
    AnsiString FDataField;
    AnsiString FCaption;
};

}  // namespace Dbctls
