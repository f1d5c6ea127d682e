/*
 * Turns string lists and thrown failures into plain values, so that a test can compare each with a
 * single equality check.
 */
#include "tests/support/string_lists.h"

#include "core/failure.h"

namespace test {

core::StringList ListOf(const Lines& lines, core::StringList::Order order) {
  core::StringList list(order);
  for (const std::string& line : lines) list.Add(line);
  return list;
}

Lines Entries(const core::StringList& list) {
  Lines entries;
  for (std::size_t i = 0; i < list.Count(); ++i) entries.emplace_back(list[i]);
  return entries;
}

// Catches core::Failure alone: an exception of another type passes on to the caller and is not
// mistaken for a message.
std::string FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const core::Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

std::string MissingFileMessage(const std::string& path) {
#ifdef _WIN32
  return core::Failure::CannotOpen(path, "Sie wurde nicht gefunden").what();
#else
  return core::Failure::CannotOpen(path).what();
#endif
}

}  // namespace test
