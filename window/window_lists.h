#ifndef DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
#define DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/string_list.h"

namespace window {

// One command's change of the window's lists, in two steps, so that long
// work runs off the window's thread. `run` goes first, on a worker thread:
// it only reads the lists on screen and fills new ones, and throws
// core::Cancelled when its Progress asks it to stop. Once it has ended, and
// unless it was stopped, `apply` runs on the window's thread: it puts what
// `run` made in place by the command's rules, and then throws the
// core::Failure that `run` met, if any. Neither may run twice.
struct ListWork {
  std::function<void(const core::Progress&)> run;
  std::function<void()> apply;
};

// The rows `first` to `last` of a list, both included.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The address list and the collected domains a window shows, and the
// commands that change them, the same in every toolkit. The lists change
// only in `apply`; between two commands, any thread may read them.
class WindowLists {
 public:
  // The most rows a list view can show, and so the most entries a list
  // takes.
  static constexpr std::size_t kMaxRows = INT_MAX;

  const core::StringList& addresses() const { return addresses_; }
  const core::StringList& domains() const { return domains_; }

  // "laden": replaces the addresses by the lines of `file_name` (bytes, as
  // the system names it). On a failure, a refused line keeps the lines
  // before it; any other failure leaves the list as it was.
  ListWork LoadFile(std::string file_name);

  // Replaces the addresses by the lines of `text`, read as a loaded file
  // is: what a paste does.
  ListWork LoadText(std::string text);

  // "Button2", first step: adds the domains of the addresses that the
  // exceptions text `exceptions` (UTF-8, as typed) does not cover and the
  // domains do not hold yet. Stopped, it adds nothing.
  ListWork Collect(std::string_view exceptions);

  // "Button2", second step: writes every domain to `file_name`.
  ListWork Save(std::string file_name);

  // The rows `ranges` of `list` (one of these two; ranges in any order,
  // overlaps taken once), in list order, each as it reads in full, joined
  // by `line_end`; handed to `take` by `apply`. Stopped, nothing is handed.
  ListWork Copy(const core::StringList& list, std::vector<RowRange> ranges,
                std::string line_end, std::function<void(std::string)> take);

  // Entries of this length in the domains may have been cut inside a
  // character.
  std::size_t CutLength(const core::StringList& list) const;

 private:
  core::StringList addresses_{core::StringList::Order::kAsAdded, kMaxRows};
  core::StringList domains_{core::StringList::Order::kSorted, kMaxRows};
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
