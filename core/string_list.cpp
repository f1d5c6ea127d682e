#include "core/string_list.h"

#include <algorithm>
#include <utility>

#include "core/internal/base/out_of_memory.h"
#include "core/internal/store/string_list_impl.h"

namespace core {

using internal::StringListAccess;
using internal::StringListImpl;

// impl_ is built from the members, not the parameters, so it gets the capacity already limited to
// kMaxEntries; this relies on impl_ being declared after them.
StringList::StringList(Order order, std::size_t capacity, Counting counting)
    : order_(order),
      capacity_(std::min(capacity, kMaxEntries)),
      counting_(counting),
      impl_(std::make_unique<StringListImpl>(
          order_, capacity_, counting_ == Counting::kTimesMet)) {}

// Defaulted here because unique_ptr needs the complete StringListImpl to delete one.
StringList::StringList(StringList&& other) noexcept = default;
StringList& StringList::operator=(StringList&& other) noexcept = default;
StringList::~StringList() = default;

std::size_t StringList::Count() const {
  return StringListAccess::Impl(*this).Count();
}

std::string_view StringList::operator[](std::size_t index) const {
  return StringListAccess::Impl(*this)[index];
}

void StringList::Add(std::string_view entry) {
  StringListImpl& impl = StringListAccess::Impl(*this);
  // When this throws, the merge and the reset below are skipped.
  internal::ReportingOutOfMemory(
      [&] { impl.Append(entry, StringListImpl::HashOf(entry)); });
  impl.MergePending();
  impl.set_passed(std::nullopt);  // no run has judged it
}

void StringList::Add(std::string_view entry, std::uint64_t times_met) {
  StringListImpl& impl = StringListAccess::Impl(*this);
  internal::ReportingOutOfMemory(
      [&] { impl.Append(entry, StringListImpl::HashOf(entry), times_met); });
  impl.MergePending();
  impl.set_passed(std::nullopt);  // no run has judged it
}

void StringList::Clear() {
  internal::ReportingOutOfMemory([this] {
    // The new, empty impl is made before the old one is released, so the entries survive when
    // memory runs out.
    impl_ = std::make_unique<StringListImpl>(order_, capacity_,
                                             counting_ == Counting::kTimesMet);
  });
}

std::uint64_t StringList::TimesMet(std::size_t index) const {
  return StringListAccess::Impl(*this).TimesMet(index);
}

void StringList::SetTimesMet(std::size_t index, std::uint64_t times_met) {
  StringListAccess::Impl(*this).SetTimesMet(index, times_met);
}

bool StringList::Contains(std::string_view entry) const {
  return StringListAccess::Impl(*this).Contains(entry,
                                                StringListImpl::HashOf(entry));
}

}  // namespace core
