#include "core/internal/collect/address_finder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Whether the non-ASCII `code` is a letter an address may hold: anything
// but the Latin-1 signs, punctuation and symbols (quotation marks, dashes,
// the no-break space, the euro sign), and private use.
bool IsLetter(char32_t code) {
  if (code < 0xC0) return code == 0xAA || code == 0xB5 || code == 0xBA;
  if (code == 0xD7 || code == 0xF7) return false;
  constexpr std::pair<char32_t, char32_t> kNotLetters[] = {
      {0x2000, 0x2BFF}, {0x3000, 0x303F}, {0xE000, 0xF8FF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20},
      {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF},
  };
  return std::none_of(std::begin(kNotLetters), std::end(kNotLetters),
                      [code](const auto& range) {
                        return code >= range.first && code <= range.second;
                      });
}

// How far back from an "@" its local part is looked for: far more than
// 64 characters of any script take.
constexpr std::size_t kLocalSearch = 1024;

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
  return c.code < 0x80 ? (kAsciiRoles[c.code] & kLocal) != 0 : IsLetter(c.code);
}

bool InDomain(AddressCharacter c) {
  return c.code < 0x80 ? (kAsciiRoles[c.code] & kDomain) != 0
                       : IsLetter(c.code);
}

char32_t FoldCharacter(char32_t code) {
  if (code >= 'A' && code <= 'Z') return code + 32;
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
  if (code == 0x178) return 0xFF;
  if (code == 0x130) return code;  // the dotted I has no single lower case
  if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177)) {
    return code | 1;
  }
  if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) {
    return (code & 1) != 0 ? code + 1 : code;
  }
  if (code >= 0x391 && code <= 0x3AB && code != 0x3A2) return code + 0x20;
  if (code == 0x386) return 0x3AC;
  if (code >= 0x388 && code <= 0x38A) return code + 0x25;
  if (code == 0x38C) return 0x3CC;
  if (code == 0x38E || code == 0x38F) return code + 0x3F;
  if (code >= 0x410 && code <= 0x42F) return code + 0x20;
  if (code >= 0x400 && code <= 0x40F) return code + 0x50;
  return code;
}

std::string FoldDomainText(std::string_view text) {
  std::string folded;
  for (const char* p = text.data(); p < text.data() + text.size();) {
    const AddressCharacter c = AddressCharacterAt(p, text.data() + text.size());
    AppendUtf8(FoldCharacter(c.code), folded);
    p += c.size;
  }
  return folded;
}

bool SeparatesAddresses(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x80 && code != '@' && (kAsciiRoles[code] & kLocal) == 0;
}

bool AddressDomains::HasLocalPart(const char* begin, const char* at,
                                  bool open_before) const {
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
  const bool ascii = high_bits < 0x80;
  std::size_t run = static_cast<std::size_t>(at - start);
  bool from_start = true;
  if (!ascii) {
    run = 0;
    for (const char* p = start; p < at;) {
      const AddressCharacter c = AddressCharacterAt(p, at);
      run = InLocalPart(c) ? run + 1 : 0;
      from_start = from_start && run != 0;
      p += c.size;
    }
  }
  if (run == 0 || run > kMaxLocalPart) return false;
  return !(open_before && from_start && start == begin);
}

bool AddressDomains::Fold(const char* begin, const char* end) {
  wide_.clear();
  for (const char* p = begin; p < end;) {
    const AddressCharacter c = AddressCharacterAt(p, end);
    AppendUtf8(FoldCharacter(c.code), wide_);
    if (wide_.size() > kMaxAddressDomain) return false;
    p += c.size;
  }
  domain_size_ = wide_.size();
  std::memcpy(domain_, wide_.data(), domain_size_);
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

std::optional<std::string_view> AddressDomains::DomainAt(const char* begin,
                                                         const char* at,
                                                         const char* end,
                                                         bool open_before,
                                                         bool open_after) {
  if (!HasLocalPart(begin, at, open_before)) return std::nullopt;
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
      if (!IsLetter(c.code)) break;
      ascii = false;
      stop += c.size;
    }
  }
  if (open_after && stop == end) return std::nullopt;
  while (stop > at + 1 && (stop[-1] == '.' || stop[-1] == '-')) {
    --stop;
    --size;
  }
  if (ascii) {
    if (size > kMaxAddressDomain) return std::nullopt;
    domain_size_ = size;
  } else if (!Fold(at + 1, stop)) {
    return std::nullopt;
  }
  const std::string_view domain(domain_, domain_size_);
  if (!HasValidLabels(domain)) return std::nullopt;
  return domain;
}

bool AddressFinder::FirstInLine(std::string_view domain) {
  const std::size_t few = std::min(seen_count_, kFewSeen);
  for (std::size_t i = 0; i < few; ++i) {
    if (seen_few_[i] == domain) return false;
  }
  if (seen_count_ < kFewSeen) {
    seen_few_[seen_count_++].assign(domain);
    return true;
  }
  return seen_many_.emplace(domain).second;
}

}  // namespace core::internal
