#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The rule of address mode, in one place: a line gives the domain of every
// address in it, wherever it stands (a CSV field, "Name <a@b.de>", a vCard,
// "mailto:"). An address is found from its "@" in one linear pass, with no
// backtracking:
//  - the local part, the characters right before the "@" that addresses
//    use (letters and digits of any script, and .!#$%&'*+/=?^_`{|}~-), is
//    1 to 64 characters long; it only decides that there is an address;
//  - the domain, right behind the "@", runs over letters of any script,
//    digits, hyphens and dots, less a trailing dot or hyphen; it has a dot,
//    labels of 1 to 63 bytes that neither start nor end with a hyphen, at
//    most 253 bytes, and a top-level domain of the Public Suffix List last.
// A character is a complete UTF-8 sequence where there is one, else a
// Windows-1252 byte. Domains are folded to lower case, non-ASCII letters
// included, and written as UTF-8, so that one domain from lines of either
// encoding is one entry.
namespace core::internal {

inline constexpr std::size_t kMaxLocalPart = 64;       // characters
inline constexpr std::size_t kMaxAddressDomain = 253;  // bytes
inline constexpr std::size_t kMaxLabel = 63;           // bytes

// A character of address text and its size in bytes.
struct AddressCharacter {
  char32_t code;
  std::size_t size;
};

// The character at `at`: a complete, valid UTF-8 sequence where there is
// one, else the byte read as Windows-1252. REQUIRES: at < end.
AddressCharacter AddressCharacterAt(const char* at, const char* end);

// Whether an address's local part may hold `c`; whether its domain may.
bool InLocalPart(AddressCharacter c);
bool InDomain(AddressCharacter c);

// The lower case of `code`, whatever the locale: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic, which cover the letters of Windows-1252
// and of European domains.
char32_t FoldCharacter(char32_t code);

// `text` folded as a domain is, without checking that it is one.
std::string FoldDomainText(std::string_view text);

// Whether `byte` can stand in no address, so that text can be cut there
// without cutting an address: ASCII other than what local parts and
// domains use, and the line ends.
bool SeparatesAddresses(char byte);

// The domain of the address whose "@" is at `at`, in the line or part of
// a line [begin, end) that `at` lies in, folded and in UTF-8; nullopt when
// no address stands there. `open_before` and `open_after` tell that the
// line goes on beyond `begin` or `end` with text that was or will be read
// apart: an address reaching that far then counts as none. The view is
// valid until the next call.
class AddressDomains {
 public:
  std::optional<std::string_view> DomainAt(const char* begin, const char* at,
                                           const char* end, bool open_before,
                                           bool open_after);

 private:
  bool HasLocalPart(const char* begin, const char* at, bool open_before) const;
  // Folds the domain [begin, end), which holds non-ASCII characters, into
  // `domain_`; false when it is too long.
  bool Fold(const char* begin, const char* end);
  static bool HasValidLabels(std::string_view domain);

  char domain_[kMaxAddressDomain];
  std::size_t domain_size_ = 0;
  std::string wide_;  // a domain with non-ASCII characters, folded
};

// Finds the domains of a line's addresses, each once a line, however often
// the line names it: Outlook's display-name column repeats the address.
class AddressFinder {
 public:
  // Calls found(domain) for each new domain of the addresses in the part
  // [begin, end) of the current line, which starts and ends where the line
  // does or next to a byte that SeparatesAddresses(); `open_before` and
  // `open_after` as for AddressDomains. `domain` is valid during the call.
  template <typename Found>
  void Find(const char* begin, const char* end, Found&& found,
            bool open_before = false, bool open_after = false);

  // Starts the next line.
  void EndLine() {
    seen_count_ = 0;
    if (!seen_many_.empty()) seen_many_.clear();
  }

 private:
  // Whether the current line gives `domain` for the first time; remembers
  // it.
  bool FirstInLine(std::string_view domain);

  AddressDomains domains_;
  // The line's domains so far: a few compared one by one, the rest hashed.
  static constexpr std::size_t kFewSeen = 16;
  std::string seen_few_[kFewSeen];
  std::size_t seen_count_ = 0;
  std::unordered_set<std::string> seen_many_;
};

template <typename Found>
void AddressFinder::Find(const char* begin, const char* end, Found&& found,
                         bool open_before, bool open_after) {
  for (const char* at = begin; at < end; ++at) {
    at = static_cast<const char*>(
        std::memchr(at, '@', static_cast<std::size_t>(end - at)));
    if (at == nullptr) return;
    const std::optional<std::string_view> domain =
        domains_.DomainAt(begin, at, end, open_before, open_after);
    if (domain && FirstInLine(*domain)) found(*domain);
  }
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_
