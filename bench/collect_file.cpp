// Loads an address file, collects its domains and saves them, as one press
// of each button would, and prints how long each step took.
//
//   collect_file IN OUT [EXCEPTIONS]

#include <chrono>
#include <cstdio>
#include <string>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN OUT [EXCEPTIONS]\n", argv[0]);
    return 2;
  }
  const std::string exceptions =
      argc > 3 ? argv[3] : std::string(core::kDefaultExceptions);
  try {
    core::StringList addresses;
    core::StringList domains(core::StringList::Order::kSorted);
    auto start = std::chrono::steady_clock::now();
    core::LoadLinesFromFile(addresses, argv[1]);
    const double load = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    core::CollectDomains(addresses, exceptions, domains);
    const double collect = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    core::SaveLinesToFile(domains, argv[2]);
    const double save = SecondsSince(start);
    std::fprintf(stderr,
                 "lines %zu  domains %zu  load %.3f s  collect %.3f s  "
                 "save %.3f s\n",
                 addresses.Count(), domains.Count(), load, collect, save);
  } catch (const core::Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
