// Random bytes through the streaming run, read in random chunks down to one
// byte, into a list that may refuse entries, against loading the same bytes
// and collecting over the loaded text, in one thread and in two with small
// pieces, and against collecting over the same lines added one by one: the
// same domains, the same refusal.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/domain_collection.h"
#include "core/failure.h"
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
  const std::string bytes = input.ConsumeRemainingBytesAsString();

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
