#ifndef DOMAINSAMMLER_CORE_INTERNAL_STORE_FOLD_HASH_H_
#define DOMAINSAMMLER_CORE_INTERNAL_STORE_FOLD_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace core::internal {

// Eight bytes at a time: the hash of a string list's entries, and the ASCII
// folding of domains, done together so that each domain is read once.

// `word` with each byte "A".."Z" raised to "a".."z"; other bytes, those
// above 127 among them, stay.
inline std::uint64_t FoldWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t low7 = word & ~kHighs;
  const std::uint64_t from_a = low7 + kOnes * (0x80 - 'A');
  const std::uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);
  const std::uint64_t upper = from_a & ~past_z & ~word & kHighs;
  return word | (upper >> 2);
}

// Mixes one word into the running hash.
inline std::uint64_t MixWord(std::uint64_t hash, std::uint64_t word) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 32);
}

// Spreads every bit of the hash over its low bits, which pick the slot.
inline std::uint64_t FinishHash(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCD;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53;
  return hash ^ (hash >> 33);
}

// The `left` (1 to 7) bytes at `in` as a little-endian word, the rest zero,
// as memcpy() into a zeroed word gives them. Built from two loads that may
// overlap, each of which the processor forwards from the stores before it;
// bytes stored one by one and loaded as a word would stall it.
inline std::uint64_t TailWord(const char* in, std::size_t left) {
  const auto load = [in]<typename Word>(std::size_t at, Word) {
    Word word;
    std::memcpy(&word, in + at, sizeof word);
    return std::uint64_t{word};
  };
  if (left >= 4) {
    return load(0, std::uint32_t{}) |
           (load(left - 4, std::uint32_t{}) << (8 * (left - 4)));
  }
  if (left >= 2) {
    return load(0, std::uint16_t{}) |
           (load(left - 2, std::uint16_t{}) << (8 * (left - 2)));
  }
  return static_cast<unsigned char>(in[0]);
}

// Copies `text` to `out` (with room for text.size() bytes), folding ASCII
// letters when `fold`, and returns the hash of what was written: the same
// as HashBytes() of the copy.
template <bool kFold>
inline std::uint64_t CopyAndHash(std::string_view text, char* out) {
  const char* in = text.data();
  std::size_t left = text.size();
  std::uint64_t hash = text.size();
  for (; left >= 8; left -= 8, in += 8, out += 8) {
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    if constexpr (kFold) word = FoldWord(word);
    std::memcpy(out, &word, 8);
    hash = MixWord(hash, word);
  }
  if (left > 0) {
    std::uint64_t word = TailWord(in, left);
    if constexpr (kFold) word = FoldWord(word);
    std::memcpy(out, &word, left);
    hash = MixWord(hash, word);
  }
  return FinishHash(hash);
}

// The hash of `text`, without copying it.
inline std::uint64_t HashBytes(std::string_view text) {
  const char* in = text.data();
  std::size_t left = text.size();
  std::uint64_t hash = text.size();
  for (; left >= 8; left -= 8, in += 8) {
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    hash = MixWord(hash, word);
  }
  if (left > 0) {
    hash = MixWord(hash, TailWord(in, left));
  }
  return FinishHash(hash);
}

// Whether the `size` bytes at `a` and `b` are equal. Inline and a word at a
// time, since most entries are short and a library call costs more than
// comparing them.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  const auto word_at = [](const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  };
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (word_at(a + i) != word_at(b + i)) return false;
  }
  // The last eight bytes, which may overlap the words compared above.
  return word_at(a + size - 8) == word_at(b + size - 8);
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_STORE_FOLD_HASH_H_
