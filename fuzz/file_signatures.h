#ifndef DOMAINSAMMLER_FUZZ_FILE_SIGNATURES_H_
#define DOMAINSAMMLER_FUZZ_FILE_SIGNATURES_H_

#include <string_view>

namespace fuzz {

// A file that begins as a ZIP archive or an OLE compound file is read as a
// workbook, not as lines: the workbook fuzzer's part.
inline bool BeginsWorkbook(std::string_view bytes) {
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
         bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// A file that begins as a gzip member is read as the text it holds, not
// as its bytes.
inline bool BeginsGzip(std::string_view bytes) {
  return bytes.starts_with("\x1F\x8B\x08");
}

}  // namespace fuzz

#endif  // DOMAINSAMMLER_FUZZ_FILE_SIGNATURES_H_
