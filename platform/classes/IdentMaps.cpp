// TIdentMap: identifiers of integer values.
#include "Classes.h"

namespace Classes {

// Both lookups scan the entries from the front and stop at the first match, here ignoring letter
// case; on a miss they return false and leave the output untouched.
bool TIdentMap::IdentToInt(std::string_view ident, std::int64_t& value) const {
    for (const TIdentMapEntry& e : FEntries)
        if (Sysutils::SameText(e.Name, ident)) {
            value = e.Value;
            return true;
        }
    return false;
}

bool TIdentMap::IntToIdent(std::int64_t value, AnsiString& ident) const {
    for (const TIdentMapEntry& e : FEntries)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

}  // namespace Classes
