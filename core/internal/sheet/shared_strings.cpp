/*
 * Turns the "si" elements of an XML part into strings laid end to end in one buffer, and looks
 * them up by index while the reading may still go on. ReadAll() runs Read(), which hands each
 * finished string to Add(); that writes the text, then its end, and publishes both by raising
 * count_. At() returns a view of what lies below count_ and otherwise sleeps until Add() or
 * ReadAll() wakes it.
 */
#include "core/internal/sheet/shared_strings.h"

#include <algorithm>
#include <utility>

#include "core/failure.h"
#include "core/internal/sheet/cell_text.h"
#include "core/internal/sheet/xml_reader.h"

namespace core::internal {
namespace {

// "<si/>", the shortest string, takes this many bytes of XML.
constexpr std::uint64_t kShortestString = 5;

}  // namespace

SharedStrings::SharedStrings(ZipArchive& archive, const ZipEntry& entry,
                             const HelperStarter& start)
    : archive_(archive),
      entry_(archive, entry),
      text_(static_cast<std::size_t>(std::min(entry.size, archive.budget()))) {
  const std::uint64_t most = text_.capacity();
  most_strings_ = static_cast<std::size_t>(most / kShortestString + 1);
  // The block pointers start out null, which is how Add() knows that a block has yet to be made.
  ends_ = std::make_unique<std::unique_ptr<std::size_t[]>[]>(
      most_strings_ / kBlock + 1);
  helper_ = StartHelperOrNull(start);
  if (helper_) {
    // Last, since ReadAll() may use the sizes and arrays set above at once.
    helper_->Run([this] { ReadAll(); });
  } else {
    ReadAll();
  }
}

SharedStrings::~SharedStrings() {
  stop_ = true;
  if (helper_) helper_->Wait();  // ReadAll() throws nothing
}

void SharedStrings::ReadAll() {
  std::exception_ptr failure;
  try {
    Read();
  } catch (...) {
    failure = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  // Kept for At(), which throws it on the owner's thread.
  failure_ = failure;
  done_ = true;
  added_.notify_all();
}

void SharedStrings::Read() {
  XmlReader xml(entry_);
  std::string raw;
  bool taking = false;
  int phonetic = 0;
  for (XmlReader::Token token;
       (token = xml.Next()) != XmlReader::Token::kDone;) {
    if (stop_.load(std::memory_order_relaxed)) return;
    const std::string_view name = xml.name();
    if (token == XmlReader::Token::kText) {
      if (taking) raw += xml.text();
    } else if (name == "rPh") {
      phonetic += token == XmlReader::Token::kStart ? 1 : -1;
    } else if (name == "t") {
      // The end tag switches taking off too. Runs of text in one "si" add up in raw, without those
      // inside "rPh".
      taking = token == XmlReader::Token::kStart && phonetic == 0;
    } else if (name == "si" && token == XmlReader::Token::kStart) {
      raw.clear();
    } else if (name == "si") {
      Add(raw);
    }
  }
}

void SharedStrings::Add(std::string_view raw) {
  const std::size_t index = count_.load(std::memory_order_relaxed);
  // Within what was reserved, so that the text never moves: a string's
  // text is no longer than its raw text, and that no longer than the XML.
  if (index == most_strings_ || raw.size() > text_.capacity() - text_size_) {
    entry_.Damaged();
  }
  text_size_ += WriteCellText(raw, true, text_.data() + text_size_);
  std::unique_ptr<std::size_t[]>& block = ends_[index >> kBlockBits];
  if (!block) block = std::make_unique_for_overwrite<std::size_t[]>(kBlock);
  // String 65537 goes to block 1, slot 1.
  block[index & (kBlock - 1)] = text_size_;
  // This store and the load of waiting_ are sequentially consistent, as are their counterparts in
  // At(): either the writer sees the waiting reader or the reader sees the new count. With weaker
  // orders both could miss, and the reader would sleep on.
  count_.store(index + 1);
  if (waiting_.load()) {
    const std::lock_guard<std::mutex> lock(mutex_);
    added_.notify_all();
  }
}

std::string_view SharedStrings::View(std::size_t index) const {
  const auto end_of = [this](std::size_t i) {
    return ends_[i >> kBlockBits][i & (kBlock - 1)];
  };
  const std::size_t begin = index == 0 ? 0 : end_of(index - 1);
  return std::string_view(text_.data() + begin, end_of(index) - begin);
}

std::string_view SharedStrings::At(std::uint64_t index, std::string_view part) {
  // The count the reader saw last spares it the writer's cache line.
  if (index < seen_ || index < (seen_ = count_.load())) {
    return View(static_cast<std::size_t>(index));
  }
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  added_.wait(lock, [&] { return index < count_.load() || done_; });
  waiting_ = false;
  // Looked at before the failure, so strings read ahead of it can still be had.
  if (index < count_.load()) return View(static_cast<std::size_t>(index));
  if (failure_) std::rethrow_exception(failure_);
  throw Failure::Damaged(archive_.file_name(), part);
}

}  // namespace core::internal
