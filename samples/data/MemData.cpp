/*
 * Keeps rows of text with a cursor and passes news of changes outwards: table to data sources,
 * data source to links, links to their controls. Moves go through SetCursor and DataChanged,
 * opening and closing through StateChanged. Table, source and link hold plain pointers to each
 * other, so SetDataSet and SetDataSource update both sides, and BeforeDestruction takes the
 * connections apart before the objects go.
 */
#include "MemData.h"

#include <algorithm>

#include "Modules.h"

namespace Memdata {

TMemTable::~TMemTable() = default;

// SetDataSet(nullptr) erases the source from FDataSources, and that is what ends the loop.
void TMemTable::BeforeDestruction() {
    // Data sources forget the table before it goes.
    while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
    TComponent::BeforeDestruction();
}

void TMemTable::Notification(TComponent* c, Classes::TOperation op) {
    TComponent::Notification(c, op);
    // A field freed on its own leaves the list too, so no dangling pointer stays in FFields.
    if (op == Classes::TOperation::opRemove) std::erase(FFields, c);
}

Db::TField* TMemTable::AddField(Db::TFieldClass fieldClass, const AnsiString& fieldName) {
    if (Active()) throw EDatabaseError("Cannot add a field to an open data set");
    if (!fieldClass || !fieldClass->InheritsFrom(Db::TField::StaticClass()))
        throw EDatabaseError("Not a field class");
    if (FindField(fieldName)) throw EDatabaseError(Sysutils::Format("Duplicate field name '%s'", {fieldName}));
    auto* field = static_cast<Db::TField*>(fieldClass->Create(this));
    field->SetFieldName(fieldName);
    FFields.push_back(field);
    return field;
}

Db::TField* TMemTable::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) Classes::ListIndexError(index);
    return FFields[index];
}

Db::TField* TMemTable::FindField(const AnsiString& fieldName) const {
    for (Db::TField* f : FFields)
        if (Sysutils::AnsiSameText(f->FieldName(), fieldName)) return f;
    return nullptr;
}

Db::TField* TMemTable::FieldByName(const AnsiString& fieldName) const {
    if (Db::TField* f = FindField(fieldName)) return f;
    throw EDatabaseError(Sysutils::Format("Field '%s' not found", {fieldName}));
}

void TMemTable::Open() {
    if (Active()) return;
    if (FFields.empty()) throw EDatabaseError("Cannot open a data set without fields");
    // The state is set before the cursor moves, because links read it while SetCursor notifies
    // them and would see dsInactive otherwise.
    FState = TDataSetState::dsBrowse;
    SetCursor(FRows.empty() ? -1 : 0);
    StateChanged();
    AfterOpen(this);
}

void TMemTable::Close() {
    if (!Active()) return;
    FState = TDataSetState::dsInactive;
    // Rows stay in FRows, so a later Open shows them again. The cursor is reset without SetCursor,
    // leaving StateChanged as the one notification.
    FRecNo = -1;
    FEof = true;
    StateChanged();
    AfterClose(this);
}

void TMemTable::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TMemTable::AppendRecord(const std::vector<AnsiString>& values) {
    CheckActive();
    // The row gets one cell per field: with three fields, two values leave the third cell empty,
    // and a fourth value is ignored.
    std::vector<AnsiString> row(FFields.size());
    for (std::size_t i = 0; i < row.size() && i < values.size(); ++i) row[i] = values[i];
    FRows.push_back(std::move(row));
    SetCursor(RecordCount() - 1);
}

void TMemTable::First() {
    CheckActive();
    SetCursor(FRows.empty() ? -1 : 0);
}

void TMemTable::Next() {
    CheckActive();
    // With three rows the cursor goes 0, 1, 2; the next call leaves it at 2 and sets FEof without
    // notifying.
    if (FRecNo + 1 < RecordCount()) {
        SetCursor(FRecNo + 1);
    } else {
        FEof = true;
    }
}

void TMemTable::SetCursor(int recNo) {
    FRecNo = recNo;
    FEof = recNo < 0;
    DataChanged();
}

AnsiString TMemTable::FieldValue(const AnsiString& fieldName) const {
    // The lookup comes first, so an unknown name throws even on a closed table. The field's
    // position in FFields is its column in the row.
    Db::TField* field = FieldByName(fieldName);
    if (!Active() || FRecNo < 0) return {};
    const auto i = static_cast<std::size_t>(std::find(FFields.begin(), FFields.end(), field) - FFields.begin());
    return FRows[FRecNo][i];
}

// Each pass takes a copy: a handler may detach its data source.
void TMemTable::StateChanged() {
    const auto sources = FDataSources;
    for (TDataSource* s : sources) s->Changed(true);
}

void TMemTable::DataChanged() {
    const auto sources = FDataSources;
    for (TDataSource* s : sources) s->Changed(false);
}

// Leaves quietly: DataChanged belongs to the part of the object already destroyed.
TDataLink::~TDataLink() {
    if (FDataSource) std::erase(FDataSource->FDataLinks, this);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSource) std::erase(FDataSource->FDataLinks, this);
    FDataSource = value;
    if (value) value->FDataLinks.push_back(this);
    DataChanged();
}

TDataSource::~TDataSource() = default;

void TDataSource::BeforeDestruction() {
    SetDataSet(nullptr);
    while (!FDataLinks.empty()) FDataLinks.back()->SetDataSource(nullptr);
    TComponent::BeforeDestruction();
}

void TDataSource::Changed(bool stateChange) {
    if (FEnabled) Notify(stateChange);
}

void TDataSource::Notify(bool stateChange) {
    // The copy keeps the loop valid when a link detaches; the search in the live list then skips a
    // link that has gone. Links run before the event handler.
    const auto links = FDataLinks;
    for (TDataLink* l : links)
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end()) l->DataChanged();
    stateChange ? OnStateChange(this) : OnDataChange(this);
}

void TDataSource::SetDataSet(TMemTable* value) {
    if (value == FDataSet) return;
    if (FDataSet) {
        std::erase(FDataSet->FDataSources, this);
        FDataSet->RemoveFreeNotification(this);
    }
    FDataSet = value;
    if (value) {
        // The source joins the table's list to hear changes, and FreeNotification asks for the
        // opRemove that Notification handles.
        value->FDataSources.push_back(this);
        value->FreeNotification(this);
    }
    Changed(true);
}

void TDataSource::SetEnabled(bool value) {
    if (value == FEnabled) return;
    // Notify is called directly below: once FEnabled is false, Changed would send nothing and
    // controls would keep the old value.
    FEnabled = value;
    Notify(true);  // the links hear this change either way
}

TDataSetState TDataSource::State() const noexcept {
    return FDataSet && FEnabled ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::Notification(TComponent* c, Classes::TOperation op) {
    TComponent::Notification(c, op);
    if (op == Classes::TOperation::opRemove && c == FDataSet) {
        FDataSet = nullptr;
        Changed(true);
    }
}

CCL_REGISTER_PROC(MemData) {
    Classes::RegisterComponents("Data Access", {TDataSource::StaticClass(), TMemTable::StaticClass()});
    // The field classes the field editor offers for new fields of a table.
    Db::RegisterFields({Db::TStringField::StaticClass(), Db::TIntegerField::StaticClass(),
                        Db::TSmallintField::StaticClass(), Db::TFloatField::StaticClass(),
                        Db::TCurrencyField::StaticClass(), Db::TBooleanField::StaticClass(),
                        Db::TDateField::StaticClass(), Db::TTimeField::StaticClass(),
                        Db::TDateTimeField::StaticClass()});
}

}  // namespace Memdata
