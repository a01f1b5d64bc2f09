// TReader: the binary form stream read back, and the pixel budget of a read.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "Classes.h"
#include "Extended.h"
#include "FilerInternal.h"
#include "FormInput.h"
#include "TypInfo.h"

namespace Classes {

using Sysutils::Format;
using Typinfo::TPropInfo;
using Typinfo::TTypeKind;
using namespace filer;

namespace {

// Components, collections and lists nest by recursion; hostile data must not be able to
// exhaust the stack with it.
constexpr int kMaxNesting = detail::kMaxFormNesting;

const char* ValueTypeName(unsigned v) {
    static const char* const names[] = {"null",   "list",   "int8",  "int16",     "int32",    "extended", "string",
                                        "ident",  "false",  "true",  "binary",    "set",      "long string",
                                        "nil",    "collection", "single", "currency", "date", "wide string",
                                        "int64",  "UTF-8 string"};
    return v < sizeof names / sizeof names[0] ? names[v] : "unknown";
}

AnsiString ComponentLabel(const TComponent* c) {
    if (!c) return "?";
    return c->Name().empty() ? c->ClassName() : c->Name();
}

}  // namespace

// ---------------------------------------------------------------------------
// TReader state
// ---------------------------------------------------------------------------

namespace {

// Hears of the end of the components one read uses. Most reads see none end, so the read
// asks for the few that did rather than keeping a set of every one alive.
struct TReadDeaths {
    std::unordered_set<TComponent*> Dead;
    std::unordered_set<TComponent*> Followed;  // components of an ancestor's resource
    TComponentWatch Watch{[this](TComponent* c) { Dead.insert(c); }};
};

}  // namespace

// ---------------------------------------------------------------------------
// The pixel budget of a read
// ---------------------------------------------------------------------------

namespace {
std::atomic<std::int64_t> PixelLimit{DefaultReadPixelLimit};
// The open reads of this thread (only the outermost counts) and what they have taken.
thread_local int PixelScopes = 0;
thread_local std::int64_t PixelsTaken = 0;
}  // namespace

std::int64_t ReadPixelLimit() noexcept { return PixelLimit.load(std::memory_order_relaxed); }

void SetReadPixelLimit(std::int64_t pixels) {
    if (pixels < 0) throw Sysutils::EInvalidOperation(Format("Invalid read pixel limit %d", {pixels}));
    PixelLimit.store(pixels, std::memory_order_relaxed);
}

TReadPixelScope::TReadPixelScope() noexcept {
    if (PixelScopes++ == 0) PixelsTaken = 0;
}

TReadPixelScope::~TReadPixelScope() {
    if (--PixelScopes == 0) PixelsTaken = 0;
}

bool TakeReadPixels(std::int64_t pixels) noexcept {
    if (PixelScopes == 0) return true;
    if (pixels < 0 || pixels > ReadPixelLimit() - PixelsTaken) return false;
    PixelsTaken += pixels;
    return true;
}

std::int64_t ReadPixelsTaken() noexcept { return PixelScopes ? PixelsTaken : 0; }

namespace {
// What comes before a component's properties: the prefix, the class name and the name.
struct THeader {
    TFilerFlags Flags;
    AnsiString ClassName;
    AnsiString Name;
    std::int64_t ClassAt = 0;
};

// What the binary copy of a text form came from: set for the next reader made (Pending), and
// while that reader exists (Reading); a reader made meanwhile for other bytes clears it for
// its own lifetime.
thread_local const detail::TextMap* PendingText = nullptr;
thread_local const detail::TextMap* ReadingText = nullptr;
}  // namespace

struct TReader::TState {
    // The bytes being read: the stream's own memory, or a copy of the rest of the stream.
    detail::InputBytes In;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Pos = 0;
    std::int64_t Base = 0;  // stream offset of Data[0]

    // One read of components.
    bool Active = false;
    const detail::TextMap* SavedText = nullptr;  // the text map of the reader made before this one
    std::vector<TComponent*> Created;  // in creation order
    std::vector<TComponent*> Loaded;   // every component read (created or existing)
    TComponent* PreexistingRoot = nullptr;
    // Stream names in reading order; the lookup by name is made only for a read that has
    // references to resolve.
    std::vector<std::pair<AnsiString, TComponent*>> StreamNameList;
    std::unordered_map<std::string, TComponent*> StreamNames;  // upper-case stream name -> the first
    std::unique_ptr<TReadDeaths> Tracker;
    int Depth = 0;

    // Property being read, for messages: the component and the path in it.
    TComponent* Current = nullptr;
    AnsiString PropPath;
    AnsiString PropPrefix;  // "Columns[2]." while reading a collection item
    int PropDepth = 0;

    // DefineProperties lookup of a name that is not published.
    AnsiString DefName;
    bool DefHandled = false;

    [[nodiscard]] std::int64_t Offset() const noexcept { return Base + static_cast<std::int64_t>(Pos); }

    [[noreturn]] void Truncated(const char* expected) const {
        EReadError e(Format("Unexpected end of stream %s: expected %s", {Place(Offset()), expected}));
        e.SetPlace(FaultPlace(Offset()));
        throw e;
    }
    [[noreturn]] static void Invalid(std::int64_t at, const AnsiString& expected, const AnsiString& found) {
        EReadError e(Format("Invalid stream format %s: expected %s, found %s", {Place(at), expected, found}));
        e.SetPlace(FaultPlace(at));
        throw e;
    }
    // The same place for a program: a line and column of the text, or the byte offset.
    static Sysutils::TFaultPlace FaultPlace(std::int64_t offset) {
        if (ReadingText) return detail::TextFaultPlace(*ReadingText, offset);
        return {{}, 0, 0, offset};
    }
    // Where the component or property being read starts: the place of a failure raised
    // without one (a class not found, a property that does not exist, a setter that refused).
    std::int64_t ItemAt = 0;
    // Called in a handler of the failed read: gives the exception that place.
    void MarkFailure() const noexcept {
        try {
            throw;
        } catch (Sysutils::Exception& e) {
            if (!e.Place()) {
                try {
                    e.SetPlace(FaultPlace(ItemAt));
                } catch (...) {
                    // The place is extra: without memory for it the exception goes on as it was.
                }
            }
        } catch (...) {
            // Not an exception of the platform: it has no place to give.
        }
    }
    // Where the reader is, for messages: the byte offset, or for the binary copy of a text form
    // the line and column of the text.
    static AnsiString Place(std::int64_t offset) {
        if (ReadingText) return detail::TextPlace(*ReadingText, offset);
        return Format("at offset %d", {offset});
    }

    void Need(std::size_t n, const char* expected) const {
        if (Size - Pos < n) Truncated(expected);
    }
    std::uint8_t Byte(const char* expected) {
        Need(1, expected);
        return Data[Pos++];
    }
    std::uint64_t Le(int bytes, const char* expected) {
        Need(static_cast<std::size_t>(bytes), expected);
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | Data[Pos + static_cast<std::size_t>(i)];
        Pos += static_cast<std::size_t>(bytes);
        return v;
    }
    AnsiString Bytes(std::size_t n, const char* expected) {
        Need(n, expected);
        AnsiString s(reinterpret_cast<const char*>(Data + Pos), n);
        Pos += n;
        return s;
    }

    THeader ReadHeader(TReader& r) {
        THeader h;
        std::uint8_t b = Byte("a component");
        if ((b & 0xF0) == 0xF0) {
            h.Flags = TFilerFlags::FromBits(b & 0x0F);
            if (h.Flags.Contains(TFilerFlag::ffChildPos)) (void)r.ReadInteger();  // creation order of inherited forms
        } else {
            --Pos;
        }
        h.ClassAt = Offset();
        h.ClassName = r.ReadStr();
        h.Name = r.ReadStr();
        return h;
    }

    void Track(TComponent* c) {
        Created.push_back(c);
        Tracker->Dead.erase(c);  // a new component where one that ended was
        Link(c);
    }
    // A component the read uses but did not create (one an ancestor's resource made): its
    // end is noticed, but a failed read leaves it alone.
    void Follow(TComponent* c) {
        if (!Tracker->Followed.insert(c).second && !Tracker->Dead.contains(c)) return;
        Tracker->Dead.erase(c);
        Link(c);
    }
    // A watch rather than FreeNotification: its links are indexed (FreeNotification's search of
    // the tracker's links would make a read of n components cost n^2), and they make no
    // component one its owner must tell of other components.
    void Link(TComponent* c) { Tracker->Watch.Watch(c); }
    void Untrack() { Tracker.reset(); }
    // For the components the read tracked (the ones it created or followed).
    [[nodiscard]] bool IsAlive(TComponent* c) const { return c == PreexistingRoot || !Tracker->Dead.contains(c); }

    void Begin(TComponent* preexistingRoot) {
        Active = true;
        Created.clear();
        Loaded.clear();
        StreamNameList.clear();
        StreamNames.clear();
        PreexistingRoot = preexistingRoot;
        Tracker = std::make_unique<TReadDeaths>();
    }
    void End() {
        Untrack();
        Fixups().RemoveIf([this](const TFixup& f) { return f.Reader == this; });
        Active = false;
        Created.clear();
        Loaded.clear();
        StreamNameList.clear();
        StreamNames.clear();
        PreexistingRoot = nullptr;
    }
    // A failed read: free what it created (latest first: owners come before what they own),
    // and leave a root that existed before out of its loading state.
    void Rollback() noexcept {
        Fixups().RemoveIf([this](const TFixup& f) { return f.Reader == this; });
        for (auto it = Created.rbegin(); it != Created.rend(); ++it) {
            TComponent* c = *it;
            if (!IsAlive(c)) continue;
            try {
                delete c;
            } catch (...) {
                // Rollback runs while the read's failure goes on: a destructor that raises must not
                // hide it, nor keep the rest of what the read made from being freed.
            }
        }
        if (PreexistingRoot) {
            PreexistingRoot->SetLoading(false);
            PreexistingRoot->SetReading(false);
        }
        for (TComponent* c : Loaded)
            if (c != PreexistingRoot && IsAlive(c)) {
                c->SetLoading(false);
                c->SetReading(false);
            }
        End();
    }
};


namespace {
TComponent* CreateFromHeader(const THeader& h, TComponent* owner) {
    if (h.ClassName.empty()) TReader::TState::Invalid(h.ClassAt, "a class name", "an empty one");
    TClass cls = FindClass(h.ClassName);
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
        TReader::TState::Invalid(h.ClassAt, "a component class", "class " + h.ClassName);
    return cls->Create(owner);
}
}  // namespace

TReader::TReader(TStream* stream) : TFiler(stream), FState(std::make_unique<TState>()) {
    TState& s = *FState;
    detail::ReadRest(stream, s.In);
    s.Data = s.In.data;
    s.Size = s.In.size;
    s.Base = s.In.origin;
    s.SavedText = std::exchange(ReadingText, std::exchange(PendingText, nullptr));
}

TReader::~TReader() {
    ReadingText = FState->SavedText;
    if (FState->Active) FState->Rollback();
    FStream->SetPosition(FState->Offset());
}

std::int64_t TReader::Position() const noexcept { return FState->Offset(); }

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

TValueType TReader::NextValue() {
    TState& s = *FState;
    s.Need(1, "a value");
    return static_cast<TValueType>(s.Data[s.Pos]);
}

TValueType TReader::ReadValue() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    unsigned v = s.Byte("a value");
    if (v > static_cast<unsigned>(TValueType::vaUTF8String))
        TState::Invalid(at, "a value type", Format("byte %d", {v}));
    return static_cast<TValueType>(v);
}

bool TReader::EndOfList() {
    TState& s = *FState;
    s.Need(1, "a list item or the end of the list");
    return s.Data[s.Pos] == 0;
}

namespace {
AnsiString Found(TValueType t) { return Format("a value of type %s", {ValueTypeName(static_cast<unsigned>(t))}); }
}  // namespace

void TReader::ReadListBegin() {
    std::int64_t at = Position();
    TValueType t = ReadValue();
    if (t != TValueType::vaList) TState::Invalid(at, "a list", Found(t));
}

void TReader::ReadListEnd() {
    std::int64_t at = Position();
    TValueType t = ReadValue();
    if (t != TValueType::vaNull) TState::Invalid(at, "the end of a list", Found(t));
}

AnsiString TReader::ReadStr() {
    TState& s = *FState;
    std::size_t n = s.Byte("a short string");
    return s.Bytes(n, "the bytes of a short string");
}

std::int64_t TReader::ReadInt64() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    TValueType t = ReadValue();
    switch (t) {
        case TValueType::vaInt8:
            return static_cast<std::int8_t>(s.Le(1, "an int8"));
        case TValueType::vaInt16:
            return static_cast<std::int16_t>(s.Le(2, "an int16"));
        case TValueType::vaInt32:
            return static_cast<std::int32_t>(s.Le(4, "an int32"));
        case TValueType::vaInt64:
            return static_cast<std::int64_t>(s.Le(8, "an int64"));
        default:
            TState::Invalid(at, "an integer", Found(t));
    }
}

std::int32_t TReader::ReadInteger() {
    std::int64_t at = Position();
    std::int64_t v = ReadInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        TState::Invalid(at, "a 32-bit integer", Format("%d", {v}));
    return static_cast<std::int32_t>(v);
}

bool TReader::ReadBoolean() {
    std::int64_t at = Position();
    TValueType t = ReadValue();
    if (t == TValueType::vaTrue) return true;
    if (t == TValueType::vaFalse) return false;
    TState::Invalid(at, "a Boolean", Found(t));
}

AnsiString TReader::ReadString() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    TValueType t = ReadValue();
    switch (t) {
        case TValueType::vaString:
            return ReadStr();
        case TValueType::vaLString:
            return s.Bytes(static_cast<std::size_t>(s.Le(4, "the length of a long string")), "the bytes of a long string");
        case TValueType::vaUTF8String:
            return Sysutils::Utf8ToAnsi(
                s.Bytes(static_cast<std::size_t>(s.Le(4, "the length of a UTF-8 string")), "the bytes of a UTF-8 string"));
        case TValueType::vaWString: {
            std::size_t units = static_cast<std::size_t>(s.Le(4, "the length of a wide string"));
            if (units > (s.Size - s.Pos) / 2) s.Truncated("the characters of a wide string");
            std::u16string w(units, u'\0');
            for (std::size_t i = 0; i < units; ++i) w[i] = static_cast<char16_t>(s.Le(2, "a wide character"));
            return Sysutils::WideToAnsi(w);
        }
        default:
            TState::Invalid(at, "a string", Found(t));
    }
}

AnsiString TReader::ReadIdent() {
    std::int64_t at = Position();
    TValueType t = ReadValue();
    switch (t) {
        case TValueType::vaIdent:
            return ReadStr();
        case TValueType::vaFalse:
            return "False";
        case TValueType::vaTrue:
            return "True";
        case TValueType::vaNil:
            return "nil";
        default:
            TState::Invalid(at, "an identifier", Found(t));
    }
}

double TReader::ReadFloat() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    TValueType t = NextValue();
    switch (t) {
        case TValueType::vaExtended: {
            ReadValue();
            s.Need(10, "an extended value");
            double v = static_cast<double>(detail::DecodeExtended(s.Data + s.Pos));
            s.Pos += 10;
            return v;
        }
        case TValueType::vaSingle: {
            ReadValue();
            auto bits = static_cast<std::uint32_t>(s.Le(4, "a single value"));
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        case TValueType::vaDate: {
            ReadValue();
            std::uint64_t bits = s.Le(8, "a date value");
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        case TValueType::vaCurrency: {
            ReadValue();
            return static_cast<double>(static_cast<std::int64_t>(s.Le(8, "a currency value"))) / 10000.0;
        }
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
        case TValueType::vaInt64:
            return static_cast<double>(ReadInt64());
        default:
            ReadValue();
            TState::Invalid(at, "a floating-point number", Found(t));
    }
}

void TReader::SkipValue() {
    TState& s = *FState;
    if (++s.Depth > kMaxNesting) TState::Invalid(Position(), "a value", "values nested too deeply");
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{s.Depth};
    std::int64_t at = s.Offset();
    TValueType t = NextValue();
    switch (t) {
        case TValueType::vaList:
            ReadValue();
            while (!EndOfList()) SkipValue();
            ReadListEnd();
            return;
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
        case TValueType::vaInt64:
            (void)ReadInt64();
            return;
        case TValueType::vaExtended:
        case TValueType::vaSingle:
        case TValueType::vaDate:
        case TValueType::vaCurrency:
            (void)ReadFloat();
            return;
        case TValueType::vaString:
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
        case TValueType::vaWString:
            (void)ReadString();
            return;
        case TValueType::vaIdent:
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaNil:
            (void)ReadIdent();
            return;
        case TValueType::vaBinary: {
            ReadValue();
            auto n = static_cast<std::size_t>(s.Le(4, "the length of binary data"));
            s.Need(n, "the bytes of binary data");
            s.Pos += n;
            return;
        }
        case TValueType::vaSet:
            ReadValue();
            while (!ReadStr().empty()) {
            }
            return;
        case TValueType::vaCollection:
            ReadValue();
            while (!EndOfList()) {
                TValueType n = NextValue();
                if (n == TValueType::vaInt8 || n == TValueType::vaInt16 || n == TValueType::vaInt32) (void)ReadInt64();
                ReadListBegin();
                while (!EndOfList()) {
                    (void)ReadStr();
                    SkipValue();
                }
                ReadListEnd();
            }
            ReadListEnd();
            return;
        default:
            ReadValue();
            TState::Invalid(at, "a value", Found(t));
    }
}

void TReader::ReadSignature() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    s.Need(4, "the signature 'TPF0'");
    if (std::memcmp(s.Data + s.Pos, kSignature, 4) != 0) TState::Invalid(at, "the signature 'TPF0'", "other bytes");
    s.Pos += 4;
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

namespace {
[[noreturn]] void PropertyNotFound(const AnsiString& path) {
    throw EReadError(Format("Property %s does not exist", {path}));
}

// An identifier's value as the property's 32-bit type holds the same bits: a table that
// lists 0x80000000 | n serves an int32 property, one that lists -n a uint32 one.
std::int64_t Fit32(const Typinfo::TTypeInfo* t, std::int64_t v) {
    if (IsUInt32(t) && v < 0 && v >= std::numeric_limits<std::int32_t>::min()) return v + 0x100000000ll;
    if (IsInt32(t) && v > std::numeric_limits<std::int32_t>::max() && v <= 0xFFFFFFFFll) return v - 0x100000000ll;
    return v;
}
}  // namespace


void TReader::ReadProperty(TPersistent* instance) {
    TState& s = *FState;
    const std::int64_t nameAt = s.Offset();
    s.ItemAt = nameAt;
    AnsiString name = ReadStr();
    s.PropPath = s.PropPrefix + name;
    ++s.PropDepth;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{s.PropDepth};
    try {
        // "Font.Style": walk the nested objects, then the last part is a property of the
        // last object, published or defined by its DefineProperties.
        TPersistent* obj = instance;
        std::size_t start = 0;
        for (auto dot = name.find('.'); dot != AnsiString::npos; dot = name.find('.', start)) {
            const TPropInfo* p = Typinfo::GetPropInfo(obj, std::string_view(name).substr(start, dot - start));
            if (!p || p->PropType->Kind != TTypeKind::tkClass) PropertyNotFound(name);
            auto* next = System::DynCast<TPersistent>(p->GetObj(obj));
            // Only objects the instance holds; a dotted name must not reach through a
            // reference into another component.
            if (!next || Is<TComponent>(next)) PropertyNotFound(name);
            obj = next;
            start = dot + 1;
        }
        AnsiString last = name.substr(start);
        if (const TPropInfo* p = Typinfo::GetPropInfo(obj, last)) {
            ReadPropValue(obj, p);
            return;
        }
        s.DefName = last;
        s.DefHandled = false;
        obj->DefineProperties(this);
        bool handled = s.DefHandled;
        s.DefName.clear();
        s.DefHandled = false;
        if (!handled) PropertyNotFound(name);
    } catch (const EReadError& e) {
        if (s.PropDepth != 1) throw;
        // A failure that names no place (a property that does not exist) gets the property's:
        // in the message when it was read from text, where a person looks for it.
        AnsiString message = Format("Error reading %s.%s: %s", {ComponentLabel(s.Current), s.PropPath, e.Message()});
        Sysutils::TFaultPlace place = e.Place() ? *e.Place() : TState::FaultPlace(nameAt);
        if (!e.Place() && ReadingText) message += " " + detail::TextPlace(*ReadingText, nameAt);
        EReadError wrapped(message);
        wrapped.SetPlace(std::move(place));
        throw wrapped;
    }
}

void TReader::ReadPropValue(TPersistent* obj, const TPropInfo* p) {
    TState& s = *FState;
    const Typinfo::TTypeInfo* type = p->PropType;
    std::int64_t at = s.Offset();
    if (!p->Writable() && type->Kind != TTypeKind::tkClass)
        throw EReadError(Format("Property %s is read-only", {p->Name}));
    switch (type->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            std::int64_t v;
            if (p->Idents && NextValue() == TValueType::vaIdent) {
                AnsiString id = ReadIdent();
                if (!p->Idents->IdentToInt(id, v))
                    TState::Invalid(at, Format("an identifier of %s", {p->Idents->TypeName()}), "'" + id + "'");
                v = Fit32(type, v);
            } else {
                v = ReadInt64();
                // 32-bit unsigned properties are written with the bits of a signed int32.
                if (IsUInt32(type) && v < 0 && v >= std::numeric_limits<std::int32_t>::min()) v += 0x100000000ll;
            }
            if (v < type->MinValue || v > type->MaxValue)
                TState::Invalid(at, Format("an integer in %d..%d", {type->MinValue, type->MaxValue}), Format("%d", {v}));
            p->SetOrd(obj, v);
            return;
        }
        case TTypeKind::tkChar: {
            // A character is a string of one.
            AnsiString v = ReadString();
            if (v.size() != 1) TState::Invalid(at, "a character", "'" + v + "'");
            p->SetOrd(obj, static_cast<unsigned char>(v[0]));
            return;
        }
        case TTypeKind::tkEnumeration: {
            if (type->IsBoolean() && (NextValue() == TValueType::vaTrue || NextValue() == TValueType::vaFalse)) {
                p->SetOrd(obj, ReadBoolean() ? 1 : 0);
                return;
            }
            AnsiString id = ReadIdent();
            std::int64_t v = Typinfo::GetEnumValue(type, id);
            if (v < 0) TState::Invalid(at, Format("a value of %s", {type->Name}), "'" + id + "'");
            p->SetOrd(obj, v);
            return;
        }
        case TTypeKind::tkSet: {
            TValueType t = ReadValue();
            if (t != TValueType::vaSet) TState::Invalid(at, "a set", Found(t));
            std::uint64_t bits = 0;
            for (;;) {
                std::int64_t elemAt = s.Offset();
                AnsiString id = ReadStr();
                if (id.empty()) break;
                std::int64_t v = Typinfo::GetEnumValue(type->CompType, id);
                if (v < 0 || v >= type->SetBits)
                    TState::Invalid(elemAt, Format("an element of %s", {type->CompType->Name}), "'" + id + "'");
                bits |= std::uint64_t{1} << v;
            }
            p->SetOrd(obj, static_cast<std::int64_t>(bits));
            return;
        }
        case TTypeKind::tkFloat: {
            double v = ReadFloat();
            if (type->FloatType == Typinfo::TFloatType::ftSingle && std::isfinite(v) &&
                std::fabs(v) > std::numeric_limits<float>::max())
                TState::Invalid(at, "a value in the range of a single", Format("%g", {v}));
            p->SetFloat(obj, v);
            return;
        }
        case TTypeKind::tkLString:
            p->SetStr(obj, ReadString());
            return;
        case TTypeKind::tkMethod: {
            AnsiString id = ReadIdent();
            if (id == "nil") {
                p->SetMethod(obj, {});
                return;
            }
            TComponent* root = FLookupRoot;
            const Typinfo::TMethodInfo* m = root ? Typinfo::FindPublishedMethod(root->ClassType(), id) : nullptr;
            if (!m) throw EReadError(Format("Method %s not found", {id}));
            if (!type->Signature || !m->Signature || *type->Signature != *m->Signature)
                throw EReadError(Format("Method %s does not fit the event %s", {id, p->Name}));
            p->SetMethod(obj, TMethod{m->Code, root});
            return;
        }
        case TTypeKind::tkClass: {
            TObject* held = p->GetObj(obj);
            if (Is<TCollection>(held) || (!held && type->ClassType->InheritsFrom(TCollection::StaticClass()))) {
                if (!held) throw EReadError(Format("Property %s holds no collection", {p->Name}));
                ReadCollection(static_cast<TCollection*>(held));
                return;
            }
            if (type->ClassType->InheritsFrom(TComponent::StaticClass())) {
                if (!p->Writable()) throw EReadError(Format("Property %s is read-only", {p->Name}));
                AnsiString id = ReadIdent();
                if (id == "nil") {
                    p->SetObj(obj, nullptr);
                    return;
                }
                // Resolved once the whole read is in.
                Fixups().Add(TFixup{obj, p, id, FLookupRoot, &s, ComponentLabel(s.Current) + "." + s.PropPath});
                return;
            }
            TValueType t = NextValue();
            TState::Invalid(at, "the properties of the object " + p->Name + " (written as " + p->Name + ".Name)", Found(t));
        }
        default:
            TState::Invalid(at, "a property of a kind that can be read", type->Name);
    }
}

void TReader::ReadCollection(TCollection* collection) {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    TValueType t = ReadValue();
    if (t != TValueType::vaCollection) TState::Invalid(at, "a collection", Found(t));
    if (++s.Depth > kMaxNesting) TState::Invalid(at, "a collection", "values nested too deeply");
    AnsiString savedPrefix = s.PropPrefix;
    AnsiString outer = s.PropPath;
    collection->BeginUpdate();
    try {
        collection->Clear();
        for (int i = 0; !EndOfList(); ++i) {
            TValueType n = NextValue();
            if (n == TValueType::vaInt8 || n == TValueType::vaInt16 || n == TValueType::vaInt32)
                (void)ReadInt64();  // the item's order, which only matters to inherited forms
            ReadListBegin();
            TCollectionItem* item = collection->Add();
            s.PropPrefix = outer + Format("[%d].", {i});
            while (!EndOfList()) ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        s.PropPrefix = savedPrefix;
        --s.Depth;
        collection->EndUpdate();
        throw;
    }
    s.PropPrefix = savedPrefix;
    --s.Depth;
    collection->EndUpdate();
}

void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool) {
    TState& s = *FState;
    if (s.DefHandled || s.DefName.empty() || !readData || !Sysutils::SameText(name, s.DefName)) return;
    s.DefHandled = true;
    readData(this);
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool) {
    TState& s = *FState;
    if (s.DefHandled || s.DefName.empty() || !readData || !Sysutils::SameText(name, s.DefName)) return;
    s.DefHandled = true;
    std::int64_t at = s.Offset();
    TValueType t = ReadValue();
    if (t != TValueType::vaBinary) TState::Invalid(at, "binary data", Found(t));
    auto n = static_cast<std::size_t>(s.Le(4, "the length of binary data"));
    s.Need(n, "the bytes of binary data");
    // The object sees exactly its bytes, whatever it reads of them.
    TReadOnlyMemoryStream data(s.Data + s.Pos, static_cast<std::int64_t>(n));
    s.Pos += n;
    readData(&data);
}

// ---------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------


TComponent* TReader::ReadComponent() {
    TState& s = *FState;
    std::int64_t at = s.Offset();
    s.ItemAt = at;
    if (++s.Depth > kMaxNesting) TState::Invalid(at, "a component", "components nested too deeply");
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{s.Depth};

    THeader h = s.ReadHeader(*this);
    TFilerFlags flags = h.Flags;
    const AnsiString& name = h.Name;
    TComponent* c = nullptr;
    if (flags.Contains(TFilerFlag::ffInherited)) {
        // Made by the ancestor's resource, which was read first.
        c = FOwner ? FOwner->FindComponent(name) : nullptr;
        if (!c) throw EReadError(Format("Ancestor for '%s' not found", {name}));
        if (s.Active) s.Follow(c);
    } else {
        c = CreateFromHeader(h, FOwner);
        if (s.Active) s.Track(c);
    }
    c->SetLoading(true);
    c->SetReading(true);
    s.Loaded.push_back(c);
    if (flags.Contains(TFilerFlag::ffInline)) c->SetInline(true);
    TComponent* savedCurrent = s.Current;
    s.Current = c;

    AnsiString newName = name;
    if (OnSetName) OnSetName(this, c, newName);
    c->SetName(newName);
    if (!name.empty()) s.StreamNameList.emplace_back(name, c);
    if (FParent && c->HasParent()) c->SetParentComponent(FParent);

    while (!EndOfList()) ReadProperty(c);
    ReadListEnd();

    TComponent* savedOwner = FOwner;
    TComponent* savedParent = FParent;
    if (TComponent* childOwner = c->GetChildOwner()) FOwner = childOwner;
    else if (flags.Contains(TFilerFlag::ffInline)) FOwner = c;
    FParent = c->GetChildParent();
    try {
        while (!EndOfList()) ReadComponent();
        ReadListEnd();
    } catch (...) {
        FOwner = savedOwner;
        FParent = savedParent;
        s.Current = savedCurrent;
        throw;
    }
    FOwner = savedOwner;
    FParent = savedParent;
    s.Current = savedCurrent;
    return c;
}

void TReader::FinishRead() {
    TState& s = *FState;
    // References: to components of this read by their stream names first, then as named
    // from the lookup root; what is still unknown waits for a root to come.
    std::vector<TFixup> mine;
    Fixups().RemoveIf([&](const TFixup& f) {
        if (f.Reader != &s) return false;
        mine.push_back(f);
        return true;
    });
    if (!mine.empty() && s.StreamNames.empty())
        for (const auto& [name, c] : s.StreamNameList) s.StreamNames.emplace(Sysutils::UpperCase(name), c);
    for (TFixup& f : mine) {
        TComponent* c = ResolveName(f.Name, f.LookupRoot, &s.StreamNames);
        if (!c) {
            f.Reader = nullptr;
            Fixups().Add(f);
            continue;
        }
        if (!Is(c, f.Prop->PropType->ClassType))
            throw EReadError(Format("Error reading %s: %s is a %s, not a %s",
                                    {f.Where, f.Name, c->ClassName(), f.Prop->PropType->ClassType->ClassName()}));
        f.Prop->SetObj(f.Instance, c);
    }
    std::vector<TComponent*> loaded = s.Loaded;
    for (TComponent* c : loaded)
        if (s.IsAlive(c)) c->SetReading(false);
    if (GlobalLoading().Depth > 0) {
        for (TComponent* c : loaded)
            if (s.IsAlive(c)) GlobalLoading().Add(c);
        return;
    }
    for (TComponent* c : loaded)
        if (s.IsAlive(c)) c->Loaded();
}

namespace {
// A second window built from the same resource must not take the first one's name: it
// gets "Name_1", "Name_2"... when a sibling in its owner or another global root has it.
AnsiString RootName(TComponent* root, const AnsiString& name) {
    if (name.empty() || root->ComponentState().Contains(TComponentStateFlag::csDesigning)) return name;
    auto taken = [&](const AnsiString& n) {
        TComponent* sibling = root->Owner() ? root->Owner()->FindComponent(n) : nullptr;
        TComponent* global = FindGlobalComponent(n);
        return (sibling && sibling != root) || (global && global != root);
    };
    if (!taken(name)) return name;
    for (int i = 1;; ++i) {
        AnsiString candidate = name + "_" + Sysutils::IntToStr(i);
        if (!taken(candidate)) return candidate;
    }
}
}  // namespace

TComponent* TReader::ReadRootComponent(TComponent* root) {
    TState& s = *FState;
    if (s.Active) throw EReadError("A component read is already running on this reader");
    TReadPixelScope pixels;  // the images of the whole form share one budget
    s.Begin(root);
    try {
        ReadSignature();
        s.ItemAt = s.Offset();
        THeader h = s.ReadHeader(*this);
        const AnsiString& name = h.Name;
        if (!root) {
            root = CreateFromHeader(h, nullptr);
            s.Track(root);
        }
        SetRoot(root);
        FOwner = root;
        FParent = root->GetChildParent();
        root->SetLoading(true);
        root->SetReading(true);
        s.Loaded.push_back(root);
        s.Current = root;
        AnsiString newName = RootName(root, name);
        if (OnSetName) OnSetName(this, root, newName);
        root->SetName(newName);

        while (!EndOfList()) ReadProperty(root);
        ReadListEnd();
        while (!EndOfList()) ReadComponent();
        ReadListEnd();

        FinishRead();
        s.Current = nullptr;
        s.End();
    } catch (...) {
        s.MarkFailure();
        s.Current = nullptr;
        s.Rollback();
        throw;
    }
    RegisterGlobalRoot(root);
    GlobalFixupReferences();
    return root;
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc) {
    TState& s = *FState;
    if (s.Active) throw EReadError("A component read is already running on this reader");
    TReadPixelScope pixels;
    std::vector<TComponent*> tops;
    s.Begin(nullptr);
    TComponent* savedRoot = FRoot;
    TComponent* savedLookup = FLookupRoot;
    try {
        SetRoot(owner);
        FOwner = owner;
        FParent = parent;
        while (s.Pos < s.Size) {
            ReadSignature();
            tops.push_back(ReadComponent());
        }
        FinishRead();
        s.End();
    } catch (...) {
        s.MarkFailure();
        s.Rollback();
        FRoot = savedRoot;
        FLookupRoot = savedLookup;
        throw;
    }
    FRoot = savedRoot;
    FLookupRoot = savedLookup;
    if (proc)
        for (TComponent* c : tops) proc(c);
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

TComponent* TStream::ReadComponent(TComponent* instance) {
    TReader reader(this);
    return reader.ReadRootComponent(instance);
}

TComponent* TStream::ReadComponentRes(TComponent* instance) {
    std::int64_t start = Position();
    std::uint8_t first = 0;
    bool header = Read(&first, 1) == 1 && first == 0xFF;
    SetPosition(start);
    if (!header) return ReadComponent(instance);
    // One copy of the rest (none for a memory stream) serves both the header and the form.
    detail::InputBytes in;
    detail::ReadRest(this, in);
    std::size_t body = 0;
    std::uint32_t size = detail::ParseResHeader(in, body);  // checks that the size fits the data
    // The reader sees the form's bytes and no more.
    TReadOnlyMemoryStream view(in.data + body, size);
    TComponent* result = view.ReadComponent(instance);
    SetPosition(start + static_cast<std::int64_t>(body) + view.Position());
    return result;
}

TComponent* ReadComponentData(const void* data, std::size_t size, TComponent* instance) {
    TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
    switch (TestStreamFormat(&in)) {
        case TStreamOriginalFormat::sofBinary:
            return in.ReadComponentRes(instance);
        case TStreamOriginalFormat::sofText:
        case TStreamOriginalFormat::sofUTF8Text: {
            TMemoryStream binary;
            detail::TextMap map;
            detail::ObjectTextToBinary(&in, &binary, map);
            binary.SetPosition(0);
            // Errors of the copy name the place in the text that the user can find.
            struct Pending {
                explicit Pending(const detail::TextMap* m) { PendingText = m; }
                ~Pending() { PendingText = nullptr; }
            } pending(&map);
            return binary.ReadComponent(instance);
        }
        default:
            throw EReadError("Invalid stream format at offset 0: expected a binary or text form");
    }
}

}  // namespace Classes
