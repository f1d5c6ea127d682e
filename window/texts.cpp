#include "window/texts.h"

#include <cstdio>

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
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", size, kUnits[unit]);
  std::string shown(text);
  shown[shown.find('.')] = ',';
  return shown;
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
