#include "core/internal/collect/address_finder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/internal/base/unicode_data.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/collect/known_domains.h"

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

bool InDomainBeyondAscii(char32_t code) {
  return (unicode::PropertiesOf(code) & (unicode::kValid | unicode::kMapped)) !=
         0;
}

bool IsDot(char32_t code) {
  return code == '.' || (code >= 0x80 && unicode::MappingOf(code) == U".");
}

}  // namespace

AddressCharacter AddressCharacterAt(const char* at, const char* end) {
  const auto byte = static_cast<unsigned char>(*at);
  if (byte < 0x80) return {byte, 1};
  const Decoded utf8 = DecodeUtf8(std::string_view(
      at, std::min<std::size_t>(static_cast<std::size_t>(end - at), 4)));
  if (utf8.length != 0) return {utf8.code_point, utf8.length};
  return {Windows1252Character(byte), 1};
}

bool InLocalPart(AddressCharacter c) {
  return c.code < 0x80 ? (kAsciiRoles[c.code] & kLocal) != 0
                       : (unicode::PropertiesOf(c.code) & unicode::kWord) != 0;
}

bool InDomain(AddressCharacter c) {
  return c.code < 0x80 ? (kAsciiRoles[c.code] & kDomain) != 0
                       : InDomainBeyondAscii(c.code);
}

bool SeparatesAddresses(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x80 && code != '@' && (kAsciiRoles[code] & kLocal) == 0;
}

const char* AddressDomains::LocalPartStart(const char* begin,
                                           const char* at) {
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

bool AddressDomains::TakeOneForm(const char* begin, const char* end) {
  codes_.clear();
  for (const char* p = begin; p < end;) {
    const AddressCharacter c = AddressCharacterAt(p, end);
    codes_ += c.code;
    p += c.size;
  }
  while (!codes_.empty() && (codes_.back() == '-' || IsDot(codes_.back()))) {
    codes_.pop_back();
  }
  std::optional<std::string> form = DomainForm(codes_);
  if (!form) return false;
  wide_ = std::move(*form);
  return true;
}

bool AddressDomains::HasValidLabels(std::string_view domain) {
  const char* const end = domain.data() + domain.size();
  const auto valid = [](const char* label, const char* label_end) {
    const auto size = static_cast<std::size_t>(label_end - label);
    return size != 0 && size <= kMaxLabel && *label != '-' &&
           label_end[-1] != '-';
  };
  const char* label = domain.data();
  for (const char* p = label; p < end; ++p) {
    if (*p != '.') continue;
    if (!valid(label, p)) return false;
    label = p + 1;
  }
  // At least one dot, and a last label that names a top-level domain.
  return label != domain.data() && valid(label, end) &&
         IsTopLevelDomain(
             std::string_view(label, static_cast<std::size_t>(end - label)));
}

std::optional<Address> AddressDomains::AddressAt(const char* begin,
                                                 const char* at,
                                                 const char* end,
                                                 bool open_after) {
  const char* const local_part = LocalPartStart(begin, at);
  if (local_part == nullptr) return std::nullopt;
  const char* stop = at + 1;
  bool ascii = true;
  // ASCII is folded on the way, into the room the longest domain takes:
  // first as long as it fits and no other character comes, then below.
  std::size_t size = 0;
  const char* const fits =
      end - stop > static_cast<std::ptrdiff_t>(kMaxAddressDomain)
          ? stop + kMaxAddressDomain
          : end;
  while (stop < fits) {
    const std::uint8_t folded =
        kFoldedDomainBytes[static_cast<unsigned char>(*stop)];
    if (folded == 0 || folded == kNonAscii) break;
    domain_[size++] = static_cast<char>(folded);
    ++stop;
  }
  while (stop < end) {
    const auto byte = static_cast<unsigned char>(*stop);
    if (byte < 0x80) {
      if ((kAsciiRoles[byte] & kDomain) == 0) break;
      if (size < kMaxAddressDomain) {
        domain_[size] =
            static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
      }
      ++size;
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
    while (stop > at + 1 && (stop[-1] == '.' || stop[-1] == '-')) {
      --stop;
      --size;
    }
    if (size > kMaxAddressDomain) return std::nullopt;
    const std::string_view domain(domain_, size);
    // "xn--" labels stand for a domain beyond ASCII: one form for both.
    if (domain.find("xn--") == std::string_view::npos) {
      if (!HasValidLabels(domain)) return std::nullopt;
      return Address{local_part, domain};
    }
  }
  if (!TakeOneForm(at + 1, stop)) return std::nullopt;
  const std::size_t last_dot = wide_.rfind('.');
  if (last_dot == std::string::npos ||
      !IsTopLevelDomain(std::string_view(wide_).substr(last_dot + 1))) {
    return std::nullopt;
  }
  return Address{local_part, wide_};
}

bool AddressFinder::FirstInLine(const Address& address, const char* at) {
  key_.clear();
  for (const char* p = address.local_part; p < at; ++p) {
    const char c = *p;
    key_ += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  key_ += '@';
  key_ += address.domain;
  const std::size_t few = std::min(seen_count_, kFewSeen);
  for (std::size_t i = 0; i < few; ++i) {
    if (seen_few_[i] == key_) return false;
  }
  if (seen_count_ < kFewSeen) {
    seen_few_[seen_count_++] = key_;
    return true;
  }
  if (seen_many_.contains(key_)) return false;
  seen_many_.insert(Keep(key_));
  return true;
}

std::string_view AddressFinder::Keep(std::string_view key) {
  // A key, a local part and a domain, is far smaller than a block.
  if (kept_blocks_.empty() || kept_used_ + key.size() > kKeptBlock) {
    kept_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kKeptBlock));
    kept_used_ = 0;
  }
  char* const at = kept_blocks_.back().get() + kept_used_;
  std::memcpy(at, key.data(), key.size());
  kept_used_ += key.size();
  return {at, key.size()};
}

}  // namespace core::internal
