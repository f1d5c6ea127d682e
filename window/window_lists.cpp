#include "window/window_lists.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"
#ifdef _WIN32
#endif

namespace window {
namespace {

// What `run` made, for `apply`.
struct Made {
  // Loads use this list as it is; Collect() puts a sorted, counting one in its place.
  core::StringList list{core::StringList::Order::kAsAdded,
                        WindowLists::kMaxRows};
  bool complete = false;  // for a copy of the domains: all of them copied
  std::exception_ptr failure;
};

// Runs `fill` on `made`, keeping a core::Failure for `apply`.
void Fill(Made& made, const std::function<void()>& fill) {
  try {
    fill();
  } catch (const core::Failure&) {
    made.failure = std::current_exception();
  }
}

// `made`, `now` collected once more, counts again only what it gave anew:
// each domain of `now` that it counts beyond `before`, the domains before
// the addresses' first collection, those addresses gave already, and it
// keeps its count of `now`. The three lists are sorted alike, and each holds
// the one before it.
void KeepCountsGiven(const core::StringList& before,
                     const core::StringList& now, core::StringList& made) {
  std::size_t b = 0;
  std::size_t n = 0;
  for (std::size_t m = 0; m < made.Count() && n < now.Count(); ++m) {
    if (made[m] != now[n]) continue;  // a domain new to the list
    const std::uint64_t counted = now.TimesMet(n);
    std::uint64_t earlier = 0;
    if (b < before.Count() && before[b] == now[n]) {
      earlier = before.TimesMet(b++);
    }
    if (counted > earlier) made.SetTimesMet(m, counted);
    ++n;
  }
}

}  // namespace

ListWork WindowLists::ReplaceAddresses(
    std::function<void(core::StringList&, const core::Progress&)> fill) {
  auto made = std::make_shared<Made>();
  return {[made, fill = std::move(fill)](const core::Progress& progress) {
            Fill(*made, [&] { fill(made->list, progress); });
          },
          [this, made] {
            if (!made->failure || made->list.Count() > 0) {
              addresses_ = std::move(made->list);
              before_first_collect_.reset();  // new addresses count anew
            }
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

ListWork WindowLists::LoadFiles(std::vector<std::string> file_names,
                                bool addresses) {
  auto notes = std::make_shared<std::vector<FileNotes>>();
  ListWork work = ReplaceAddresses(
      [file_names, addresses, notes](core::StringList& list,
                                     const core::Progress& progress) {
        // Bytes counted on from the files before, so that the count only
        // grows.
        std::uint64_t read_before = 0;
        std::uint64_t read = 0;
        const core::Progress counted = [&](std::uint64_t done,
                                           std::uint64_t total) {
          read = done;
          return !progress || progress(read_before + done, read_before + total);
        };
        const auto load = [&](core::StringList& into, const std::string& name) {
          notes->push_back(
              {name, core::LoadLinesFromFile(into, name, counted, addresses)});
        };
        load(list, file_names.front());
        core::StringList more(core::StringList::Order::kAsAdded, kMaxRows);
        for (std::size_t i = 1; i < file_names.size(); ++i) {
          read_before += std::exchange(read, 0);
          try {
            load(more, file_names[i]);
          } catch (const core::Failure&) {
            list = core::StringList(core::StringList::Order::kAsAdded,
                                    kMaxRows);  // leaves the list as it was
            throw;
          }
          for (std::size_t line = 0; line < more.Count(); ++line) {
            list.Add(more[line]);
          }
        }
      });
  return {std::move(work.run), [this, apply = std::move(work.apply), notes,
                                addresses, file_names = std::move(file_names)] {
            load_notes_ = std::move(*notes);
            loaded_as_addresses_ = addresses;
            loaded_files_ = file_names;
            apply();
          }};
}

ListWork WindowLists::LoadText(std::string text) {
  ListWork work = ReplaceAddresses(
      [text = std::move(text)](core::StringList& list, const core::Progress&) {
        core::LoadLinesFromText(list, text);
      });
  return {std::move(work.run), [this, apply = std::move(work.apply)] {
            loaded_files_.clear();
            load_notes_.clear();
            apply();
          }};
}

ListWork WindowLists::Collect(std::string_view exceptions,
                              const core::CollectOptions& options) {
  // Collected into a copy while the lists on screen are only read; the
  // copy takes their place once the run has ended.
  auto made = std::make_shared<Made>();
  made->list = core::StringList(core::StringList::Order::kSorted, kMaxRows,
                                core::StringList::Counting::kTimesMet);
  const std::string both =
      core::ExceptionsForBothEncodings(exceptions, options);
  return {[this, made, both, options](const core::Progress& progress) {
            Fill(*made, [&] {
              for (std::size_t i = 0; i < domains_.Count(); ++i) {
                made->list.Add(domains_[i], domains_.TimesMet(i));
              }
              made->complete = true;
              try {
                core::CollectDomains(addresses_, both, made->list, progress,
                                     options);
              } catch (const core::Failure&) {
                KeepCountsGivenOnce(made->list);  // what was added stays
                throw;
              }
              KeepCountsGivenOnce(made->list);
            });
          },
          [this, made] {
            if (made->complete) {
              auto before = std::make_unique<core::StringList>(
                  std::exchange(domains_, std::move(made->list)));
              if (!before_first_collect_) {
                before_first_collect_ = std::move(before);
              }
            }
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

void WindowLists::KeepCountsGivenOnce(core::StringList& made) const {
  if (before_first_collect_) {
    KeepCountsGiven(*before_first_collect_, domains_, made);
  }
}

ListWork WindowLists::Copy(
    const core::StringList& list, std::vector<RowRange> ranges,
    std::string line_end,
    std::function<std::function<void()>(std::string)> prepare) const {
  // Empty until `run` has stored what `prepare` returned, so `apply` must not be called after a
  // `run` that threw.
  auto hand_over = std::make_shared<std::function<void()>>();
  // `mutable` lets `run` move the ranges and `prepare`'s text out instead of copying them. A
  // core::Failure is not kept here but leaves `run` directly.
  return {[&list, ranges = std::move(ranges), line_end = std::move(line_end),
           cut_length = CutLength(list), prepare = std::move(prepare),
           hand_over](const core::Progress& progress) mutable {
            std::string text;
            AppendRows(list, std::move(ranges), cut_length, line_end, progress,
                       text);
            *hand_over = prepare(std::move(text));
          },
          [hand_over] { (*hand_over)(); }};
}

ListWork WindowLists::Save(std::string file_name, core::DomainFormat format) {
  auto made = std::make_shared<Made>();
  return {[this, made, file_name = std::move(file_name),
           format](const core::Progress& progress) {
            Fill(*made, [&] {
              // Plain domains are written straight from the list; the other formats first have
              // their lines built, in order of domain.
              if (format == core::DomainFormat::kDomains) {
                core::SaveLinesToFile(domains_, file_name, progress);
              } else {
                core::SaveLinesToFile(
                    core::DomainLines(domains_, format,
                                      core::DomainOrder::kByDomain),
                    file_name, progress);
              }
            });
          },
          [made] {
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

std::size_t WindowLists::CutLength(const core::StringList& list) const {
  // Compares addresses, not contents: a copy of the domains would get 0, as the address list does.
  return &list == &domains_ ? core::kMaxDomainLength : 0;
}

}  // namespace window
