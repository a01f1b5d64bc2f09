// FormCheck: reads a form file as a program would read it, against the classes it names, to
// find what would fail at run time (an unknown class or property, a value of the wrong kind)
// while the package that carries the form is built.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace Classes {

struct TFormFault {
    Sysutils::TFaultPlace Place;  // line and column of the text, or the offset of binary data
    AnsiString Message;           // the reader's message (ANSI code page)
};

struct TFormClassUse {
    AnsiString ClassName;
    int Line = 0;    // of the class name in the text (0: binary input)
    int Column = 0;
};

struct TFormCheckResult {
    AnsiString RootClass;
    bool RootRegistered = false;
    // Classes the form names that streaming does not know (the root's among them), in order.
    std::vector<TFormClassUse> UnknownClasses;
    // What reading the form raised; read only when every class it names is known (before, a
    // syntax error of the text). Empty when the form reads.
    std::vector<TFormFault> Faults;
    bool Read = false;  // the form was read as a whole, into a new root of its class
    // The root's class makes its components itself when it is made (it reads its own form
    // resource): only the classes the form names were checked.
    bool RootReadsItsOwnForm = false;
};

// Checks a form file (text, or binary with or without its resource header). Every component
// the read makes is freed again.
[[nodiscard]] TFormCheckResult CheckForm(const void* data, std::size_t size);

// "FILE:LINE:COLUMN: MESSAGE" (FILE: offset N: for binary data), the compiler's format that
// editors jump to, in UTF-8; the message without the place it already names.
[[nodiscard]] std::string FormFaultLine(const std::string& file, const TFormFault& fault);

}  // namespace Classes
