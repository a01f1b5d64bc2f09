/*
 * Builds a UTF-8 message by converting the text around each occurrence of the file name and
 * copying the name unconverted.
 */
#include "Messages.h"

#include "FileWrite.h"
#include "SysUtils.h"

namespace vostel_host {

std::string MessageText(const AnsiString& message, const std::string& fileName) {
    std::string out;
    std::size_t from = 0;
    // An empty name would be found at `from` every time without moving it, and the loop would not
    // end.
    if (!fileName.empty())
        for (std::size_t at; (at = message.find(fileName, from)) != AnsiString::npos; from = at + fileName.size())
            out += Sysutils::AnsiToUtf8(message.substr(from, at - from)) + fileName;
    return out + Sysutils::AnsiToUtf8(message.substr(from));
}

std::string MessageText(const Sysutils::Exception& e, const std::string& fileName) {
    if (const auto* write = dynamic_cast<const Filewrite::EFileWriteError*>(&e)) return write->Utf8Message();
    return MessageText(e.Message(), fileName);
}

}  // namespace vostel_host
