// One or more collection runs over random lines and exceptions texts, into
// a result list that may refuse entries, against a model written straight
// from the rules: first "@", 255 bytes, ASCII folding, substring exceptions,
// no duplicates, byte order.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/string_list.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::optional<std::string> ModelDomain(const std::string& line) {
  const std::size_t at = line.find('@');
  if (at == std::string::npos) return std::nullopt;
  std::string domain = line.substr(at + 1, 255);
  for (char& c : domain) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return domain;
}

// Runs the model; false when the list would have refused an entry.
bool ModelRun(const std::vector<std::string>& lines,
              const std::string& exceptions, std::size_t capacity,
              std::set<std::string>& collected) {
  for (const std::string& line : lines) {
    const std::optional<std::string> domain = ModelDomain(line);
    if (!domain) continue;
    if (!domain->empty() && exceptions.find(*domain) != std::string::npos) {
      continue;
    }
    if (collected.count(*domain) != 0) continue;
    if (collected.size() == capacity) return false;
    collected.insert(*domain);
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
  core::StringList result(core::StringList::Order::kSorted, capacity);
  std::set<std::string> model;
  const int runs = input.ConsumeIntegralInRange(1, 3);
  for (int run = 0; run < runs; ++run) {
    const std::string exceptions = input.ConsumeRandomLengthString(64);
    std::vector<std::string> lines(input.ConsumeIntegralInRange(0, 40));
    core::StringList addresses;
    for (std::string& line : lines) {
      line = input.ConsumeRandomLengthString(300);
      addresses.Add(line);
    }
    const bool model_fits = ModelRun(lines, exceptions, capacity, model);
    bool fitted = true;
    try {
      core::CollectDomains(addresses, exceptions, result);
    } catch (const core::Failure&) {
      fitted = false;
    }
    Check(fitted == model_fits);
    Check(result.Count() == model.size());
    std::size_t i = 0;
    for (const std::string& domain : model) Check(result[i++] == domain);
    if (!fitted) break;
  }
  return 0;
}
