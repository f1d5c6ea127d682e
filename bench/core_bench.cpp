// Micro-benchmarks of the collection run: growth with the number of lines,
// into a sorted list and into one in the order of coming, and the cost of a
// long exceptions text against the default one.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/domain_collection.h"
#include "core/string_list.h"

namespace {

// One line in ten is distinct; a sixth go to two excluded mail services.
core::StringList MakeAddresses(std::size_t lines) {
  std::mt19937_64 random(42);
  core::StringList addresses;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::uint64_t pick = random() % 12;
    const std::string domain =
        pick == 0   ? "GMX.de"
        : pick == 1 ? "web.de"
                    : "Host" + std::to_string(random() % (lines / 10)) + ".de";
    addresses.Add("user" + std::to_string(i % 1000) + "@" + domain);
  }
  return addresses;
}

// About 100 KB of names, the default ones among them.
std::string LongExceptions() {
  std::string text(core::kDefaultExceptions);
  for (int i = 0; text.size() < 100'000; ++i) {
    text += " firma" + std::to_string(i) + ".example.org";
  }
  return text;
}

void RunCollection(
    benchmark::State& state, const std::string& exceptions,
    core::StringList::Order order = core::StringList::Order::kSorted) {
  const core::StringList addresses = MakeAddresses(state.range(0));
  for (auto _ : state) {
    core::StringList result(order);
    core::CollectDomains(addresses, exceptions, result);
    benchmark::DoNotOptimize(result.Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CollectDefaultExceptions(benchmark::State& state) {
  RunCollection(state, std::string(core::kDefaultExceptions));
}

// Each domain is looked up in the index, not in a scan of the list.
void BM_CollectInOrderOfComing(benchmark::State& state) {
  RunCollection(state, std::string(core::kDefaultExceptions),
                core::StringList::Order::kAsAdded);
}

void BM_CollectLongExceptions(benchmark::State& state) {
  RunCollection(state, LongExceptions());
}

}  // namespace

BENCHMARK(BM_CollectDefaultExceptions)
    ->RangeMultiplier(4)
    ->Range(1 << 18, 1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CollectInOrderOfComing)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CollectLongExceptions)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
