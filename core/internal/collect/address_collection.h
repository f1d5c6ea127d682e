#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/collect/address_finder.h"
#include "core/internal/collect/domain_batch.h"
#include "core/internal/collect/domain_grouping.h"
#include "core/internal/collect/domain_sieve.h"
#include "core/internal/store/string_list_impl.h"

namespace core::internal {

// The domains found in one piece of text, in line order, each folded and
// hashed, ready for a DomainSieve.
class FoundDomains {
 public:
  // `grouping`, null where the run does not group, must outlive this.
  explicit FoundDomains(const DomainGrouping* grouping) : grouping_(grouping) {}

  void Clear() {
    bytes_.clear();
    ends_.clear();
    for (std::vector<Candidate>& shard : shards_) shard.clear();
  }
  // Grouped here, in the thread that finds: the one that sifts has the
  // list to look up.
  void Offer(std::string_view domain) {
    if (grouping_ != nullptr) {
      const std::optional<std::string_view> joins = grouping_->JoinsAs(domain);
      if (!joins) return;
      domain = *joins;
    }
    bytes_ += domain;
    ends_.push_back(bytes_.size());
  }
  // The domains offered so far, in line order. Valid until the next change.
  std::span<const Candidate> Candidates();

  // Files the domains offered so far by shard (StringListImpl::ShardOf()),
  // each shard in line order, for Of(). Valid until the next change.
  void FileByShard();
  std::span<const Candidate> Of(int shard) const { return shards_[shard]; }

 private:
  // Calls each(candidate) for the domains offered so far, in line order,
  // hashed here, in the thread that sifts them or files them.
  template <typename Each>
  void ForEachCandidate(Each each) const;

  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::vector<Candidate> candidates_;
  std::vector<Candidate> shards_[StringListImpl::kShards];
  const DomainGrouping* const grouping_;
};

// Finds the addresses of text that comes in consecutive pieces, a stream's,
// and hands their domains to FoundDomains in line order. Of a line that goes
// on past a piece, only the text after its last separator
// (SeparatesAddresses()) is kept, since no address reaches across one. A
// run of more than kMaxKept bytes without any is read up to near its end
// and cut, keeping what the addresses after the cut may reach back to, so
// that the run gives what it gives when read whole.
class AddressStream {
 public:
  static constexpr std::size_t kMaxKept = std::size_t{64} << 10;

  // Where the domains found from now on go.
  void SendTo(FoundDomains& found) { found_ = &found; }

  // Reads [begin, end). A NUL byte ends a line: it ends an address, not
  // the text.
  void Scan(const char* begin, const char* end);

  // Ends the last line.
  void Finish();

 private:
  // Finds the addresses whose "@" lies in [from, to) of [begin, end).
  void FindIn(const char* begin, const char* from, const char* to,
              const char* end, bool open_after);
  // Finds the addresses of the lines [begin, end), which ends right after
  // a line end.
  void FindInLines(const char* begin, const char* end);
  // Finds those of kept_ not yet read, up to its end.
  void FindInKept();
  void KeepFrom(const char* begin, const char* end);

  FoundDomains* found_ = nullptr;
  AddressFinder finder_;
  std::string kept_;           // the unfinished line since its last separator
  std::size_t kept_read_ = 0;  // where its unread "@"s start
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_COLLECTION_H_
