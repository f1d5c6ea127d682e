// Random bytes through the streaming run, read in random chunks down to one
// byte, into a list that may refuse entries, against loading the same bytes
// and collecting over the loaded text, in one thread and in several with small
// pieces, and against collecting over the same lines added one by one: the
// same domains, the same refusal; grouped or not. In address mode, both
// runs against a plain model of the address rule, written on ICU, with the
// same counts, and grouped by libpsl; files that address mode reads by
// their shape (gzip, UTF-16, contact cards, mail, JSON) are compared
// between the stream and the load.

#include <fuzzer/FuzzedDataProvider.h>
#include <libpsl.h>
#include <sys/mman.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uidna.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/collect/text_collection.h"
#include "core/line_files.h"
#include "core/string_list.h"
#include "fuzz/file_signatures.h"
#include "tests/support/idna_oracle.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int DescriptorOf(const std::string& bytes) {
  const int fd = memfd_create("addresses", MFD_CLOEXEC);
  Check(fd >= 0);
  Check(write(fd, bytes.data(), bytes.size()) ==
        static_cast<ssize_t>(bytes.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Runs `collect`; false when its list refused an entry.
template <typename Collect>
bool Run(Collect collect) {
  try {
    collect();
  } catch (const core::Failure&) {
    return false;
  }
  return true;
}

namespace model {

// The model reads characters, cases and domain names through ICU alone:
// nothing of the code it checks.

// ICU's form of `name`; "" where it is none.
std::string IcuForm(const std::string& name) {
  static const test::IcuIdna icu;
  return icu.Form(name);
}

bool IsLetterMarkDigit(UChar32 c) {
  return (U_MASK(u_charType(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) !=
         0;
}

bool IsFullStop(UChar32 c) {
  return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

// ICU's form of `c` between two letters: "ab" where UTS #46 maps it onto
// nothing, "" where it refuses it.
const std::string& FormBetweenLetters(UChar32 c) {
  static std::map<UChar32, std::string> known;
  const auto [at, added] = known.emplace(c, "");
  if (added) {
    std::string name = "a";
    char bytes[4];
    int32_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, c);
    name.append(bytes, static_cast<std::size_t>(size));
    name += "b";
    at->second = IcuForm(name);
  }
  return at->second;
}

// Whether UTS #46 drops `c`, an invisible character such as the soft
// hyphen: where it stands, no domain goes on.
bool MappedToNothing(UChar32 c) {
  return c >= 0x80 && !IsFullStop(c) && FormBetweenLetters(c) == "ab";
}

// Whether a domain holds `c`: a letter, mark or digit that UTS #46 keeps
// or maps onto letters, marks and digits IDNA2008 allows (not onto
// nothing), a full stop or a joiner; of ASCII, letters, digits, "-", ".".
bool InDomain(UChar32 c) {
  if (c < 0x80) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  }
  if (IsFullStop(c) || c == 0x200C || c == 0x200D) return true;
  const std::string& form = FormBetweenLetters(c);
  return IsLetterMarkDigit(c) && !form.empty() && !MappedToNothing(c) &&
         !test::HasRefused(form);
}

bool InLocalPart(UChar32 c) {
  if (c < 0x80) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view(".!#$%&'*+/=?^_`{|}~-")
                   .find(static_cast<char>(c)) != std::string_view::npos;
  }
  return IsLetterMarkDigit(c);
}

// A character of the line: where its bytes start, and its code point, of
// UTF-8 where the bytes are, else of Windows-1252.
struct Character {
  std::size_t at;
  UChar32 code;
};

UChar32 Windows1252(unsigned char byte) {
  static UConverter* const converter = [] {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* made = ucnv_open("windows-1252", &error);
    Check(U_SUCCESS(error));
    return made;
  }();
  UChar out[2];
  UErrorCode error = U_ZERO_ERROR;
  const char in = static_cast<char>(byte);
  const int32_t size = ucnv_toUChars(converter, out, 2, &in, 1, &error);
  return U_SUCCESS(error) && size == 1 ? out[0] : 0xFFFD;
}

std::vector<Character> CharactersOf(std::string_view line) {
  std::vector<Character> chars;
  for (int32_t at = 0; at < static_cast<int32_t>(line.size());) {
    const int32_t start = at;
    UChar32 c;
    U8_NEXT(line.data(), at, static_cast<int32_t>(line.size()), c);
    if (c < 0) {
      at = start + 1;
      c = Windows1252(static_cast<unsigned char>(line[start]));
    }
    chars.push_back({static_cast<std::size_t>(start), c});
  }
  return chars;
}

// The domain of the characters [begin, end) in ICU's form; empty when it is
// no domain of at least two labels under a known top-level domain.
std::string DomainOf(const std::vector<Character>& chars, std::size_t begin,
                     std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    char bytes[4];
    int32_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, chars[i].code);
    text.append(bytes, static_cast<std::size_t>(size));
  }
  const std::string form = IcuForm(text);
  const std::size_t dot = form.rfind('.');
  if (form.empty() || test::HasRefused(form) || dot == std::string::npos)
    return {};
  return core::internal::IsTopLevelDomain(form.substr(dot + 1)) ? form : "";
}

// The domain of each distinct address of `line`, by the rule read plainly:
// every "@" with 1 to 64 local-part characters right before it and a valid
// domain right behind it; an address is its local part, without regard to
// ASCII case, and its domain.
std::vector<std::string> AddressDomainsOf(std::string_view line) {
  const std::vector<Character> chars = CharactersOf(line);
  std::set<std::string> addresses;
  std::vector<std::string> found;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k].code != '@') continue;
    std::size_t local = 0;
    while (local < k && InLocalPart(chars[k - local - 1].code)) ++local;
    if (local == 0 || local > 64) continue;
    std::size_t end = k + 1;
    while (end < chars.size() && InDomain(chars[end].code)) ++end;
    while (end > k + 1 &&
           (IsFullStop(chars[end - 1].code) || chars[end - 1].code == '-')) {
      --end;
    }
    const std::string domain = DomainOf(chars, k + 1, end);
    if (domain.empty()) continue;
    std::string address(
        line.substr(chars[k - local].at, chars[k].at - chars[k - local].at));
    for (char& c : address) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (addresses.insert(address + "@" + domain).second) {
      found.push_back(domain);
    }
  }
  return found;
}

// Whether address mode's exceptions leave `domain` out: each name in ICU's
// form, after what people type around it; a name with a character that
// UTS #46 drops names no domain, as that character would end it in a line.
bool Excluded(const std::string& domain, std::string_view exceptions) {
  std::set<std::string> named;
  std::string word;
  for (const char c : std::string(exceptions) + " ") {
    if (std::string_view(" \t,;\r\n").find(c) == std::string_view::npos) {
      word += c;
      continue;
    }
    while (!word.empty() &&
           std::string_view("@*.").find(word[0]) != std::string_view::npos) {
      word.erase(0, 1);
    }
    while (!word.empty() && word.back() == '.') word.pop_back();
    std::string text;
    bool dropped = false;
    for (const Character& c : CharactersOf(word)) {
      char bytes[4];
      int32_t size = 0;
      U8_APPEND_UNSAFE(bytes, size, c.code);
      text.append(bytes, static_cast<std::size_t>(size));
      dropped = dropped || MappedToNothing(c.code);
    }
    const std::string form = IcuForm(text);
    if (!word.empty() && !dropped && !form.empty() && !test::HasRefused(form))
      named.insert(form);
    word.clear();
  }
  for (std::string rest = domain;;) {
    if (named.contains(rest)) return true;
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    rest.erase(0, dot + 1);
  }
}

// The registrable domain of `domain` by libpsl, reading the same list; the
// domain itself where it has none.
std::string Grouped(const std::string& domain) {
  static psl_ctx_t* const psl = psl_load_file(DOMAINSAMMLER_PSL);
  Check(psl != nullptr);
  const char* registrable = psl_registrable_domain(psl, domain.c_str());
  return registrable != nullptr ? registrable : domain;
}

// Each domain address mode collects from `lines`, with its count; grouped,
// each found domain that the exceptions leave in counts for its
// registrable domain.
std::map<std::string, std::uint64_t> Collected(const core::StringList& lines,
                                               std::string_view exceptions,
                                               bool group) {
  std::map<std::string, std::uint64_t> counts;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    for (const std::string& domain : AddressDomainsOf(lines[i])) {
      if (Excluded(domain, exceptions)) continue;
      ++counts[group ? Grouped(domain) : domain];
    }
  }
  return counts;
}

void CheckAgainst(const std::map<std::string, std::uint64_t>& model,
                  const core::StringList& list) {
  Check(list.Count() == model.size());
  std::size_t i = 0;
  for (const auto& [domain, count] : model) {
    Check(list[i] == domain && list.TimesMet(i) == count);
    ++i;
  }
}

}  // namespace model

// Whether address mode may read `bytes` by a shape rather than as lines:
// compressed, UTF-16, contact cards, directory exports, mail or JSON. Told
// broadly: a colon or an opening bracket up front, a gzip or UTF-16 start,
// or NUL bytes in nearly every other byte.
bool MayHaveShape(std::string_view bytes) {
  const std::string_view first = bytes.substr(0, 4096);
  const std::size_t start = first.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first.find(':') != std::string_view::npos ||
         (start != std::string_view::npos &&
          (first[start] == '[' || first[start] == '{')) ||
         first.starts_with("\x1F\x8B") || first.starts_with("\xFF\xFE") ||
         first.starts_with("\xFE\xFF") ||
         std::count(first.begin(), first.end(), '\0') * 5 >=
             static_cast<std::ptrdiff_t>(first.size()) * 2;
}

constexpr auto kCounted = core::StringList::Counting::kTimesMet;
constexpr std::size_t kAll = core::StringList::kMaxEntries;

// Whether `a` and `b` hold the same entries, met as often.
bool SameCounts(const core::StringList& a, const core::StringList& b) {
  if (a.Count() != b.Count()) return false;
  for (std::size_t i = 0; i < a.Count(); ++i) {
    if (a[i] != b[i] || a.TimesMet(i) != b.TimesMet(i)) return false;
  }
  return true;
}

// Address mode: the stream, read in chunks, and the loaded lines collected
// in runs, both in parallel as `rule` lets them, against the file loaded
// as the window loads it and its lines collected in one thread; that
// against the model, where the text is lines, a NUL byte ending one.
void CheckAddressMode(const std::string& bytes, std::string_view exceptions,
                      std::size_t chunk,
                      const core::internal::ParallelRule& rule, bool group) {
  const core::CollectOptions addresses{.addresses = true, .group = group};
  core::StringList streamed(core::StringList::Order::kSorted, kAll, kCounted);
  int fd = DescriptorOf(bytes);
  core::internal::CollectFromDescriptor(fd, "x", exceptions, streamed, chunk,
                                        rule, addresses);
  close(fd);

  core::StringList lines;
  fd = DescriptorOf(bytes);
  core::LoadLinesFromFile(lines, "/proc/self/fd/" + std::to_string(fd),
                          core::Progress(), true);
  close(fd);
  core::StringList loaded(core::StringList::Order::kSorted, kAll, kCounted);
  core::CollectDomains(lines, exceptions, loaded, addresses);
  core::StringList split(core::StringList::Order::kSorted, kAll, kCounted);
  core::internal::CollectFromList(lines, exceptions, split, {}, rule,
                                  addresses);
  Check(SameCounts(loaded, streamed) && SameCounts(loaded, split));
  if (MayHaveShape(bytes)) return;

  std::string text = bytes;
  std::replace(text.begin(), text.end(), '\0', '\n');
  core::StringList model_lines;
  core::LoadLinesFromText(model_lines, text);
  model::CheckAgainst(model::Collected(model_lines, exceptions, group), loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t capacity =
      input.ConsumeBool() ? core::StringList::kMaxEntries
                          : input.ConsumeIntegralInRange<std::size_t>(0, 16);
  const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 600);
  // Small sizes, so that short inputs take the parallel paths too; two
  // threads to one per shard, taken from the piece size so that the
  // corpus keeps its meaning.
  core::internal::ParallelRule rule;
  rule.least_text = 0;
  rule.least_chunk = input.ConsumeBool() ? 1 : SIZE_MAX;
  rule.piece = input.ConsumeIntegralInRange<std::size_t>(1, 600);
  rule.threads = 2 + static_cast<int>(rule.piece % 7);
  const std::string exceptions = input.ConsumeRandomLengthString(32);
  const bool addresses = input.ConsumeBool();
  const core::CollectOptions options{.group = input.ConsumeBool()};
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  if (fuzz::BeginsWorkbook(bytes)) return 0;
  if (addresses) {
    CheckAddressMode(bytes, exceptions, chunk, rule, options.group);
    return 0;
  }

  core::StringList lines;
  int fd = DescriptorOf(bytes);
  core::LoadLinesFromDescriptor(lines, fd, "x");
  close(fd);
  core::StringList expected(core::StringList::Order::kSorted, capacity);
  const bool expected_fits =
      Run([&] { core::CollectDomains(lines, exceptions, expected, options); });

  core::StringList streamed(core::StringList::Order::kSorted, capacity);
  fd = DescriptorOf(bytes);
  const bool streamed_fits = Run([&] {
    core::internal::CollectFromDescriptor(fd, "x", exceptions, streamed, chunk,
                                          rule, options);
  });
  close(fd);

  core::StringList split(core::StringList::Order::kSorted, capacity);
  const bool split_fits = Run([&] {
    core::internal::CollectFromList(lines, exceptions, split, {}, rule,
                                    options);
  });

  core::StringList added_lines;
  for (std::size_t i = 0; i < lines.Count(); ++i) added_lines.Add(lines[i]);
  core::StringList added(core::StringList::Order::kSorted, capacity);
  const bool added_fits = Run(
      [&] { core::CollectDomains(added_lines, exceptions, added, options); });

  for (const core::StringList* other : {&streamed, &added, &split}) {
    Check(other->Count() == expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i) {
      Check((*other)[i] == expected[i]);
    }
  }
  Check(streamed_fits == expected_fits && added_fits == expected_fits &&
        split_fits == expected_fits);
  return 0;
}
