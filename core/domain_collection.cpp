#include "core/domain_collection.h"

#include <cstring>
#include <new>

#include "core/failure.h"
#include "core/messages.h"
#include "core/substring_index.h"

namespace core {
namespace {

// The raw text behind the first "@" of `line`, cut to kMaxDomainLength.
std::optional<std::string_view> RawDomain(std::string_view line) {
  const void* at = std::memchr(line.data(), '@', line.size());
  if (at == nullptr) return std::nullopt;
  const std::size_t start = static_cast<const char*>(at) - line.data() + 1;
  return line.substr(start, kMaxDomainLength);
}

// Folds "A".."Z" to "a".."z" into `out`, whatever the locale; every other
// byte stays.
std::string_view FoldAsciiInto(std::string_view raw, char* out) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    out[i] = static_cast<char>(static_cast<unsigned>(byte - 'A') < 26u ? byte + ('a' - 'A') : byte);
  }
  return {out, raw.size()};
}

}  // namespace

std::optional<std::string> ExtractDomain(std::string_view line) {
  const std::optional<std::string_view> raw = RawDomain(line);
  if (!raw) return std::nullopt;
  char folded[kMaxDomainLength];
  return std::string(FoldAsciiInto(*raw, folded));
}

void CollectDomains(const StringList& addresses, std::string_view exceptions,
                    StringList& result) {
  try {
    const SubstringIndex excluded(exceptions);
    const std::size_t count = addresses.Count();
    char folded[kMaxDomainLength];
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::string_view> raw = RawDomain(addresses[i]);
      if (!raw) continue;
      const std::string_view domain = FoldAsciiInto(*raw, folded);
      // Both tests only read, so asking the cheap one first gives the same
      // result as the order a user would think of.
      if (result.Contains(domain)) continue;
      if (!domain.empty() && excluded.Contains(domain)) continue;
      result.Add(domain);
    }
  } catch (const std::bad_alloc&) {
    throw Failure(std::string(messages::kOutOfMemory));
  }
}

}  // namespace core
