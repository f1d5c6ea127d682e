#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SCANNER_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SCANNER_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/internal/base/byte_scan.h"
#include "core/internal/collect/domain_rule.h"

namespace core::internal {

// Finds the domains of address text that comes in consecutive pieces, a
// loaded file's or a stream's, and offers them to `Sink::Offer()` in line
// order. Only line ends, the first "@" of a line and a NUL byte matter, 64
// bytes at a time; an empty line gives no domain, so a CR LF split between
// two pieces needs no care.
template <typename Sink>
class DomainScanner {
 public:
  explicit DomainScanner(Sink& sink) : sink_(&sink) {}

  // Scans [begin, end), which goes on from the previous piece. The domain
  // of a line that goes on past `end` is read later from where it started,
  // unless MoveDomainSoFar() says where it went. False at a NUL byte, which
  // ends the text.
  bool Scan(const char* begin, const char* end);

  // The domain of the unfinished line as far as it goes, at most
  // kMaxDomainLength bytes, ending at `end`; empty when the line has none.
  std::string_view DomainSoFar(const char* end) const {
    if (domain_ == nullptr) return {};
    return DomainBehindAt(domain_, end);
  }
  // Tells that the bytes of DomainSoFar() now start at `moved`.
  void MoveDomainSoFar(const char* moved) {
    if (domain_ != nullptr) domain_ = moved;
  }

  // Where the unfinished line's domain starts; nullptr when no "@" has come
  // yet. A scanner that goes on where another stopped takes it over with
  // GoOnFrom(); nullptr starts afresh at the start of a line.
  const char* domain_start() const { return domain_; }
  void GoOnFrom(const char* domain_start) { domain_ = domain_start; }

  // Ends the last line at `text_end`, the end of the text.
  void Finish(const char* text_end) { EndLine(text_end); }

 private:
  void EndLine(const char* line_end) {
    if (domain_ == nullptr) return;
    sink_->Offer(DomainBehindAt(domain_, line_end));
    domain_ = nullptr;
  }

  Sink* sink_;
  const char* domain_ = nullptr;  // where the current line's domain starts
};

template <typename Sink>
bool DomainScanner<Sink>::Scan(const char* begin, const char* end) {
  for (const char* block = begin; block < end; block += kLineBlock) {
    const auto block_size =
        std::min(static_cast<std::size_t>(end - block), kLineBlock);
    LineBytes found = LineBytesOf(block, block_size);
    // The block's bytes that matter, in order: an "@" only where it starts
    // a line's domain.
    for (;;) {
      const std::uint64_t next =
          domain_ == nullptr ? (found.ends | found.ats) : found.ends;
      if (next == 0) break;
      const int i = std::countr_zero(next);
      const std::uint64_t through_i = next ^ (next - 1);
      if ((found.ends & through_i) != 0) {
        EndLine(block + i);
        if (block[i] == '\0') return false;
      } else {
        domain_ = block + i + 1;
      }
      found.ends &= ~through_i;
      found.ats &= ~through_i;
    }
  }
  return true;
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_DOMAIN_SCANNER_H_
