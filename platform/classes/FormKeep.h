// FormKeep: writing a form read from text back as text with nothing more than what changed.
//
// The writer writes every property that does not hold its default, so a form read and written
// back gains what its file never said (a form's Font, its Color); a person who edited one menu
// item would find the whole file changed. The keeper remembers which properties the text gave
// each component and compares the rest with the form as it was read: either a copy of the form
// read from the same text, or a record of the form taken before it was changed (per component
// its class and the values that are not the plain ones; far smaller than a copy).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes.h"

namespace Classes {

class TFormTextKeeper {
public:
    // `text` is the form file as read; `baseline` a copy of the form read from that text and
    // not changed since (the caller owns it and keeps it while it writes).
    TFormTextKeeper(std::string_view text, TComponent* baseline);

    // The same comparison against a record of `asRead` taken now: `asRead` is the form read
    // from `text` and not yet changed; it may be changed afterwards (it is the one written).
    [[nodiscard]] static TFormTextKeeper Recording(std::string_view text, TComponent* asRead);

    // `root` as text: each property the text gave its component, and every other property
    // whose value is not the baseline's (all of a component the baseline lacks: a new one).
    // Line ends as the text had them (CRLF unless it had LF only).
    [[nodiscard]] std::string WriteText(TComponent* root) const;

    // The property paths the text gave a component ("Font.Height"), by component name.
    [[nodiscard]] bool TextGave(const AnsiString& component, const AnsiString& path) const;

    // One property value as read that is not the plain one (see PlainValue in the .cpp).
    struct TValueAsRead {
        std::string path;  // upper case
        std::int64_t ord = 0;
        double real = 0;
        AnsiString str;    // a string, a method's name, a component's name
        TClass cls = nullptr;  // an object's class (nested objects: the holder's class)
        bool holder = false;   // a nested object whose properties are written one by one
    };
    struct TComponentAsRead {
        std::string name;  // upper case; empty for the root
        TClass cls = nullptr;
        std::uint32_t first = 0, count = 0;  // into FValues
    };

private:
    TFormTextKeeper(std::string_view text);
    [[nodiscard]] bool Differs(TComponent* root, TComponent* component, const AnsiString& path) const;
    [[nodiscard]] bool DiffersFromRecord(TComponent* root, TComponent* component, const AnsiString& path) const;
    void Record(TObject* obj, TComponent* root, const std::string& prefix, int depth);

    TComponent* FBaseline = nullptr;
    AnsiString FRootName;
    bool FLf = false;
    // (component, property path) the text gave, both upper case, sorted.
    std::vector<std::pair<std::string, std::string>> FGiven;
    // Without a baseline: the form as read. Components sorted by name, the root first.
    std::vector<TComponentAsRead> FComponents;
    std::vector<TValueAsRead> FValues;
};

}  // namespace Classes
