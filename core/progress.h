#ifndef DOMAINSAMMLER_CORE_PROGRESS_H_
#define DOMAINSAMMLER_CORE_PROGRESS_H_

#include <cstdint>
#include <exception>
#include <functional>

namespace core {

// Told now and then, on the thread that does the work, how far a long
// operation has got: `done` of `total` units (bytes of a file, lines of a
// run; `total` is 0 when unknown). Returns false to stop the operation,
// which then throws Cancelled. An empty Progress never stops anything.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Thrown when a Progress asked to stop; not a failure to tell the user of.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_PROGRESS_H_
