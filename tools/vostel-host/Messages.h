// Messages of the platform as the terminal shows them.
#pragma once

#include <string>

#include "SysUtils.h"
#include "System.h"

namespace vostel_host {

// A platform message in UTF-8. The platform's own texts are Windows-1251, but a file name in the
// message is the user's, UTF-8 already: each occurrence of it stays byte for byte as given.
std::string MessageText(const AnsiString& message, const std::string& fileName);
// The same for an exception about the file: a file that could not be written is said with
// every name it gives as given.
std::string MessageText(const Sysutils::Exception& e, const std::string& fileName);

}  // namespace vostel_host
