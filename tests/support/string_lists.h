#ifndef DOMAINSAMMLER_TESTS_SUPPORT_STRING_LISTS_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_STRING_LISTS_H_

#include <functional>
#include <string>
#include <vector>

#include "core/string_list.h"

namespace test {

using Lines = std::vector<std::string>;

// A list holding `lines`, added one by one.
core::StringList ListOf(
    const Lines& lines,
    core::StringList::Order order = core::StringList::Order::kAsAdded);

// The entries of `list`, in its order.
Lines Entries(const core::StringList& list);

// The message of the core::Failure that `operation` throws, or "no failure".
std::string FailureOf(const std::function<void()>& operation);

// The message for the file `path` that does not exist; Windows says why.
std::string MissingFileMessage(const std::string& path);

}  // namespace test

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_STRING_LISTS_H_
