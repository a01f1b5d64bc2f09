// MemData: an in-memory table and the data source through which data controls reach it.
#pragma once

#include <vector>

#include "Classes.h"
#include "Db.h"

namespace Memdata {

using Classes::TComponent;
using Classes::TNotifyEvent;

using Sysutils::Exception;
CCL_EXCEPTION(EDatabaseError, Exception);

class TDataSource;

// What a data-aware control holds to hear of its data source: DataChanged runs when the data
// set opens, closes or moves, and when the source goes away or changes.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    [[nodiscard]] TDataSource* DataSource() const noexcept { return FDataSource; }
    void SetDataSource(TDataSource* value);

protected:
    virtual void DataChanged() = 0;

private:
    TDataSource* FDataSource = nullptr;
    friend class TDataSource;
};

enum class TDataSetState { dsInactive, dsBrowse };

// A table held in memory: fields made from field classes, rows of text values, a cursor.
class TMemTable : public TComponent {
    CCL_CLASS(TMemTable, TComponent)
public:
    explicit TMemTable(TComponent* owner) : TComponent(owner) {}
    ~TMemTable() override;
    void BeforeDestruction() override;

    // Makes a field of that class, owned by the table. EDatabaseError while the table is open,
    // for a class that is not a field class, or for a name already used (ignoring case).
    Db::TField* AddField(Db::TFieldClass fieldClass, const AnsiString& fieldName);
    [[nodiscard]] int FieldCount() const noexcept { return static_cast<int>(FFields.size()); }
    [[nodiscard]] Db::TField* Fields(int index) const;
    [[nodiscard]] Db::TField* FindField(const AnsiString& fieldName) const;
    // EDatabaseError "Field '%s' not found" when there is none.
    [[nodiscard]] Db::TField* FieldByName(const AnsiString& fieldName) const;

    void Open();
    void Close();
    [[nodiscard]] bool Active() const noexcept { return FState != TDataSetState::dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    [[nodiscard]] TDataSetState State() const noexcept { return FState; }

    // Adds a row (one value per field, missing ones empty) and moves to it.
    void AppendRecord(const std::vector<AnsiString>& values);
    [[nodiscard]] int RecordCount() const noexcept { return static_cast<int>(FRows.size()); }
    // 0-based; -1 when the table is closed or empty.
    [[nodiscard]] int RecNo() const noexcept { return FRecNo; }
    void First();
    void Next();
    [[nodiscard]] bool Eof() const noexcept { return FEof; }
    // The value of a field in the current row; empty when there is no current row.
    [[nodiscard]] AnsiString FieldValue(const AnsiString& fieldName) const;

    TNotifyEvent AfterOpen;
    TNotifyEvent AfterClose;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    void CheckActive() const;
    void SetCursor(int recNo);
    void StateChanged();
    void DataChanged();

    std::vector<Db::TField*> FFields;
    std::vector<std::vector<AnsiString>> FRows;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = TDataSetState::dsInactive;
    int FRecNo = -1;
    bool FEof = true;
    friend class TDataSource;
};

// Links data controls to a data set. OnStateChange fires when the data set opens or closes,
// OnDataChange when its current row changes; neither fires while Enabled is off.
class TDataSource : public TComponent {
    CCL_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* owner) : TComponent(owner) {}
    ~TDataSource() override;
    void BeforeDestruction() override;

    [[nodiscard]] TMemTable* DataSet() const noexcept { return FDataSet; }
    void SetDataSet(TMemTable* value);
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value);
    [[nodiscard]] bool AutoEdit() const noexcept { return FAutoEdit; }
    void SetAutoEdit(bool value) noexcept { FAutoEdit = value; }
    // The data set's state, or dsInactive when there is none or the source is disabled.
    [[nodiscard]] TDataSetState State() const noexcept;

    TNotifyEvent OnStateChange;
    TNotifyEvent OnDataChange;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    void Changed(bool stateChange);
    void Notify(bool stateChange);
    TMemTable* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    friend class TMemTable;
    friend class TDataLink;
};

}  // namespace Memdata
