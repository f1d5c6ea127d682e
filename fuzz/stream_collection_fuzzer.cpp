// Random bytes through the streaming run, read in random chunks down to one
// byte, into a list that may refuse entries, against loading the same bytes
// and collecting over the loaded text, in one thread and in two with small
// pieces, and against collecting over the same lines added one by one: the
// same domains, the same refusal. In address mode, both runs against a
// plain model of the address rule, with the same counts.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/base/utf16_text.h"
#include "core/internal/base/windows_1252.h"
#include "core/internal/collect/address_finder.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/collect/text_collection.h"
#include "core/line_files.h"
#include "core/string_list.h"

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

using core::internal::AddressCharacter;

// The domain of the characters [begin, end), folded; empty when they break
// the rule.
std::string DomainOf(const std::vector<AddressCharacter>& chars,
                     std::size_t begin, std::size_t end) {
  std::string domain;
  for (std::size_t i = begin; i < end; ++i) {
    core::internal::AppendUtf8(core::internal::FoldCharacter(chars[i].code),
                               domain);
  }
  std::vector<std::string> labels(1);
  for (const char c : domain) {
    if (c == '.') {
      labels.emplace_back();
    } else {
      labels.back() += c;
    }
  }
  if (domain.size() > 253 || labels.size() < 2) return {};
  for (const std::string& label : labels) {
    if (label.empty() || label.size() > 63 || label.front() == '-' ||
        label.back() == '-') {
      return {};
    }
  }
  return core::internal::IsTopLevelDomain(labels.back()) ? domain : "";
}

// The domains of `line`'s addresses, each once, by the rule read plainly:
// every "@" with 1 to 64 local-part characters right before it and a valid
// domain right behind it.
std::set<std::string> AddressDomainsOf(std::string_view line) {
  std::vector<AddressCharacter> chars;
  for (const char* at = line.data(); at < line.data() + line.size();) {
    chars.push_back(
        core::internal::AddressCharacterAt(at, line.data() + line.size()));
    at += chars.back().size;
  }
  std::set<std::string> found;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k].code != '@') continue;
    std::size_t local = 0;
    while (local < k && core::internal::InLocalPart(chars[k - local - 1])) {
      ++local;
    }
    if (local == 0 || local > 64) continue;
    std::size_t end = k + 1;
    while (end < chars.size() && core::internal::InDomain(chars[end])) ++end;
    while (end > k + 1 &&
           (chars[end - 1].code == '.' || chars[end - 1].code == '-')) {
      --end;
    }
    const std::string domain = DomainOf(chars, k + 1, end);
    if (!domain.empty()) found.insert(domain);
  }
  return found;
}

// Whether address mode's exceptions leave `domain` out.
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
    if (!word.empty()) named.insert(core::internal::FoldDomainText(word));
    word.clear();
  }
  for (std::string rest = domain;;) {
    if (named.contains(rest)) return true;
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    rest.erase(0, dot + 1);
  }
}

// Each domain address mode collects from `lines`, with its count.
std::map<std::string, std::uint64_t> Collected(const core::StringList& lines,
                                               std::string_view exceptions) {
  std::map<std::string, std::uint64_t> counts;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    for (const std::string& domain : AddressDomainsOf(lines[i])) {
      if (!Excluded(domain, exceptions)) ++counts[domain];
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

// Address mode: the loaded lines and the stream, read in chunks, against
// the model. A text with a UTF-16 mark is read as UTF-16 when streamed, so
// it is compared apart.
void CheckAddressMode(const std::string& bytes, std::string_view exceptions,
                      std::size_t chunk) {
  if (core::internal::Utf16MarkOf(bytes) != core::internal::Utf16Mark::kNone) {
    return;
  }
  const core::CollectOptions addresses{.addresses = true};
  core::StringList lines;
  int fd = DescriptorOf(bytes);
  core::LoadLinesFromDescriptor(lines, fd, "x");
  close(fd);
  const auto model = model::Collected(lines, exceptions);

  constexpr auto kCounted = core::StringList::Counting::kTimesMet;
  constexpr std::size_t kAll = core::StringList::kMaxEntries;
  core::StringList loaded(core::StringList::Order::kSorted, kAll, kCounted);
  core::CollectDomains(lines, exceptions, loaded, addresses);
  model::CheckAgainst(model, loaded);

  core::StringList streamed(core::StringList::Order::kSorted, kAll, kCounted);
  fd = DescriptorOf(bytes);
  core::internal::CollectFromDescriptor(fd, "x", exceptions, streamed, chunk,
                                        {}, addresses);
  close(fd);
  model::CheckAgainst(model, streamed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t capacity =
      input.ConsumeBool() ? core::StringList::kMaxEntries
                          : input.ConsumeIntegralInRange<std::size_t>(0, 16);
  const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 600);
  // Small sizes, so that short inputs take the two-thread paths too.
  core::internal::TwoThreadRule rule;
  rule.least_text = 0;
  rule.least_chunk = input.ConsumeBool() ? 1 : SIZE_MAX;
  rule.piece = input.ConsumeIntegralInRange<std::size_t>(1, 600);
  const std::string exceptions = input.ConsumeRandomLengthString(32);
  const bool addresses = input.ConsumeBool();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  if (addresses) {
    CheckAddressMode(bytes, exceptions, chunk);
    return 0;
  }

  core::StringList lines;
  int fd = DescriptorOf(bytes);
  core::LoadLinesFromDescriptor(lines, fd, "x");
  close(fd);
  core::StringList expected(core::StringList::Order::kSorted, capacity);
  const bool expected_fits =
      Run([&] { core::CollectDomains(lines, exceptions, expected); });

  core::StringList streamed(core::StringList::Order::kSorted, capacity);
  fd = DescriptorOf(bytes);
  const bool streamed_fits = Run([&] {
    core::internal::CollectFromDescriptor(fd, "x", exceptions, streamed, chunk,
                                          rule);
  });
  close(fd);

  core::StringList split(core::StringList::Order::kSorted, capacity);
  const bool split_fits = Run([&] {
    core::internal::CollectFromList(lines, exceptions, split, {}, rule);
  });

  core::StringList added_lines;
  for (std::size_t i = 0; i < lines.Count(); ++i) added_lines.Add(lines[i]);
  core::StringList added(core::StringList::Order::kSorted, capacity);
  const bool added_fits =
      Run([&] { core::CollectDomains(added_lines, exceptions, added); });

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
