// FormKeep: writing a form read from text back as text with nothing more than what changed.
//
// The writer writes every property that does not hold its default, so a form read and written
// back gains what its file never said (a form's Font, its Color); a person who edited one menu
// item would find the whole file changed. The keeper remembers which properties the text gave
// each component and compares the rest with a copy of the form read from the same text.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Classes.h"

namespace Classes {

class TFormTextKeeper {
public:
    // `text` is the form file as read; `baseline` a copy of the form read from that text and
    // not changed since (the caller owns it and keeps it while it writes).
    TFormTextKeeper(std::string_view text, TComponent* baseline);

    // `root` as text: each property the text gave its component, and every other property
    // whose value is not the baseline's (all of a component the baseline lacks: a new one).
    // Line ends as the text had them (CRLF unless it had LF only).
    [[nodiscard]] std::string WriteText(TComponent* root) const;

    // The property paths the text gave a component ("Font.Height"), by component name.
    [[nodiscard]] bool TextGave(const AnsiString& component, const AnsiString& path) const;

private:
    [[nodiscard]] bool Differs(TComponent* root, TComponent* component, const AnsiString& path) const;

    TComponent* FBaseline;
    AnsiString FRootName;
    bool FLf = false;
    std::unordered_map<std::string, std::set<std::string>> FGiven;  // upper case
};

}  // namespace Classes
