#ifndef DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_SCANNER_H_
#define DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_SCANNER_H_

#include <string_view>

#include "core/internal/domain_batch.h"

namespace core::internal {

// Finds the domains of address text that comes in consecutive pieces, a
// loaded file's or a stream's, and offers them to a batch in line order.
// Only line ends, the first "@" of a line and a NUL byte matter, 64 bytes
// at a time; an empty line gives no domain, so a CR LF split between two
// pieces needs no care.
class DomainScanner {
 public:
  explicit DomainScanner(DomainBatch& batch) : batch_(&batch) {}

  // Offers the domains from now on to `batch`.
  void HandTo(DomainBatch& batch) { batch_ = &batch; }

  // Scans [begin, end), which goes on from the previous piece. The domain
  // of a line that goes on past `end` is read later from where it started,
  // unless MoveDomainSoFar() says where it went. False at a NUL byte, which
  // ends the text.
  bool Scan(const char* begin, const char* end);

  // The domain of the unfinished line as far as it goes, at most
  // kMaxDomainLength bytes, ending at `end`; empty when the line has none.
  std::string_view DomainSoFar(const char* end) const;
  // Tells that the bytes of DomainSoFar() now start at `moved`.
  void MoveDomainSoFar(const char* moved) {
    if (domain_ != nullptr) domain_ = moved;
  }

  // Ends the last line at `text_end`, the end of the text.
  void Finish(const char* text_end) { EndLine(text_end); }

 private:
  void EndLine(const char* line_end) {
    if (domain_ == nullptr) return;
    batch_->Offer(DomainBehindAt(domain_, line_end));
    domain_ = nullptr;
  }

  DomainBatch* batch_;
  const char* domain_ = nullptr;  // where the current line's domain starts
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_DOMAIN_SCANNER_H_
