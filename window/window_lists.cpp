#include "window/window_lists.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/line_files.h"

namespace window {
namespace {

// What `run` made, for `apply`.
struct Made {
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

// The addresses take the lines a load or paste made: a refused line keeps
// the lines before it; other failures leave none, and the list as it was.
ListWork ReplaceAddresses(
    core::StringList& addresses,
    std::function<void(core::StringList&, const core::Progress&)> fill) {
  auto made = std::make_shared<Made>();
  return {[made, fill = std::move(fill)](const core::Progress& progress) {
            Fill(*made, [&] { fill(made->list, progress); });
          },
          [made, &addresses] {
            if (!made->failure || made->list.Count() > 0) {
              addresses = std::move(made->list);
            }
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

}  // namespace

ListWork WindowLists::LoadFile(std::string file_name) {
  return ReplaceAddresses(
      addresses_, [file_name = std::move(file_name)](
                      core::StringList& list, const core::Progress& progress) {
        core::LoadLinesFromFile(list, file_name, progress);
      });
}

ListWork WindowLists::LoadText(std::string text) {
  return ReplaceAddresses(
      addresses_,
      [text = std::move(text)](core::StringList& list, const core::Progress&) {
        core::LoadLinesFromText(list, text);
      });
}

ListWork WindowLists::Collect(std::string_view exceptions) {
  // Collected into a copy while the lists on screen are only read; the
  // copy takes their place once the run has ended.
  auto made = std::make_shared<Made>();
  made->list = core::StringList(core::StringList::Order::kSorted, kMaxRows);
  const std::string both = core::ExceptionsForBothEncodings(exceptions);
  return {[this, made, both](const core::Progress& progress) {
            Fill(*made, [&] {
              for (std::size_t i = 0; i < domains_.Count(); ++i) {
                made->list.Add(domains_[i]);
              }
              made->complete = true;
              core::CollectDomains(addresses_, both, made->list, progress);
            });
          },
          [this, made] {
            if (made->complete) domains_ = std::move(made->list);
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

ListWork WindowLists::Save(std::string file_name) {
  auto made = std::make_shared<Made>();
  return {[this, made,
           file_name = std::move(file_name)](const core::Progress& progress) {
            Fill(*made,
                 [&] { core::SaveLinesToFile(domains_, file_name, progress); });
          },
          [made] {
            if (made->failure) std::rethrow_exception(made->failure);
          }};
}

std::size_t WindowLists::CutLength(const core::StringList& list) const {
  return &list == &domains_ ? core::kMaxDomainLength : 0;
}

}  // namespace window
