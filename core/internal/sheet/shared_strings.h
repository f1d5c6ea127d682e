#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHEET_SHARED_STRINGS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHEET_SHARED_STRINGS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/internal/base/byte_block.h"
#include "core/internal/base/helper_thread.h"
#include "core/internal/sheet/zip_archive.h"

namespace core::internal {

// The shared strings of an .xlsx, read on a helper thread while the sheets
// are read on the owner's: a cell waits only until the string it names has
// been read. Where no helper starts, they are read at once.
class SharedStrings {
 public:
  // Starts reading the part `entry` of `archive`. Throws Failure for an
  // entry that cannot be opened.
  SharedStrings(ZipArchive& archive, const ZipEntry& entry,
                const HelperStarter& start = {});
  // Stops the reading and waits for it.
  ~SharedStrings();
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;

  // The string `index`, once it has been read. Throws the failure that
  // ended the reading, or Failure::Damaged() naming `part` where there is
  // no such string.
  std::string_view At(std::uint64_t index, std::string_view part);

 private:
  static constexpr int kBlockBits = 16;
  static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

  // Reads every string, then tells the waiting reader that it is done.
  void ReadAll();
  void Read();
  void Add(std::string_view raw);
  std::string_view View(std::size_t index) const;

  ZipArchive& archive_;
  EntryReader entry_;
  // The strings one after the other, in one block that never moves while
  // the owner reads them: the text is no longer than its XML.
  ByteBlock text_;
  std::size_t text_size_ = 0;
  // Where each string ends, in blocks that never move either.
  std::size_t most_strings_;
  std::unique_ptr<std::unique_ptr<std::size_t[]>[]> ends_;
  std::size_t seen_ = 0;  // the reader's: count_ when it looked last
  // On a cache line of its own: the writer's, which the reader only peeks at.
  alignas(64) std::atomic<std::size_t> count_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> waiting_{false};
  std::mutex mutex_;
  std::condition_variable added_;
  bool done_ = false;                     // guarded by mutex_
  std::exception_ptr failure_;            // guarded by mutex_
  std::unique_ptr<HelperThread> helper_;  // last: it stops first
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHEET_SHARED_STRINGS_H_
