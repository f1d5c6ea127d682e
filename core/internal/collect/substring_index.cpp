/*
 * Answers whether a string occurs in a fixed text, in steps that depend on the needle's length and
 * not on the text's. The constructor feeds the text byte by byte to a builder of a suffix
 * automaton, in which every path from state 0 spells a substring. It then flattens the builder's
 * linked lists into one edge array with an offset per state, keeping the state numbers. Lookups
 * only read these two arrays; the builder is dropped.
 */
#include "core/internal/collect/substring_index.h"

#include <algorithm>

namespace core::internal {
namespace {

// Marks both a missing state and the end of a link list.
constexpr std::uint32_t kNone = UINT32_MAX;

// The automaton while it is built: transitions as linked lists in one pool.
class Builder {
 public:
  explicit Builder(std::size_t text_size) {
    // A suffix automaton of n bytes has fewer than 2n + 1 states and 4n + 1 edges, so neither pool
    // reallocates.
    states_.reserve(2 * text_size + 1);
    links_.reserve(4 * text_size + 1);
    states_.push_back(State{0, kNone, kNone});
  }

  void Append(unsigned char byte) {
    const std::uint32_t current = NewState(states_[last_].length + 1, kNone);
    std::uint32_t p = last_;
    // Each shorter suffix that could not yet go on with this byte now leads to the new state.
    while (p != kNone && Target(p, byte) == kNone) {
      AddEdge(p, byte, current);
      p = states_[p].suffix_link;
    }
    if (p == kNone) {
      states_[current].suffix_link = 0;
    } else {
      const std::uint32_t q = Target(p, byte);
      if (states_[p].length + 1 == states_[q].length) {
        states_[current].suffix_link = q;
      } else {
        // State q also holds strings longer than p's plus this byte, which end in fewer places, so
        // the shorter ones get a state of their own. In "abb", the second "b" finds q = "ab" of
        // length 2 where 1 is needed; the clone becomes "b".
        const std::uint32_t clone = Clone(q, states_[p].length + 1);
        for (; p != kNone && Target(p, byte) == q; p = states_[p].suffix_link) {
          Retarget(p, byte, clone);
        }
        states_[q].suffix_link = clone;
        states_[current].suffix_link = clone;
      }
    }
    last_ = current;
  }

  std::size_t StateCount() const { return states_.size(); }

  template <typename Fn>
  void ForEachEdge(std::uint32_t state, Fn fn) const {
    for (std::uint32_t e = states_[state].first_link; e != kNone;
         e = links_[e].next) {
      fn(links_[e].byte, links_[e].target);
    }
  }

 private:
  struct State {
    std::uint32_t length;
    std::uint32_t suffix_link;
    std::uint32_t first_link;
  };
  struct Link {
    std::uint32_t target;
    std::uint32_t next;
    unsigned char byte;
  };

  std::uint32_t NewState(std::uint32_t length, std::uint32_t suffix_link) {
    states_.push_back(State{length, suffix_link, kNone});
    return static_cast<std::uint32_t>(states_.size() - 1);
  }

  std::uint32_t Clone(std::uint32_t original, std::uint32_t length) {
    const std::uint32_t clone = NewState(length, states_[original].suffix_link);
    // The new links go to the clone's list, so the walk over the original's still ends.
    ForEachEdge(original, [&](unsigned char byte, std::uint32_t target) {
      AddEdge(clone, byte, target);
    });
    return clone;
  }

  std::uint32_t Find(std::uint32_t state, unsigned char byte) const {
    std::uint32_t e = states_[state].first_link;
    while (e != kNone && links_[e].byte != byte) e = links_[e].next;
    return e;
  }

  std::uint32_t Target(std::uint32_t state, unsigned char byte) const {
    const std::uint32_t e = Find(state, byte);
    return e == kNone ? kNone : links_[e].target;
  }

  void Retarget(std::uint32_t state, unsigned char byte, std::uint32_t target) {
    // The edge must exist, since Find()'s result is not checked here.
    links_[Find(state, byte)].target = target;
  }

  void AddEdge(std::uint32_t state, unsigned char byte, std::uint32_t target) {
    links_.push_back(Link{target, states_[state].first_link, byte});
    states_[state].first_link = static_cast<std::uint32_t>(links_.size() - 1);
  }

  std::vector<State> states_;
  std::vector<Link> links_;
  std::uint32_t last_ = 0;
};

}  // namespace

SubstringIndex::SubstringIndex(std::string_view text) {
  Builder builder(text.size());
  for (const char c : text) builder.Append(static_cast<unsigned char>(c));

  first_edge_.reserve(builder.StateCount() + 1);
  for (std::uint32_t state = 0; state < builder.StateCount(); ++state) {
    const auto begin = static_cast<std::uint32_t>(edges_.size());
    first_edge_.push_back(begin);
    builder.ForEachEdge(state, [&](unsigned char byte, std::uint32_t target) {
      edges_.push_back(Edge{target, byte});
    });
    // The lists run newest first; Contains() needs the bytes in unsigned order for its binary
    // search.
    std::sort(edges_.begin() + begin, edges_.end(),
              [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
  }
  // A closing offset, so that the last state's edges have an end too.
  first_edge_.push_back(static_cast<std::uint32_t>(edges_.size()));
}

// An empty needle is always contained.
bool SubstringIndex::Contains(std::string_view needle) const {
  std::uint32_t state = 0;
  for (const char c : needle) {
    const auto byte = static_cast<unsigned char>(c);
    const Edge* begin = edges_.data() + first_edge_[state];
    const Edge* end = edges_.data() + first_edge_[state + 1];
    const Edge* edge = std::lower_bound(
        begin, end, byte,
        [](const Edge& e, unsigned char b) { return e.byte < b; });
    if (edge == end || edge->byte != byte) return false;
    state = edge->target;
  }
  return true;
}

}  // namespace core::internal
