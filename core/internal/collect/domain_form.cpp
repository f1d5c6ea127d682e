#include "core/internal/collect/domain_form.h"

#include <algorithm>
#include <cstdint>

#include "core/internal/base/punycode.h"
#include "core/internal/base/unicode_data.h"
#include "core/internal/base/windows_1252.h"

namespace core::internal {
namespace {

using unicode::CombiningClassOf;
using unicode::PropertiesOf;

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint8_t kVirama = 9;

// Hangul syllables, composed and decomposed by the standard's algorithm.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161,
                   kTBase = 0x11A7;
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28,
                   kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

bool IsLdh(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Whether `c` stands in a label as it is.
bool IsValid(char32_t c) {
  return c < 0x80 ? IsLdh(c) : (PropertiesOf(c) & unicode::kValid) != 0;
}

// Appends the UTS #46 mapping of `text` to `mapped`; false at a code point
// that no domain holds.
bool Map(std::u32string_view text, std::u32string& mapped) {
  for (const char32_t c : text) {
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') {
        mapped += c + ('a' - 'A');
      } else if (IsLdh(c) || c == '.') {
        mapped += c;
      } else {
        return false;
      }
      continue;
    }
    const std::uint8_t properties = PropertiesOf(c);
    if ((properties & unicode::kValid) != 0) {
      mapped += c;
    } else if ((properties & unicode::kMapped) != 0) {
      mapped += unicode::MappingOf(c);
    } else {
      return false;
    }
  }
  return true;
}

void Decompose(char32_t c, std::u32string& out) {
  if (c >= kSBase && c < kSBase + kSCount) {
    const char32_t s = c - kSBase;
    out += kLBase + s / kNCount;
    out += kVBase + (s % kNCount) / kTCount;
    if (s % kTCount != 0) out += kTBase + s % kTCount;
    return;
  }
  const std::u32string_view parts = unicode::DecompositionOf(c);
  if (parts.empty()) {
    out += c;
  } else {
    out += parts;
  }
}

char32_t Compose(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase &&
      second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  if (first >= kSBase && first < kSBase + kSCount &&
      (first - kSBase) % kTCount == 0 && second > kTBase &&
      second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  return unicode::CompositionOf(first, second);
}

// `text` in Normalization Form C.
std::u32string Nfc(std::u32string_view text) {
  std::u32string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += c;
    } else {
      Decompose(c, out);
    }
  }
  // Canonical order: each run of non-starters sorted by combining class.
  for (std::size_t i = 0; i < out.size();) {
    if (CombiningClassOf(out[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && CombiningClassOf(out[end]) != 0) ++end;
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i),
                     out.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) {
                       return CombiningClassOf(a) < CombiningClassOf(b);
                     });
    i = end;
  }
  // Canonical composition.
  std::size_t starter = std::u32string::npos;
  std::size_t kept = 0;
  std::uint8_t last_class = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char32_t c = out[i];
    const std::uint8_t c_class = CombiningClassOf(c);
    if (starter != std::u32string::npos &&
        (kept == starter + 1 || (last_class != 0 && last_class < c_class))) {
      if (const char32_t composite = Compose(out[starter], c)) {
        out[starter] = composite;
        continue;
      }
    }
    if (c_class == 0) starter = kept;
    last_class = c_class;
    out[kept++] = c;
  }
  out.resize(kept);
  return out;
}

// RFC 5892, appendix A.1 and A.2: a joiner stands after a virama, and a
// non-joiner also between letters that join across it.
bool JoinersFit(std::u32string_view label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != kZeroWidthJoiner && label[i] != kZeroWidthNonJoiner) {
      continue;
    }
    if (i > 0 && CombiningClassOf(label[i - 1]) == kVirama) continue;
    if (label[i] == kZeroWidthJoiner) return false;
    std::size_t before = i;
    while (before > 0 &&
           unicode::JoiningOf(label[before - 1]) == unicode::kJoiningTransparent)
      --before;
    std::size_t after = i + 1;
    while (after < label.size() &&
           unicode::JoiningOf(label[after]) == unicode::kJoiningTransparent)
      ++after;
    if (before == 0 || after == label.size()) return false;
    const unicode::Joining left = unicode::JoiningOf(label[before - 1]);
    const unicode::Joining right = unicode::JoiningOf(label[after]);
    if ((left != unicode::kJoiningLeft && left != unicode::kJoiningDual) ||
        (right != unicode::kJoiningRight && right != unicode::kJoiningDual)) {
      return false;
    }
  }
  return true;
}

bool IsAscii(std::u32string_view label) {
  return std::all_of(label.begin(), label.end(),
                     [](char32_t c) { return c < 0x80; });
}

// The length of `label`'s ASCII form, checked label by label; 0 when it
// breaks a rule of labels.
std::size_t CheckedAsciiLength(std::u32string_view label) {
  if (label.empty() || label.size() > kMaxLabel || label.front() == '-' ||
      label.back() == '-' || (PropertiesOf(label.front()) & unicode::kMark)) {
    return 0;
  }
  if (IsAscii(label)) return label.size();
  if (!JoinersFit(label)) return 0;
  const std::size_t length = 4 + EncodePunycode(label).size();
  return length <= kMaxLabel ? length : 0;
}

// The label that the ASCII form `label` ("xn--" and Punycode) stands for,
// which must be valid as it is; nullopt when it is none.
std::optional<std::u32string> DecodedLabel(std::u32string_view label) {
  if (!IsAscii(label) || label.size() > kMaxLabel) return std::nullopt;
  const std::string ascii(label.begin() + 4, label.end());
  std::optional<std::u32string> decoded = DecodePunycode(ascii);
  // Only the one encoding of a label beyond ASCII stands for it.
  if (!decoded || IsAscii(*decoded) || EncodePunycode(*decoded) != ascii ||
      !std::all_of(decoded->begin(), decoded->end(), IsValid) ||
      Nfc(*decoded) != *decoded) {
    return std::nullopt;
  }
  return decoded;
}

}  // namespace

std::optional<std::string> DomainForm(std::u32string_view domain) {
  // No mapping shrinks text by more than its ignorable code points.
  if (domain.size() > 4 * kMaxAddressDomain) return std::nullopt;
  std::u32string mapped;
  if (!Map(domain, mapped)) return std::nullopt;
  const std::u32string normal = Nfc(mapped);
  std::string form;
  std::size_t ascii_length = 0;
  for (std::size_t start = 0; start <= normal.size();) {
    std::size_t end = normal.find(U'.', start);
    if (end == std::u32string::npos) end = normal.size();
    std::u32string_view label(normal.data() + start, end - start);
    std::optional<std::u32string> decoded;
    if (label.starts_with(U"xn--")) {
      decoded = DecodedLabel(label);
      if (!decoded) return std::nullopt;
      label = *decoded;
    }
    const std::size_t length = CheckedAsciiLength(label);
    if (length == 0) return std::nullopt;
    ascii_length += length + (start == 0 ? 0 : 1);
    if (ascii_length > kMaxAddressDomain) return std::nullopt;
    if (start != 0) form += '.';
    for (const char32_t c : label) AppendUtf8(c, form);
    start = end + 1;
  }
  return form;
}

std::optional<std::string> DomainFormOfText(std::string_view text) {
  return DomainForm(CodePointsOf(text));
}

std::string AsciiForm(std::string_view domain) {
  std::string ascii;
  for (std::size_t start = 0; start <= domain.size();) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    if (start != 0) ascii += '.';
    if (std::all_of(label.begin(), label.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      ascii += label;
    } else {
      ascii += "xn--" + EncodePunycode(CodePointsOf(label));
    }
    start = end + 1;
  }
  return ascii;
}

}  // namespace core::internal
