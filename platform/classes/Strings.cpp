// TStrings and TStringList.
#include "Classes.h"

#include <algorithm>
#include <iterator>

namespace Classes {

using Sysutils::Format;

// ---------------------------------------------------------------------------
// TStrings
// ---------------------------------------------------------------------------

void TStrings::Put(int index, const AnsiString& s) {
    // The object is fetched first because Delete removes it together with the string; InsertObject
    // then puts both back at the same index.
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

// The base class keeps no objects: reads give null and writes are dropped. A descendant that
// stores them must override both.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
    int i = Count();
    Insert(i, s);
    return i;
}

int TStrings::AddObject(const AnsiString& s, TObject* obj) {
    // Add decides the index, so the object goes to the place it reports.
    int i = Add(s);
    PutObject(i, obj);
    return i;
}

void TStrings::AddStrings(TStrings* other) {
    BeginUpdate();
    try {
        for (int i = 0; i < other->Count(); ++i) AddObject(other->Get(i), other->GetObject(i));
    } catch (...) {
        // The update count must come down on the way out of an exception too, or later changes
        // would stay unannounced.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
    Insert(index, s);
    PutObject(index, obj);
}

int TStrings::IndexOf(const AnsiString& s) const {
    // Linear search that returns the first match. It compares with AnsiCompareText, whereas Equals
    // compares exactly.
    for (int i = 0; i < Count(); ++i)
        if (Sysutils::AnsiCompareText(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        AnsiString s = Get(i);
        auto p = s.find('=');
        // The name ends at the first '=', so "a=b=c" has the name "a" and the value "b=c". Lines
        // without '=' never match.
        if (p != AnsiString::npos && Sysutils::AnsiCompareText(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    // A missing name and a name with an empty value both give an empty string; IndexOfName tells
    // them apart.
    if (i < 0) return {};
    AnsiString s = Get(i);
    return s.substr(s.find('=') + 1);
}

AnsiString TStrings::Names(int index) const {
    AnsiString s = Get(index);
    auto p = s.find('=');
    return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

// The target index counts after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
void TStrings::Move(int from, int to) {
    if (from == to) return;
    AnsiString s = Get(from);
    TObject* obj = GetObject(from);
    BeginUpdate();
    Delete(from);
    InsertObject(to, s, obj);
    EndUpdate();
}

void TStrings::Exchange(int a, int b) {
    // Both strings and both objects are copied before anything is written. Put keeps the object
    // already at its index, so the objects are crossed over separately with PutObject.
    AnsiString sa = Get(a), sb = Get(b);
    TObject *oa = GetObject(a), *ob = GetObject(b);
    BeginUpdate();
    Put(a, sb);
    PutObject(a, ob);
    Put(b, sa);
    PutObject(b, oa);
    EndUpdate();
}

AnsiString TStrings::Text() const {
    AnsiString r;
    // Every line gets a terminator, the last one included; SetText does not turn that final one
    // into an extra empty line.
    for (int i = 0; i < Count(); ++i) r += Get(i) + "\r\n";
    return r;
}

void TStrings::SetText(const AnsiString& text) {
    BeginUpdate();
    Clear();
    std::size_t start = 0;
    // CR, LF and CR LF each end one line. "a\r\n\r\nb" gives "a", "" and "b"; a terminator at the
    // very end adds nothing.
    while (start < text.size()) {
        std::size_t e = text.find_first_of("\r\n", start);
        if (e == AnsiString::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, e - start));
        start = e + 1;
        // Skips the LF of a CR LF pair, which would otherwise count as an empty line.
        if (text[e] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    EndUpdate();
}

AnsiString TStrings::CommaText() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        if (i) r += ',';
        AnsiString s = Get(i);
        // An empty item is quoted so that it stays visible. The items a b, x"y and an empty one
        // become "a b","x""y","".
        bool quote = s.empty() || s.find_first_of(" ,\"\t") != AnsiString::npos;
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"') r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

void TStrings::BeginUpdate() {
    // Calls nest, and only the outermost one reaches SetUpdateState.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, so the count never goes negative.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(TPersistent* source) {
    if (auto* src = System::DynCast<TStrings>(source)) {
        // Clearing the target would empty the source as well if both were the same list.
        if (src == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(src);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

// Compares count, order and exact text; objects are left out.
bool TStrings::Equals(const TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// TStringList
// ---------------------------------------------------------------------------

void TStringList::CheckIndex(int index, bool allowEnd) const {
    // The index equal to Count is valid only for insertion, where it means appending.
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// EndUpdate has already brought the count to zero when it calls this with false, so Changed fires
// OnChange once for the whole batch.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

AnsiString TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[index].s;
}

void TStringList::Put(int index, const AnsiString& s) {
    // Writing a string at a chosen index could break the order that Find relies on. PutObject has
    // no such check, since objects play no part in the order.
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    Changing();
    items_[index].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[index].obj;
}

void TStringList::PutObject(int index, TObject* obj) {
    CheckIndex(index);
    Changing();
    items_[index].obj = obj;
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index, true);
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

// An unsorted list appends and does not look for duplicates. A sorted one inserts where Find says;
// with dupIgnore the existing index is returned and the new object is dropped.
int TStringList::AddObject(const AnsiString& s, TObject* obj) {
    int index = Count();
    if (sorted_) {
        if (Find(s, index)) {
            if (dups_ == TDuplicates::dupIgnore) return index;
            if (dups_ == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
        }
    }
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
    return index;
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int i;
    return Find(s, i) ? i : -1;
}

// Binary search that needs the items in AnsiCompareText order. When nothing matches, index is
// still set, to the place where s belongs, and AddObject relies on that.
bool TStringList::Find(const AnsiString& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Sysutils::AnsiCompareText(items_[mid].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With dupAccept the search goes on to the left: looking for b in a, b, b, c hits
                // index 1, then tries 0 and ends at 1, the first b. Otherwise lo = mid ends the
                // loop at the match found.
                if (dups_ != TDuplicates::dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::SetSorted(bool v) {
    if (v == sorted_) return;
    // The items are put in order before the flag is set, since Find trusts the flag. Switching it
    // off leaves the order as it is.
    if (v) Sort();
    sorted_ = v;
}

void TStringList::Sort() {
    Changing();
    // Equal strings keep their earlier relative order, and each object travels with its string
    // inside the Item.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return Sysutils::AnsiCompareText(a.s, b.s) < 0; });
    Changed();
}

void TStrings::DefineProperties(TFiler* filer) {
    // Stores the strings as one list under "Strings", and marks it as having data only when the
    // list is not empty. Objects are not written.
    filer->DefineProperty(
        "Strings",
        [this](TReader* reader) {
            reader->ReadListBegin();
            BeginUpdate();
            try {
                // Loading replaces what the list held instead of adding to it.
                Clear();
                while (!reader->EndOfList()) Add(reader->ReadString());
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
            reader->ReadListEnd();
        },
        [this](TWriter* writer) {
            writer->WriteListBegin();
            for (int i = 0; i < Count(); ++i) writer->WriteString(Get(i));
            writer->WriteListEnd();
        },
        Count() > 0);
}

}  // namespace Classes
