#include "window/texts.h"

#include <charconv>
#include <iterator>

namespace window {

std::string GroupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, '.');
  }
  return digits;
}

std::string CountText(std::uint64_t count, std::string_view one,
                      std::string_view many) {
  return count == 1 ? "1 " + std::string(one)
                    : GroupedNumber(count) + " " + std::string(many);
}

namespace {

// "512 Byte", "12,3 MB": binary units, one decimal, a German comma.
std::string DataSize(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " Byte";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (size >= 1024 && unit + 1 < std::size(kUnits)) {
    size /= 1024;
    ++unit;
  }
  // std::to_chars, unlike printf, writes a point whatever the C locale says.
  char digits[32];
  const char* end = std::to_chars(std::begin(digits), std::end(digits), size,
                                  std::chars_format::fixed, 1)
                        .ptr;
  std::string shown(static_cast<const char*>(digits), end);
  shown[shown.size() - 2] = ',';
  return shown + " " + kUnits[unit];
}

}  // namespace

std::string ProgressText(ProgressUnit unit, std::uint64_t done,
                         std::uint64_t total) {
  switch (unit) {
    case ProgressUnit::kBytes:
      return DataSize(done) + " gelesen";
    case ProgressUnit::kLines:
      return GroupedNumber(done) + " von " + GroupedNumber(total) + " Zeilen";
    case ProgressUnit::kNone:
      break;
  }
  return {};
}

}  // namespace window
