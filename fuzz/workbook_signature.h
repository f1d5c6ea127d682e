#ifndef DOMAINSAMMLER_FUZZ_WORKBOOK_SIGNATURE_H_
#define DOMAINSAMMLER_FUZZ_WORKBOOK_SIGNATURE_H_

#include <string_view>

namespace fuzz {

// A file that begins as a ZIP archive or an OLE compound file is read as a
// workbook, not as lines: the workbook fuzzer's part.
inline bool BeginsWorkbook(std::string_view bytes) {
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
         bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

}  // namespace fuzz

#endif  // DOMAINSAMMLER_FUZZ_WORKBOOK_SIGNATURE_H_
