#ifndef DOMAINSAMMLER_CORE_TEXT_ENCODING_H_
#define DOMAINSAMMLER_CORE_TEXT_ENCODING_H_

#include <string>
#include <string_view>

// The two encodings address files come in: UTF-8, and Windows-1252, the code
// page of older Windows-made files.
namespace core {

// Whether every byte of `bytes` belongs to a complete, valid UTF-8
// character.
bool IsUtf8(std::string_view bytes);

// `bytes` read as Windows-1252, one character a byte, written as UTF-8. The
// five bytes that code page leaves out read as the control codes Latin-1
// has there, so that no byte is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_TEXT_ENCODING_H_
