#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_SUBSTRING_INDEX_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_SUBSTRING_INDEX_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace core::internal {

// Answers "does this byte string occur in the text?" in time linear in the
// query, whatever the text's length (a suffix automaton of the text).
class SubstringIndex {
 public:
  // Builds the index in time and memory linear in `text`; throws
  // std::bad_alloc when memory runs out.
  explicit SubstringIndex(std::string_view text);

  // Whether `needle` occurs in the text as a contiguous run of bytes; the
  // empty needle always does.
  bool Contains(std::string_view needle) const;

 private:
  struct Edge {
    std::uint32_t target;
    unsigned char byte;
  };

  // Edges of state s are edges_[first_edge_[s] .. first_edge_[s + 1]),
  // sorted by byte.
  std::vector<std::uint32_t> first_edge_;
  std::vector<Edge> edges_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_SUBSTRING_INDEX_H_
