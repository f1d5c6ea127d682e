#ifndef DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_
#define DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/collect/domain_form.h"

// The rule of address mode, in one place: a line gives the domain of every
// address in it, wherever it stands (a CSV field, "Name <a@b.de>", a vCard,
// "mailto:"). An address is found from its "@" in one linear pass, with no
// backtracking:
//  - the local part, the characters right before the "@" that addresses
//    use (letters, marks and digits of any script, and
//    .!#$%&'*+/=?^_`{|}~-), is 1 to 64 characters long;
//  - the domain, right behind the "@", runs over the characters a domain
//    name may hold (letters, marks and digits that UTS #46 keeps or maps,
//    hyphens and dots), less a trailing dot or hyphen; in its one form
//    (DomainForm()) it is a valid domain name with a dot and a top-level
//    domain of the Public Suffix List last.
// A character is a complete UTF-8 sequence where there is one, else a
// Windows-1252 byte. Domains of ASCII only are folded on the way; the rest
// take the one form.
namespace core::internal {

inline constexpr std::size_t kMaxLocalPart = 64;  // characters
// How far back from an "@" its local part is looked for: far more than 64
// characters of any script take.
inline constexpr std::size_t kLocalSearch = 1024;

// Whether `byte` can stand in no address, so that text can be cut there
// without cutting an address: ASCII other than what local parts and
// domains use, and the line ends.
bool SeparatesAddresses(char byte);

// The address whose "@" is at `at`, in the line or part of a line
// [begin, end) that `at` lies in: where its local part starts, and its
// domain in its one form, in UTF-8; nullopt when no address stands there.
// `open_after` tells that the line goes on beyond `end` with text that
// will be read apart: an address reaching that far then counts as none.
// The view is valid until the next call.
struct Address {
  const char* local_part;
  std::string_view domain;
};
class AddressDomains {
 public:
  std::optional<Address> AddressAt(const char* begin, const char* at,
                                   const char* end, bool open_after);

 private:
  static const char* LocalPartStart(const char* begin, const char* at);
  // The one form of the domain `text`, which has characters beyond ASCII
  // or an "xn--" label; null when it is none. Valid until the next call.
  const std::string* OneFormOf(std::string_view text);
  // How the labels of an ASCII domain stand: valid, with a top-level
  // domain last; or with an "xn--" label, to be taken in the one form.
  enum class Labels { kInvalid, kValid, kAce };
  static Labels CheckLabels(std::string_view domain);
  // The domain behind the "@" at `at`, folded, and how its labels stand,
  // where it is ASCII, shorter than kShortDomain bytes and without "--",
  // and `end` lies kShortDomain bytes or more behind the "@": its bytes are
  // then told apart sixteen at a time. nullopt where the byte by byte read
  // must decide.
  struct ShortDomain {
    std::string_view domain;
    bool valid;
  };
  static constexpr std::size_t kShortDomain = 32;
  std::optional<ShortDomain> ReadShortDomain(const char* at, const char* end);

  char domain_[kMaxAddressDomain];
  // The one forms of domains met lately: lists name a domain again and
  // again, and Outlook's display name repeats it in the line.
  struct Remembered {
    bool filled = false;
    std::string text;
    std::optional<std::string> form;
  };
  std::array<Remembered, 64> remembered_;
};

// Finds the domains of a line's addresses, one for each distinct address
// of the line: Outlook's display-name column, which repeats the address,
// gives it once, and an "An:" field of 40 recipients 40 times. Local parts
// are compared without regard to ASCII case.
class AddressFinder {
 public:
  // Calls found(domain) for each new address whose "@" lies in [from, to)
  // of the part [begin, end) of the current line, which starts and ends
  // where the line does or next to a byte that SeparatesAddresses();
  // `open_after` as for AddressDomains. `domain` is valid during the call.
  template <typename Found>
  void FindBetween(const char* begin, const char* from, const char* to,
                   const char* end, Found&& found, bool open_after);

  template <typename Found>
  void Find(const char* begin, const char* end, Found&& found) {
    FindBetween(begin, begin, end, end, found, false);
  }

  // The same for the one "@" at `at`.
  template <typename Found>
  void FindAt(const char* begin, const char* at, const char* end, Found&& found,
              bool open_after) {
    const std::optional<Address> address =
        domains_.AddressAt(begin, at, end, open_after);
    if (address && FirstInLine(*address, at)) found(address->domain);
  }

  // Starts the next line.
  void EndLine() {
    const bool many = seen_count_ > kFewSeen;
    seen_count_ = 0;
    kept_used_ = 0;
    if (many) LetGoOfWideLine();
  }

 private:
  // Whether the current line names `address` for the first time;
  // remembers it.
  bool FirstInLine(const Address& address, const char* at);
  // A copy of an address, kept until the line ends or Unkeep(), and where
  // it lies in the kept blocks: the block's number and the place of the
  // copy's length, which comes before it.
  struct Kept {
    std::string_view key;
    std::uint64_t place;
  };
  // Keeps the address [local_part, at) and `domain`.
  Kept Keep(const char* local_part, const char* at, std::string_view domain,
            bool lower_local_part);
  void Unkeep(const Kept& kept) { kept_used_ -= kKeptLength + kept.key.size(); }
  std::string_view KeptAt(std::uint64_t place) const;
  // The key of the copy that starts at `copy`, with its length.
  static std::string_view KeyOfCopy(const char* copy);
  // Adds `kept` to the hashed addresses of the line; false when it was
  // there already.
  bool AddHashed(const Kept& kept);
  void GrowHashed();
  // Empties what a line of many addresses filled. A set grown by a wide
  // line is let go, not cleared: clearing costs its size, which every
  // later line would pay.
  void LetGoOfWideLine();

  AddressDomains domains_;
  // The line's addresses so far: a few compared one by one, the rest
  // hashed; their bytes in blocks that do not move, each after its length.
  // The few are their copies' starts: a key put together on the way would
  // be stored in pieces and loaded whole, which waits for the stores.
  // A line of a million addresses is common in an "An:" field's export, so
  // the hashed ones take 8 bytes a slot, at most half of them used: the
  // hash's top bits, set apart from an empty slot by the lowest, and the
  // place of the kept copy.
  static constexpr std::size_t kFewSeen = 16;
  static constexpr std::size_t kFewSlots = 2048;
  static constexpr std::size_t kKeptBlock = std::size_t{64} << 10;
  static constexpr std::size_t kKeptLength = 2;  // bytes of a copy's length
  const char* seen_few_[kFewSeen];
  std::size_t seen_count_ = 0;  // of the line's addresses
  std::vector<std::uint64_t> hashed_slots_;
  std::size_t hashed_count_ = 0;
  std::vector<std::unique_ptr<char[]>> kept_blocks_;
  std::size_t kept_used_ = 0;  // of the last block
};

template <typename Found>
void AddressFinder::FindBetween(const char* begin, const char* from,
                                const char* to, const char* end, Found&& found,
                                bool open_after) {
  for (const char* at = from; at < to; ++at) {
    at = static_cast<const char*>(
        std::memchr(at, '@', static_cast<std::size_t>(to - at)));
    if (at == nullptr) return;
    FindAt(begin, at, end, found, open_after);
  }
}

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_COLLECT_ADDRESS_FINDER_H_
