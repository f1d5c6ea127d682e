#ifndef DOMAINSAMMLER_CORE_INTERNAL_BYTE_SCAN_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BYTE_SCAN_H_

namespace core::internal {

// The bytes that matter when reading address text: the "@" that starts a
// domain, the line ends, and the NUL byte that ends the text.
struct Needles {
  bool at;  // whether "@" is looked for, besides CR, LF and NUL
};

// The first byte in [p, end) that is CR, LF, NUL or, with `needles.at`,
// "@"; end when there is none. Compares sixteen bytes at a time with SSE2,
// which every x86-64 processor has.
const char* FindLineByte(const char* p, const char* end, Needles needles);

// The same, a byte at a time: for other processors, and to check the fast
// one against.
const char* FindLineBytePortable(const char* p, const char* end,
                                 Needles needles);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BYTE_SCAN_H_
