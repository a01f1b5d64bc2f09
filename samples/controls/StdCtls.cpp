#include "StdCtls.h"

#include <cctype>

#include "Classes.h"
#include "Modules.h"

namespace Stdctls {

namespace {
bool MaskAccepts(char mask, char c) {
    const auto u = static_cast<unsigned char>(c);
    switch (mask) {
        case '0': return std::isdigit(u) != 0;
        case 'L': return std::isalpha(u) != 0;
        case 'A': return std::isalnum(u) != 0;
        default: return c == mask;
    }
}
bool IsLiteral(char mask) { return mask != '0' && mask != 'L' && mask != 'A'; }
}  // namespace

void TMaskEdit::SetEditMask(const AnsiString& value) {
    FEditMask = value;
    SetEditText(Text());
}

void TMaskEdit::StoreText(const AnsiString& value) {
    if (FEditMask.empty()) {
        TEdit::StoreText(value);
        return;
    }
    // Walk mask and input together; a literal of the mask is put in when the input skips it.
    // Literals put in ahead of input that then does not fit are taken out again.
    AnsiString out;
    std::size_t accepted = 0;
    std::size_t in = 0;
    for (std::size_t m = 0; m < FEditMask.size() && in < value.size(); ++m) {
        const char mc = FEditMask[m];
        if (MaskAccepts(mc, value[in])) {
            out += value[in++];
            accepted = out.size();
        } else if (IsLiteral(mc)) {
            out += mc;
        } else {
            break;
        }
    }
    out.resize(accepted);
    TEdit::StoreText(out);
}

bool TMaskEdit::IsComplete() const {
    if (Text().size() != FEditMask.size()) return false;
    for (std::size_t i = 0; i < FEditMask.size(); ++i)
        if (!MaskAccepts(FEditMask[i], Text()[i])) return false;
    return true;
}

CCL_REGISTER_PROC(StdCtls) {
    // The platform's controls, and the package's own masked edit among them.
    Classes::RegisterComponents("Standard", {Stdctrls::TLabel::StaticClass(), Stdctrls::TEdit::StaticClass(),
                                             TMaskEdit::StaticClass(), Stdctrls::TButton::StaticClass(),
                                             Stdctrls::TCheckBox::StaticClass()});
}

}  // namespace Stdctls
