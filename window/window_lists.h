#ifndef DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
#define DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect_options.h"
#include "core/domain_output.h"
#include "core/progress.h"
#include "core/string_list.h"
#include "core/text_notes.h"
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

  // "laden": replaces the addresses by the lines of `file_names` (UTF-8 on
  // Windows, bytes as the system names them elsewhere), one file after the
  // other. On a failure, a refused line keeps the lines before it; any
  // other failure leaves the list as it was.
  // With `addresses`, each file is read as address mode reads it
  // (core::LoadLinesFromFile()).
  ListWork LoadFiles(std::vector<std::string> file_names,
                     bool addresses = false);

  // What the last load found out about each file it read, in order.
  struct FileNotes {
    std::string file;
    core::TextNotes notes;
  };
  const std::vector<FileNotes>& load_notes() const { return load_notes_; }
  // Whether the last load read its files as address mode reads them.
  bool loaded_as_addresses() const { return loaded_as_addresses_; }

  // The files whose lines the addresses are; empty after a paste.
  const std::vector<std::string>& loaded_files() const { return loaded_files_; }

  // Replaces the addresses by the lines of `text`, read as a loaded file
  // is: what a paste does.
  ListWork LoadText(std::string text);

  // "Button2", first step: adds the domains of the addresses that the
  // exceptions text `exceptions` (UTF-8, as typed) does not cover and the
  // domains do not hold yet, found and left out as `options` ask, and
  // counts each domain met (core::StringList::TimesMet()). The addresses
  // count once: collected again (other exceptions or options, another
  // save), they count only the domains they give anew; loaded or pasted
  // again, they count again. Stopped, it adds and counts nothing.
  ListWork Collect(std::string_view exceptions,
                   const core::CollectOptions& options = {});

  // "Button2", second step: writes every domain to `file_name`, one a
  // line, or in `format`.
  ListWork Save(std::string file_name,
                core::DomainFormat format = core::DomainFormat::kDomains);

  // The rows `ranges` of `list` (one of these two), as AppendRows() puts
  // them into a text. `run` hands the text to `prepare`, which makes of it
  // what the clipboard takes; `apply` calls what `prepare` returned, to
  // hand it over. Stopped, nothing is handed over.
  ListWork Copy(
      const core::StringList& list, std::vector<RowRange> ranges,
      std::string line_end,
      std::function<std::function<void()>(std::string)> prepare) const;

  // Entries of this length in the domains may have been cut inside a
  // character.
  std::size_t CutLength(const core::StringList& list) const;

 private:
  // Replaces the addresses by what `fill` makes, as LoadFiles() says.
  ListWork ReplaceAddresses(
      std::function<void(core::StringList&, const core::Progress&)> fill);
  // Undoes in `made`, the domains collected once more, the counts that the
  // addresses gave in an earlier collection.
  void KeepCountsGivenOnce(core::StringList& made) const;

  core::StringList addresses_{core::StringList::Order::kAsAdded, kMaxRows};
  core::StringList domains_{core::StringList::Order::kSorted, kMaxRows,
                            core::StringList::Counting::kTimesMet};
  // The domains before the addresses were first collected; null until
  // then.
  std::unique_ptr<const core::StringList> before_first_collect_;
  std::vector<FileNotes> load_notes_;
  bool loaded_as_addresses_ = false;
  std::vector<std::string> loaded_files_;
};

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_WINDOW_LISTS_H_
