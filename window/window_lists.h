#ifndef DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
#define DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/string_list.h"
#include "window/copy_text.h"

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

  // The rows `ranges` of `list` (one of these two), as AppendRows() puts
  // them into a `Text`, handed to `take` by `apply`. Stopped, nothing is
  // handed over.
  template <typename Text>
  ListWork Copy(const core::StringList& list, std::vector<RowRange> ranges,
                std::string line_end, std::function<void(Text)> take) const;

  // Entries of this length in the domains may have been cut inside a
  // character.
  std::size_t CutLength(const core::StringList& list) const;

 private:
  core::StringList addresses_{core::StringList::Order::kAsAdded, kMaxRows};
  core::StringList domains_{core::StringList::Order::kSorted, kMaxRows};
};

template <typename Text>
ListWork WindowLists::Copy(const core::StringList& list,
                           std::vector<RowRange> ranges, std::string line_end,
                           std::function<void(Text)> take) const {
  auto text = std::make_shared<Text>();
  return {[&list, ranges = std::move(ranges), line_end = std::move(line_end),
           cut_length = CutLength(list),
           text](const core::Progress& progress) mutable {
            AppendRows(list, std::move(ranges), cut_length, line_end, progress,
                       *text);
          },
          [text, take = std::move(take)] { take(std::move(*text)); }};
}

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
