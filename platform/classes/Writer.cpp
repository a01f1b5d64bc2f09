// TWriter: components and their properties written as the binary form stream.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Classes.h"
#include "Extended.h"
#include "FilerInternal.h"
#include "TypInfo.h"

namespace Classes {

using Sysutils::Format;
using Typinfo::TPropInfo;
using Typinfo::TTypeKind;
using namespace filer;

// ---------------------------------------------------------------------------
// TWriter
// ---------------------------------------------------------------------------

void TWriter::WriteBuffer(const void* data, std::size_t size) {
    // The methods below send their output through this one call, so bytes reach the stream in the
    // order the methods run; nothing already written is taken back when a later step throws.
    FStream->WriteBuffer(data, static_cast<std::int64_t>(size));
}

std::int64_t TWriter::Position() const { return FStream->Position(); }

// A value starts with one byte that tells its type. For some types, such as vaTrue, vaFalse and
// vaNil, that byte is the whole value.
void TWriter::WriteValue(TValueType value) {
    auto b = static_cast<std::uint8_t>(value);
    WriteBuffer(&b, 1);
}

// vaList opens one item of a collection. The closing vaNull is shared: it also ends a component's
// properties, its children and a whole collection, so each of those needs exactly one
// WriteListEnd.
void TWriter::WriteListBegin() { WriteValue(TValueType::vaList); }
void TWriter::WriteListEnd() { WriteValue(TValueType::vaNull); }
void TWriter::WriteSignature() { WriteBuffer(kSignature, 4); }

namespace {
// Puts the low bytes of v out lowest first, whatever the byte order of the machine: 300 (0x012C)
// in two bytes becomes 2C 01. Higher bytes are dropped, so the caller picks a width that holds the
// value.
void PutLe(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

// Picks the narrowest type that holds the value: 127 takes two bytes with its tag, while 200 no
// longer fits a signed byte and goes out as vaInt16, C8 00.
void TWriter::WriteInteger(std::int64_t value) {
    std::uint8_t buf[9];
    int n;
    if (value >= -128 && value <= 127) {
        buf[0] = static_cast<std::uint8_t>(TValueType::vaInt8);
        n = 1;
    } else if (value >= -32768 && value <= 32767) {
        buf[0] = static_cast<std::uint8_t>(TValueType::vaInt16);
        n = 2;
    } else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        buf[0] = static_cast<std::uint8_t>(TValueType::vaInt32);
        n = 4;
    } else {
        buf[0] = static_cast<std::uint8_t>(TValueType::vaInt64);
        n = 8;
    }
    // The conversion to unsigned keeps the two's complement bits, so -1 in one byte is FF and a
    // reader gets the sign back by widening a signed type of the same size.
    PutLe(buf + 1, static_cast<std::uint64_t>(value), n);
    WriteBuffer(buf, static_cast<std::size_t>(n + 1));
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse); }

// A length byte and the characters, with no type byte in front. Names of classes, components,
// properties and set members take this form. The length must fit one byte, so 256 characters throw
// before any of this string is written.
void TWriter::WriteStr(const AnsiString& value) {
    if (value.size() > 255) throw EWriteError(Format("'%s...' is longer than a short string", {value.substr(0, 32)}));
    auto n = static_cast<std::uint8_t>(value.size());
    WriteBuffer(&n, 1);
    WriteBuffer(value.data(), value.size());
}

// Up to 255 characters go out as a short string with a one-byte length. From 256 on the length
// takes four bytes, lowest first: 256 is written as 00 01 00 00.
void TWriter::WriteString(const AnsiString& value) {
    if (value.size() <= 255) {
        WriteValue(TValueType::vaString);
        WriteStr(value);
        return;
    }
    if (value.size() > 0xFFFFFFFFu) throw EWriteError("String too long for the form stream");
    std::uint8_t buf[5];
    buf[0] = static_cast<std::uint8_t>(TValueType::vaLString);
    PutLe(buf + 1, value.size(), 4);
    WriteBuffer(buf, 5);
    WriteBuffer(value.data(), value.size());
}

// False, True and nil have type bytes of their own, matched without regard to case; other
// identifiers follow vaIdent as a short string and so share its limit of 255 characters.
void TWriter::WriteIdent(const AnsiString& ident) {
    if (Sysutils::SameText(ident, "False"))
        WriteValue(TValueType::vaFalse);
    else if (Sysutils::SameText(ident, "True"))
        WriteValue(TValueType::vaTrue);
    else if (Sysutils::SameText(ident, "nil"))
        WriteValue(TValueType::vaNil);
    else {
        WriteValue(TValueType::vaIdent);
        WriteStr(ident);
    }
}

// Eleven bytes whatever the value: the type byte and the ten bytes of the extended format.
void TWriter::WriteFloat(double value) {
    std::uint8_t buf[11];
    buf[0] = static_cast<std::uint8_t>(TValueType::vaExtended);
    detail::EncodeExtended(value, buf + 1);
    WriteBuffer(buf, 11);
}

// Inside a nested object FPropPath holds the way to it, so "Height" under "Font." is written as
// "Font.Height". The 255-character limit applies to the joined name.
void TWriter::WritePropName(const AnsiString& name) { WriteStr(FPropPath + name); }

// Writes the type byte, each item's properties between a list begin and a list end, and one more
// end for the whole. A null collection comes out as an empty one.
void TWriter::WriteCollection(TCollection* collection) {
    WriteValue(TValueType::vaCollection);
    AnsiString saved = FPropPath;
    // Names inside an item start afresh: they belong to the item, not to the object whose property
    // holds the collection. The old path comes back on both ways out, since the caller goes on
    // using it.
    FPropPath.clear();
    try {
        for (int i = 0; collection && i < collection->Count(); ++i) {
            WriteListBegin();
            WriteProperties(collection->Items(i));
            WriteListEnd();
        }
    } catch (...) {
        FPropPath = saved;
        throw;
    }
    FPropPath = saved;
    WriteListEnd();
}

namespace {
// The identifier of a value; for a 32-bit property also under the other reading of its bits
// (a table that lists 0x80000000 | n serves an int32 property too).
bool IdentOf(const Classes::TIdentMap& map, const Typinfo::TTypeInfo* type, std::int64_t v, AnsiString& id) {
    if (map.IntToIdent(v, id)) return true;
    // For example, an int32 property that holds -2147483643 has the bits 0x80000005, so a table
    // that lists the identifier under 2147483653 is found by adding 2 to the power of 32.
    if (IsInt32(type) && v < 0) return map.IntToIdent(v + 0x100000000ll, id);
    if (IsUInt32(type) && v > std::numeric_limits<std::int32_t>::max()) return map.IntToIdent(v - 0x100000000ll, id);
    return false;
}

// How a reference to c is written, seen from lookupRoot; empty when it cannot be named.
AnsiString ReferenceName(TComponent* c, TComponent* lookupRoot) {
    // Without a name there is nothing to refer to, and this holds for the lookup root too, as the
    // test comes first.
    if (c->Name().empty()) return {};
    if (c == lookupRoot) return "Owner";
    if (c->Owner() == lookupRoot) return c->Name();
    // Owned by another root, the component is named through it, as in "Form2.Image1". If that
    // owner has no name, the result is empty and WriteProperty leaves the property out.
    if (c->Owner() && !c->Owner()->Name().empty()) return c->Owner()->Name() + "." + c->Name();
    if (!c->Owner()) return c->Name();  // a root of its own, found among the global roots
    return {};
}
}  // namespace

// Writes one property as its name and its value, or nothing at all. Each case settles whether
// there is something to write before it calls WritePropName, because a name in the stream must be
// followed by a value.
void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* p) {
    const Typinfo::TTypeInfo* type = p->PropType;
    switch (type->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            std::int64_t v = p->GetOrd(instance);
            // A value equal to the default is left out, so reading gives the right result only if
            // a new object starts with that same default.
            if (p->HasDefault && v == p->DefaultOrd) return;
            AnsiString id;
            if (p->Idents && IdentOf(*p->Idents, type, v, id)) {
                WritePropName(p->Name);
                WriteIdent(id);
                return;
            }
            // So 4294967295 becomes -1 and takes two bytes, where vaInt64 would take nine.
            if (IsUInt32(type) && v > std::numeric_limits<std::int32_t>::max())
                v -= 0x100000000ll;  // the bits of a signed int32, as the format keeps them
            WritePropName(p->Name);
            WriteInteger(v);
            return;
        }
        case TTypeKind::tkChar: {
            std::int64_t v = p->GetOrd(instance);
            if (p->HasDefault && v == p->DefaultOrd) return;
            WritePropName(p->Name);
            WriteString(AnsiString(1, static_cast<char>(v)));
            return;
        }
        case TTypeKind::tkEnumeration: {
            std::int64_t v = p->GetOrd(instance);
            if (p->HasDefault && v == p->DefaultOrd) return;
            if (type->IsBoolean()) {
                WritePropName(p->Name);
                WriteBoolean(v != 0);
                return;
            }
            // An ordinal without a name cannot be written as an identifier. The exception comes
            // before the property name goes out.
            AnsiString id = Typinfo::GetEnumName(type, v);
            if (id.empty()) throw EWriteError(Format("Property %s holds %d, which is no value of %s", {p->Name, v, type->Name}));
            WritePropName(p->Name);
            WriteIdent(id);
            return;
        }
        case TTypeKind::tkSet: {
            std::int64_t v = p->GetOrd(instance);
            if (p->HasDefault && v == p->DefaultOrd) return;
            WritePropName(p->Name);
            WriteValue(TValueType::vaSet);
            const auto& names = type->CompType->EnumNames;
            // Bit i stands for the name at position i: the value 5 writes names 0 and 2. The bound
            // of 64 keeps the shift within the width of the type.
            for (std::size_t i = 0; i < names.size() && i < 64; ++i)
                if (static_cast<std::uint64_t>(v) & (std::uint64_t{1} << i)) WriteStr(names[i]);
            WriteStr("");
            return;
        }
        case TTypeKind::tkFloat: {
            double v = p->GetFloat(instance);
            if (v == p->DefaultFloat) return;
            WritePropName(p->Name);
            WriteFloat(v);
            return;
        }
        case TTypeKind::tkLString: {
            AnsiString v = p->GetStr(instance);
            if (v == p->DefaultStr) return;
            WritePropName(p->Name);
            WriteString(v);
            return;
        }
        case TTypeKind::tkMethod: {
            TMethod m = p->GetMethod(instance);
            if (!m.Code) return;
            // Only a published method of the lookup root can be named in the stream.
            if (!FLookupRoot || m.Data != static_cast<TObject*>(FLookupRoot)) return;
            AnsiString name = Typinfo::MethodName(FLookupRoot, m.Code);
            if (name.empty()) return;
            WritePropName(p->Name);
            WriteIdent(name);
            return;
        }
        // The order of the tests matters: components and collections are persistent objects too,
        // so the general case has to come last. A component is written as a reference, a
        // collection with its items, and another persistent object through its own properties.
        case TTypeKind::tkClass: {
            TObject* obj = p->GetObj(instance);
            if (!obj) return;
            if (auto* c = System::DynCast<TComponent>(obj)) {
                AnsiString ref = ReferenceName(c, FLookupRoot);
                if (ref.empty()) return;
                WritePropName(p->Name);
                WriteIdent(ref);
                return;
            }
            if (auto* coll = System::DynCast<TCollection>(obj)) {
                WritePropName(p->Name);
                WriteCollection(coll);
                return;
            }
            if (auto* nested = System::DynCast<TPersistent>(obj)) {
                AnsiString saved = FPropPath;
                // The object itself leaves no mark in the stream; only its properties appear,
                // under longer names. Deeper nesting adds to the path, and the old path is put
                // back even when writing throws.
                FPropPath += p->Name + ".";
                try {
                    WriteProperties(nested);
                } catch (...) {
                    FPropPath = saved;
                    throw;
                }
                FPropPath = saved;
            }
            return;
        }
        default:
            return;
    }
}

namespace {
// An object a property holds whose own properties are written one by one ("Font.Height").
bool HoldsNestedObject(TPersistent* instance, const TPropInfo* p) {
    // This must pick the same objects that WriteProperty opens up in its last tkClass case, or the
    // filter in WriteProperties would be asked about the wrong names.
    if (p->PropType->Kind != TTypeKind::tkClass) return false;
    TObject* obj = p->GetObj(instance);
    return Is<TPersistent>(obj) && !Is<TComponent>(obj) && !Is<TCollection>(obj);
}
}  // namespace

// Published properties go first, then what the object defines itself. The filter sees the full
// name and the component being written. For a nested object it is asked about "Font.Height" and
// not about "Font", so it can let single inner properties through.
void TWriter::WriteProperties(TPersistent* instance) {
    for (const TPropInfo* p : Typinfo::GetPropList(instance->ClassType())) {
        if (!Typinfo::IsStoredProp(instance, p)) continue;
        if (FPropertyFilter && !HoldsNestedObject(instance, p) && !FPropertyFilter(FComponent, FPropPath + p->Name))
            continue;
        WriteProperty(instance, p);
    }
    // The object calls back into DefineProperty and DefineBinaryProperty, which do not ask the
    // filter.
    instance->DefineProperties(this);
}

// The writer's side of a property the object defines itself; the reading procedure is ignored.
// After the name, writeData has to write one complete value, since nothing here checks or closes
// it.
void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
    if (!hasData || !writeData) return;
    WritePropName(name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
    if (!hasData || !writeData) return;
    // The length stands before the data, so the data is gathered in memory first. The name follows
    // only once writeData has succeeded; if it throws, no part of this property is in the stream.
    TMemoryStream data;
    writeData(&data);
    if (data.Size() > 0xFFFFFFFFll) throw EWriteError("Binary property too long for the form stream");
    WritePropName(name);
    std::uint8_t buf[5];
    buf[0] = static_cast<std::uint8_t>(TValueType::vaBinary);
    PutLe(buf + 1, static_cast<std::uint64_t>(data.Size()), 4);
    WriteBuffer(buf, 5);
    WriteBuffer(data.Memory(), static_cast<std::size_t>(data.Size()));
}

// Writes an optional flags byte, the class name, the name, the properties up to an end mark, then
// the children up to a second one. Each child goes through this same method, so the whole tree is
// written depth first.
void TWriter::WriteComponent(TComponent* component) {
    // Marks the component as being written until the method is left, also by an exception, and so
    // for as long as its children are being written.
    struct Writing {
        TComponent* c;
        explicit Writing(TComponent* x) : c(x) { c->SetWriting(true); }
        ~Writing() { c->SetWriting(false); }
    } writing(component);
    const bool isInline = component->ComponentState().Contains(TComponentStateFlag::csInline) && component != FRoot;
    // A class name of 240 characters or more starts with a byte that readers take for the flags
    // prefix: such a name gets the prefix, without flags.
    if (isInline || component->ClassName().size() >= 0xF0) {
        std::uint8_t prefix = 0xF0 | (isInline ? TFilerFlags{TFilerFlag::ffInline}.ToBits() : 0);
        WriteBuffer(&prefix, 1);
    }
    WriteStr(component->ClassName());
    WriteStr(component->Name());
    AnsiString saved = FPropPath;
    // FComponent is what the property filter is handed. It and the path are restored before the
    // children are written, as each child sets its own.
    TComponent* savedComponent = std::exchange(FComponent, component);
    FPropPath.clear();
    try {
        WriteProperties(component);
    } catch (...) {
        FPropPath = saved;
        FComponent = savedComponent;
        throw;
    }
    FPropPath = saved;
    FComponent = savedComponent;
    WriteListEnd();
    // The root is passed down unchanged at every level, so a component can choose its children by
    // whether the root owns them, as TCustomActionList does.
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
    WriteListEnd();
}

// The root has to be set first: WriteComponent compares each component with it and hands it to
// GetChildren.
void TWriter::WriteRootComponent(TComponent* root) {
    SetRoot(root);
    WriteSignature();
    WriteComponent(root);
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

void TStream::WriteComponent(TComponent* instance) {
    TWriter writer(this);
    writer.WriteRootComponent(instance);
}

void TStream::WriteComponentRes(const AnsiString& resName, TComponent* instance) {
    // The resource header holds the size of the body, so the body is written to memory before
    // anything reaches this stream.
    TMemoryStream body;
    body.WriteComponent(instance);
    WriteResHeader(this, resName, static_cast<std::uint32_t>(body.Size()));
    WriteBuffer(body.Memory(), body.Size());
}

}  // namespace Classes
