#include "core/internal/collect/domain_form.h"

#include <algorithm>
#include <cstdint>

#include "core/internal/base/punycode.h"
#include "core/internal/base/unicode_data.h"
#include "core/internal/base/utf8.h"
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

// Whether `text` is in NFC by the quick check: starters that stay alone.
bool IsPlainlyNfc(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) {
    return c < 0x80 || (PropertiesOf(c) & unicode::kNfcStarter) != 0;
  });
}

// `text` in Normalization Form C.
std::u32string Nfc(std::u32string_view text) {
  if (IsPlainlyNfc(text)) return std::u32string(text);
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
    while (before > 0 && unicode::JoiningOf(label[before - 1]) ==
                             unicode::kJoiningTransparent)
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

// The length of `label`'s ASCII form, or more where that is surely short
// enough; 0 when the label breaks a rule of labels.
std::size_t CheckedAsciiLength(std::u32string_view label) {
  if (label.empty() || label.size() > kMaxLabel || label.front() == '-' ||
      label.back() == '-' || (PropertiesOf(label.front()) & unicode::kMark)) {
    return 0;
  }
  const auto beyond = static_cast<std::size_t>(std::count_if(
      label.begin(), label.end(), [](char32_t c) { return c >= 0x80; }));
  if (beyond == 0) return label.size();
  if (!JoinersFit(label)) return 0;
  // Punycode spends at most 10 digits on a code point of a label this
  // short: encode only a label that might then be too long.
  const std::size_t at_most = 4 + (label.size() - beyond) + 1 + 10 * beyond;
  const std::size_t length =
      at_most <= kMaxLabel ? at_most : 4 + EncodePunycode(label).size();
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
  std::size_t ascii_length = 0;  // or more, as CheckedAsciiLength() tells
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
    if (start != 0) form += '.';
    for (const char32_t c : label) AppendUtf8(c, form);
    start = end + 1;
  }
  if (ascii_length > kMaxAddressDomain &&
      AsciiForm(form).size() > kMaxAddressDomain) {
    return std::nullopt;
  }
  return form;
}

namespace {

// What a check of a plain text found.
enum class Plain { kValid, kInvalid, kNotPlain };

// `text` with ASCII in lower case, in UTF-8, where each of its characters
// stands in a label as it is and NFC leaves it so wherever it stands: LDH
// ASCII, ".", and valid code points that are starters NFC keeps, none a
// joiner. Then no mapping and no normalization changes it; false else.
bool LowerPlain(std::string_view text, std::string& form) {
  form.clear();
  form.reserve(text.size() + text.size() / 2);
  constexpr std::uint8_t kPlain = unicode::kValid | unicode::kNfcStarter;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      const char32_t lower = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
      if (!IsLdh(lower) && lower != '.') return false;
      form += static_cast<char>(lower);
      ++at;
      continue;
    }
    const Decoded utf8 = DecodeUtf8(text.substr(at, 4));
    const char32_t c =
        utf8.length != 0 ? utf8.code_point : Windows1252Character(byte);
    if ((PropertiesOf(c) & kPlain) != kPlain || c == kZeroWidthJoiner ||
        c == kZeroWidthNonJoiner) {
      return false;
    }
    AppendUtf8(c, form);
    at += std::max<std::size_t>(utf8.length, 1);
  }
  return true;
}

// The rules of labels on a plain form, as CheckedAsciiLength() has them;
// kNotPlain where a label's ASCII form must be made to tell.
Plain CheckPlainLabels(std::string_view form) {
  std::size_t ascii_length = 0;
  for (std::size_t start = 0; start <= form.size();) {
    std::size_t end = form.find('.', start);
    if (end == std::string_view::npos) end = form.size();
    const std::string_view label = form.substr(start, end - start);
    if (label.starts_with("xn--")) return Plain::kNotPlain;
    if (label.empty() || label.front() == '-' || label.back() == '-') {
      return Plain::kInvalid;
    }
    if (static_cast<unsigned char>(label.front()) >= 0x80 &&
        (PropertiesOf(DecodeUtf8(label.substr(0, 4)).code_point) &
         unicode::kMark) != 0) {
      return Plain::kInvalid;
    }
    std::size_t characters = 0, beyond = 0;
    for (const char c : label) {
      const auto byte = static_cast<unsigned char>(c);
      characters += (byte & 0xC0) != 0x80;
      beyond += byte >= 0xC0;
    }
    if (characters > kMaxLabel) return Plain::kInvalid;
    std::size_t length = characters;
    if (beyond != 0) {
      length = 4 + (characters - beyond) + 1 + 10 * beyond;
      if (length > kMaxLabel) return Plain::kNotPlain;
    }
    ascii_length += length + (start == 0 ? 0 : 1);
    start = end + 1;
  }
  return ascii_length <= kMaxAddressDomain ? Plain::kValid : Plain::kNotPlain;
}

}  // namespace

std::optional<std::string> DomainFormOfText(std::string_view text) {
  // Most domains, umlauts and all, are plain: no mapping, no normalization.
  std::string form;
  if (LowerPlain(text, form)) {
    switch (CheckPlainLabels(form)) {
      case Plain::kValid:
        return form;
      case Plain::kInvalid:
        return std::nullopt;
      case Plain::kNotPlain:
        break;
    }
  }
  return DomainForm(CodePointsOf(text));
}

std::string AsciiForm(std::string_view domain) {
  std::string ascii;
  for (std::size_t start = 0; start <= domain.size();) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    if (start != 0) ascii += '.';
    if (std::all_of(label.begin(), label.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x80;
        })) {
      ascii += label;
    } else {
      ascii += "xn--" + EncodePunycode(CodePointsOf(label));
    }
    start = end + 1;
  }
  return ascii;
}

}  // namespace core::internal
