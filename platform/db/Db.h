// Db: data-set fields and the registration of field classes.
#pragma once

#include <initializer_list>

#include "Classes.h"

namespace Db {

using Classes::TComponent;

// The type a field reports through DataType. None of the classes below sets ftWord or ftBCD.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime
};

// A field of a data set: its name and data type.
class TField : public TComponent {
    CCL_PLATFORM_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* owner) : TComponent(owner) {}

    [[nodiscard]] const AnsiString& FieldName() const noexcept { return FFieldName; }
    void SetFieldName(const AnsiString& value) { FFieldName = value; }
    [[nodiscard]] TFieldType DataType() const noexcept { return FDataType; }
    [[nodiscard]] int Size() const noexcept { return FSize; }
    void SetSize(int value) noexcept { FSize = value; }

protected:
    // Protected, so the type is fixed by the field's class: the descendants call this in their
    // constructors, and users of a field can just read it.
    void SetDataType(TFieldType value) noexcept { FDataType = value; }

private:
    AnsiString FFieldName;
    // Stays ftUnknown for a plain TField or TNumericField, whose constructors set no type.
    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;
};

class TStringField : public TField {
    CCL_PLATFORM_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* owner) : TField(owner) {
        SetDataType(TFieldType::ftString);
        // A starting size that SetSize can replace; the other classes here leave Size at 0.
        SetSize(20);
    }
};

// A common base for the number fields, with no data type of its own.
class TNumericField : public TField {
    CCL_PLATFORM_CLASS(TNumericField, TField)
public:
    explicit TNumericField(TComponent* owner) : TField(owner) {}
};

class TIntegerField : public TNumericField {
    CCL_PLATFORM_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* owner) : TNumericField(owner) { SetDataType(TFieldType::ftInteger); }
};

class TSmallintField : public TIntegerField {
    CCL_PLATFORM_CLASS(TSmallintField, TIntegerField)
public:
    // Base constructors run first, so the type goes from ftUnknown to ftInteger to ftSmallint and
    // the last call wins. The other classes derived from a typed field rely on the same order.
    explicit TSmallintField(TComponent* owner) : TIntegerField(owner) { SetDataType(TFieldType::ftSmallint); }
};

class TFloatField : public TNumericField {
    CCL_PLATFORM_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(TFieldType::ftFloat); }
};

class TCurrencyField : public TFloatField {
    CCL_PLATFORM_CLASS(TCurrencyField, TFloatField)
public:
    // Replaces the ftFloat set by the base constructor.
    explicit TCurrencyField(TComponent* owner) : TFloatField(owner) { SetDataType(TFieldType::ftCurrency); }
};

class TBooleanField : public TField {
    CCL_PLATFORM_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* owner) : TField(owner) { SetDataType(TFieldType::ftBoolean); }
};

class TDateTimeField : public TField {
    CCL_PLATFORM_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(TFieldType::ftDateTime); }
};

class TDateField : public TDateTimeField {
    CCL_PLATFORM_CLASS(TDateField, TDateTimeField)
public:
    // Still a TDateTimeField by class, so code that must tell dates from date-times by type has to
    // look at DataType.
    explicit TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(TFieldType::ftDate); }
};

class TTimeField : public TDateTimeField {
    CCL_PLATFORM_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(TFieldType::ftTime); }
};

// Field classes are class references to descendants of TField.
using TFieldClass = TClass;

// Registration of field classes for the field editor: an array arrives as its first element and
// its highest index (-1 for an empty array). Without a hook installed nothing happens.
using TRegisterFieldsProc = void (*)(const TFieldClass* fieldClasses, int high);
// Has to be installed before the classes are registered: a call made while it is null is dropped,
// not kept for later.
extern TRegisterFieldsProc RegisterFieldsProc;
// Three classes arrive with high 2, so a hook loops from 0 up to and including high.
void RegisterFields(const TFieldClass* fieldClasses, int high);
// Passes size - 1 as the highest index, so an empty list gives -1. For a braced list written in
// the call, the array ends with that call's full expression; a hook that keeps the classes has to
// copy them.
void RegisterFields(std::initializer_list<TFieldClass> fieldClasses);

}  // namespace Db
