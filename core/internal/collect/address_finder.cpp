#include "core/internal/collect/address_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/internal/base/unicode_data.h"
#include "core/internal/base/utf8.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/collect/domain_rule.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/store/fold_hash.h"

namespace core::internal {
namespace {

// What each ASCII byte may be part of.
enum : std::uint8_t { kLocal = 1, kDomain = 2 };

constexpr std::array<std::uint8_t, 128> kAsciiRoles = [] {
  std::array<std::uint8_t, 128> roles{};
  for (int c = 0; c < 128; ++c) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                       (c >= 'a' && c <= 'z');
    if (alnum || c == '-' || c == '.') roles[c] = kLocal | kDomain;
  }
  for (const char c : std::string_view(".!#$%&'*+/=?^_`{|}~-")) {
    roles[static_cast<unsigned char>(c)] |= kLocal;
  }
  return roles;
}();

// For each byte: the ASCII byte a domain holds, folded to lower case; 0
// for an ASCII byte that ends a domain; kNonAscii for a byte that starts a
// character beyond ASCII.
constexpr std::uint8_t kNonAscii = 0x80;
constexpr std::array<std::uint8_t, 256> kFoldedDomainBytes = [] {
  std::array<std::uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x80) {
      folded[c] = kNonAscii;
    } else if ((kAsciiRoles[c] & kDomain) != 0) {
      folded[c] = static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
  }
  return folded;
}();

// For each byte: whether, read backwards from an "@", it ends the local
// part: an "@", or an ASCII byte that is no part of one.
constexpr std::array<bool, 256> kEndsLocalPart = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 0x80; ++c)
    ends[c] = c == '@' || (kAsciiRoles[c] & kLocal) == 0;
  return ends;
}();

// A character of address text and its size in bytes.
struct AddressCharacter {
  char32_t code;
  std::size_t size;
};

// The character at `at`: a complete, valid UTF-8 sequence where there is
// one, else the byte read as Windows-1252. REQUIRES: at < end.
AddressCharacter AddressCharacterAt(const char* at, const char* end) {
  const auto byte = static_cast<unsigned char>(*at);
  if (byte < 0x80) return {byte, 1};
  const Decoded utf8 = DecodeUtf8(std::string_view(
      at, std::min<std::size_t>(static_cast<std::size_t>(end - at), 4)));
  if (utf8.length != 0) return {utf8.code_point, utf8.length};
  return {Windows1252Character(byte), 1};
}

// Whether an address's local part may hold `c`.
bool InLocalPart(AddressCharacter c) {
  return c.code < 0x80 ? (kAsciiRoles[c.code] & kLocal) != 0
                       : (unicode::PropertiesOf(c.code) & unicode::kWord) != 0;
}

bool InDomainBeyondAscii(char32_t code) {
  return (unicode::PropertiesOf(code) & (unicode::kValid | unicode::kMapped)) !=
         0;
}

}  // namespace

bool SeparatesAddresses(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x80 && code != '@' && (kAsciiRoles[code] & kLocal) == 0;
}

const char* AddressDomains::LocalPartStart(const char* begin, const char* at) {
  // Back over bytes first: a separator is ASCII, so a character boundary
  // however the text reads. Then forwards over characters, as text reads.
  const char* limit =
      at - std::min(static_cast<std::size_t>(at - begin), kLocalSearch);
  const char* start = at;
  unsigned high_bits = 0;
  while (start > limit) {
    const auto byte = static_cast<unsigned char>(start[-1]);
    if (kEndsLocalPart[byte]) break;
    high_bits |= byte;
    --start;
  }
  if (high_bits < 0x80) {
    const auto size = static_cast<std::size_t>(at - start);
    return size == 0 || size > kMaxLocalPart ? nullptr : start;
  }
  std::size_t characters = 0;
  for (const char* p = start; p < at;) {
    const AddressCharacter c = AddressCharacterAt(p, at);
    p += c.size;
    characters = InLocalPart(c) ? characters + 1 : 0;
    if (characters == 0) start = p;
  }
  return characters == 0 || characters > kMaxLocalPart ? nullptr : start;
}

const std::string* AddressDomains::OneFormOf(std::string_view text) {
  Remembered& slot =
      remembered_[std::hash<std::string_view>()(text) % remembered_.size()];
  if (!slot.filled || slot.text != text) {
    slot.text.assign(text);
    slot.filled = true;
    // Less the dots and hyphens that end a sentence or a line.
    for (;;) {
      if (text.ends_with('.') || text.ends_with('-')) {
        text.remove_suffix(1);
      } else if (text.ends_with("\xE3\x80\x82") ||  // the full stops of
                 text.ends_with("\xEF\xBC\x8E") ||  // East Asian scripts
                 text.ends_with("\xEF\xBD\xA1")) {
        text.remove_suffix(3);
      } else {
        break;
      }
    }
    slot.form = DomainFormOfText(text);
  }
  return slot.form ? &*slot.form : nullptr;
}

AddressDomains::Labels AddressDomains::CheckLabels(std::string_view domain) {
  const char* const end = domain.data() + domain.size();
  const auto valid = [](const char* label, const char* label_end) {
    const auto size = static_cast<std::size_t>(label_end - label);
    return size != 0 && size <= kMaxLabel && *label != '-' &&
           label_end[-1] != '-';
  };
  // "xn--" stands for a label beyond ASCII; "--" in its third and fourth
  // place is rare enough to look for only once a label passed.
  const auto ace = [](const char* label, const char* label_end) {
    return label_end - label >= 4 && label[2] == '-' && label[3] == '-' &&
           label[0] == 'x' && label[1] == 'n';
  };
  bool any_ace = false;
  const char* label = domain.data();
  for (const char* p = label; p < end; ++p) {
    if (*p != '.') continue;
    if (!valid(label, p)) return Labels::kInvalid;
    any_ace |= ace(label, p);
    label = p + 1;
  }
  // At least one dot, and a last label that names a top-level domain.
  if (label == domain.data() || !valid(label, end)) return Labels::kInvalid;
  if (any_ace || ace(label, end)) return Labels::kAce;
  return IsTopLevelDomain(
             std::string_view(label, static_cast<std::size_t>(end - label)))
             ? Labels::kValid
             : Labels::kInvalid;
}

#if defined(__SSE2__)
namespace {

// What the kShortDomain bytes behind an "@" are, as bit masks: bit i
// stands for byte i.
struct DomainBytes {
  std::uint32_t domain;  // ASCII letters, digits, "." and "-"
  std::uint32_t capitals;
  std::uint32_t dots;
  std::uint32_t hyphens;
  std::uint32_t high;  // bytes of characters beyond ASCII
};

DomainBytes DomainBytesOf(const char* from) {
  // Signed compares: a byte beyond ASCII is below every ASCII one.
  const auto in = [](__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(low - 1)),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(high + 1)));
  };
  const auto bits = [](__m128i set) {
    return static_cast<std::uint32_t>(
        static_cast<std::uint16_t>(_mm_movemask_epi8(set)));
  };
  DomainBytes found{0, 0, 0, 0, 0};
  for (int i = 0; i < 32; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i dots = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const __m128i hyphens = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
    const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i domain =
        _mm_or_si128(_mm_or_si128(in(lower, 'a', 'z'), in(bytes, '0', '9')),
                     _mm_or_si128(dots, hyphens));
    found.domain |= bits(domain) << i;
    found.capitals |= bits(in(bytes, 'A', 'Z')) << i;
    found.dots |= bits(dots) << i;
    found.hyphens |= bits(hyphens) << i;
    found.high |= bits(bytes) << i;
  }
  return found;
}

}  // namespace

std::optional<AddressDomains::ShortDomain> AddressDomains::ReadShortDomain(
    const char* at, const char* end) {
  static_assert(kShortDomain == 32);
  const char* const from = at + 1;
  if (end - from < static_cast<std::ptrdiff_t>(kShortDomain)) {
    return std::nullopt;
  }
  const DomainBytes bytes = DomainBytesOf(from);
  const std::uint32_t others = ~bytes.domain;
  // Longer, or going on beyond ASCII.
  if (others == 0 || (bytes.high >> std::countr_zero(others) & 1) != 0) {
    return std::nullopt;
  }
  // Less the dots and hyphens that end a sentence or a line.
  const std::uint32_t read = (std::uint32_t{1} << std::countr_zero(others)) - 1;
  const std::uint32_t kept = read & ~(bytes.dots | bytes.hyphens);
  if (kept == 0) return ShortDomain{{}, false};
  const int size = 32 - std::countl_zero(kept);
  const std::uint32_t in_domain = (std::uint32_t{1} << size) - 1;
  const std::uint32_t dots = bytes.dots & in_domain;
  const std::uint32_t hyphens = bytes.hyphens & in_domain;
  if ((hyphens & hyphens >> 1) != 0) return std::nullopt;  // maybe "xn--"
  std::string_view domain(from, static_cast<std::size_t>(size));
  if ((bytes.capitals & in_domain) != 0) {
    FoldDomainInto(domain, domain_);
    domain = std::string_view(domain_, domain.size());
  }
  // Labels are never empty and never begin or end with "-"; the last one
  // names a top-level domain.
  const std::uint32_t starts = ((dots << 1) | 1) & in_domain;
  const std::uint32_t label_ends =
      (dots >> 1) | (std::uint32_t{1} << (size - 1));
  const int last_dot = 31 - std::countl_zero(dots);
  const bool valid =
      dots != 0 && (dots & starts) == 0 &&
      (hyphens & (starts | label_ends)) == 0 &&
      IsTopLevelDomain(domain.substr(static_cast<std::size_t>(last_dot) + 1));
  return ShortDomain{domain, valid};
}
#else
std::optional<AddressDomains::ShortDomain> AddressDomains::ReadShortDomain(
    const char*, const char*) {
  return std::nullopt;
}
#endif

std::optional<Address> AddressDomains::AddressAt(const char* begin,
                                                 const char* at,
                                                 const char* end,
                                                 bool open_after) {
  const char* const local_part = LocalPartStart(begin, at);
  if (local_part == nullptr) return std::nullopt;
  if (const std::optional<ShortDomain> short_domain =
          ReadShortDomain(at, end)) {
    if (!short_domain->valid) return std::nullopt;
    return Address{local_part, short_domain->domain};
  }
  const char* stop = at + 1;
  bool ascii = true;
  // An ASCII domain is read in place, and only one with capitals is folded
  // into domain_: most are lower case already, and a copy written byte by
  // byte makes the word loads that read it soon after wait for its stores.
  bool capitals = false;
  while (stop < end) {
    const auto byte = static_cast<unsigned char>(*stop);
    if (byte < 0x80) {
      const std::uint8_t folded = kFoldedDomainBytes[byte];
      if (folded == 0) break;
      capitals |= folded != byte;
      ++stop;
    } else {
      const AddressCharacter c = AddressCharacterAt(stop, end);
      if (!InDomainBeyondAscii(c.code)) break;
      ascii = false;
      stop += c.size;
    }
  }
  if (open_after && stop == end) return std::nullopt;
  if (ascii) {
    while (stop > at + 1 && (stop[-1] == '.' || stop[-1] == '-')) --stop;
    std::string_view domain(at + 1, static_cast<std::size_t>(stop - at - 1));
    if (domain.size() > kMaxAddressDomain) return std::nullopt;
    if (capitals) {
      FoldDomainInto(domain, domain_);
      domain = std::string_view(domain_, domain.size());
    }
    switch (CheckLabels(domain)) {
      case Labels::kInvalid:
        return std::nullopt;
      case Labels::kValid:
        return Address{local_part, domain};
      case Labels::kAce:
        break;  // one form for both spellings of a domain beyond ASCII
    }
  }
  const std::string* const form = OneFormOf(
      std::string_view(at + 1, static_cast<std::size_t>(stop - at - 1)));
  if (form == nullptr) return std::nullopt;
  const std::size_t last_dot = form->rfind('.');
  if (last_dot == std::string::npos ||
      !IsTopLevelDomain(std::string_view(*form).substr(last_dot + 1))) {
    return std::nullopt;
  }
  return Address{local_part, *form};
}

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

void AsciiLower(char* begin, char* end) {
  for (char* c = begin; c < end; ++c) *c = AsciiLower(*c);
}

// Whether `key`, an address as Keep() made it, is the address
// [local_part, at) and `domain`, the local parts compared without regard to
// ASCII case.
bool IsKeyOf(std::string_view key, const char* local_part, const char* at,
             std::string_view domain) {
  const auto local_size = static_cast<std::size_t>(at - local_part);
  if (key.size() != local_size + 1 + domain.size() ||
      key.substr(local_size + 1) != domain) {
    return false;
  }
  // Mostly the line repeats the address as it stood.
  if (std::memcmp(key.data(), local_part, local_size) == 0) return true;
  for (std::size_t i = 0; i < local_size; ++i) {
    if (AsciiLower(key[i]) != AsciiLower(local_part[i])) return false;
  }
  return true;
}

}  // namespace

bool AddressFinder::FirstInLine(const Address& address, const char* at) {
  const std::size_t few = std::min(seen_count_, kFewSeen);
  for (std::size_t i = 0; i < few; ++i) {
    if (IsKeyOf(KeyOfCopy(seen_few_[i]), address.local_part, at,
                address.domain)) {
      return false;
    }
  }
  // The few are compared as they stand; hashed, the local part is in
  // lower case.
  const bool hashed = seen_count_ >= kFewSeen;
  const Kept kept = Keep(address.local_part, at, address.domain, hashed);
  if (!hashed) {
    seen_few_[seen_count_++] = kept.key.data() - kKeptLength;
    return true;
  }
  if (!AddHashed(kept)) {
    Unkeep(kept);
    return false;
  }
  ++seen_count_;
  return true;
}

namespace {

// A slot: the occupied bit, then the place of the kept copy (64 GiB of
// copies at most), then the hash's top bits.
constexpr int kPlaceBits = 36;
constexpr int kTagShift = 1 + kPlaceBits;
constexpr std::uint64_t kPlaceMask = (std::uint64_t{1} << kPlaceBits) - 1;

std::uint64_t TaggedSlotOf(std::uint64_t hash) {
  return (hash >> kTagShift << kTagShift) | 1;
}
std::uint64_t PlaceIn(std::uint64_t slot) { return (slot >> 1) & kPlaceMask; }

}  // namespace

bool AddressFinder::AddHashed(const Kept& kept) {
  if ((hashed_count_ + 1) * 2 > hashed_slots_.size()) GrowHashed();
  const std::uint64_t hash = HashBytes(kept.key);
  const std::uint64_t tag = TaggedSlotOf(hash);
  const std::size_t mask = hashed_slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = hashed_slots_[i];
    if (slot == 0) {
      hashed_slots_[i] = tag | (kept.place << 1);
      ++hashed_count_;
      return true;
    }
    if (TaggedSlotOf(slot) == tag && KeptAt(PlaceIn(slot)) == kept.key) {
      return false;
    }
  }
}

void AddressFinder::GrowHashed() {
  std::vector<std::uint64_t> slots(
      std::max(kFewSlots, hashed_slots_.size() * 2), 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t slot : hashed_slots_) {
    if (slot == 0) continue;
    std::size_t i = HashBytes(KeptAt(PlaceIn(slot))) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  hashed_slots_ = std::move(slots);
}

std::string_view AddressFinder::KeptAt(std::uint64_t place) const {
  return KeyOfCopy(kept_blocks_[place / kKeptBlock].get() + place % kKeptBlock);
}

std::string_view AddressFinder::KeyOfCopy(const char* copy) {
  std::uint16_t size;
  std::memcpy(&size, copy, kKeptLength);
  return {copy + kKeptLength, size};
}

void AddressFinder::LetGoOfWideLine() {
  if (hashed_slots_.size() > kFewSlots) {
    std::vector<std::uint64_t>().swap(hashed_slots_);
  } else {
    std::fill(hashed_slots_.begin(), hashed_slots_.end(), 0);
  }
  hashed_count_ = 0;
  kept_blocks_.resize(1);
}

inline AddressFinder::Kept AddressFinder::Keep(const char* local_part,
                                               const char* at,
                                               std::string_view domain,
                                               bool lower_local_part) {
  const auto local_size = static_cast<std::size_t>(at - local_part);
  const std::size_t size = local_size + 1 + domain.size();
  // An address, a local part and a domain, is far smaller than a block.
  if (kept_blocks_.empty() || kept_used_ + kKeptLength + size > kKeptBlock) {
    kept_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kKeptBlock));
    kept_used_ = 0;
  }
  const std::uint64_t place =
      (kept_blocks_.size() - 1) * kKeptBlock + kept_used_;
  char* const copy = kept_blocks_.back().get() + kept_used_;
  const auto length = static_cast<std::uint16_t>(size);
  std::memcpy(copy, &length, kKeptLength);
  char* const key = copy + kKeptLength;
  std::memcpy(key, local_part, local_size + 1);  // with its "@"
  if (lower_local_part) AsciiLower(key, key + local_size);
  std::memcpy(key + local_size + 1, domain.data(), domain.size());
  kept_used_ += kKeptLength + size;
  return {{key, size}, place};
}

}  // namespace core::internal
