#ifndef DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_SCAN_H_
#define DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace core::internal {

// The bytes that matter in a block of address text, as bit masks: bit i
// stands for the block's byte i.
struct LineBytes {
  std::uint64_t ends;  // CR, LF, and the NUL byte that ends the text
  std::uint64_t ats;   // "@", which starts a domain
  std::uint64_t crs;   // CR, so that CR LF tells from two line ends
};

constexpr std::size_t kLineBlock = 64;

// The masks of the `size` (at most kLineBlock) bytes at `block`. A whole
// block is compared sixteen bytes at a time with SSE2, which every x86-64
// processor has.
LineBytes LineBytesOf(const char* block, std::size_t size);

// The same, a byte at a time: for other processors, and to check the fast
// one against.
LineBytes LineBytesOfPortable(const char* block, std::size_t size);

// How many LF bytes the `size` bytes at `text` hold.
std::uint64_t CountLineFeeds(const char* text, std::size_t size);

// How many first bytes of a text tell whether it is likely no text at all.
constexpr std::size_t kBinaryProbeSize = 4096;

// Whether a NUL byte stands among the first kBinaryProbeSize of the `size`
// bytes at `text`, as in a program's, a picture's or an archive's.
bool BeginsBinary(const char* text, std::size_t size);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_BASE_BYTE_SCAN_H_
