#include "core/domain_output.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/base/out_of_memory.h"
#include "core/text_encoding.h"

namespace core {
namespace {

// `domain` as one CSV field, in UTF-8.
std::string CsvField(std::string_view domain) {
  std::string text =
      IsUtf8(domain) ? std::string(domain) : Windows1252ToUtf8(domain);
  const bool formula =
      !text.empty() &&
      std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  if (formula) text.insert(0, 1, '\'');
  if (!formula && text.find_first_of(";\"\r\n") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

StringList DomainLines(const StringList& domains, DomainFormat format,
                       DomainOrder order) {
  return internal::ReportingOutOfMemory([&] {
    std::vector<std::size_t> indexes(domains.Count());
    std::iota(indexes.begin(), indexes.end(), 0);
    if (order == DomainOrder::kByCount) {
      std::stable_sort(indexes.begin(), indexes.end(),
                       [&domains](std::size_t a, std::size_t b) {
                         return domains.TimesMet(a) > domains.TimesMet(b);
                       });
    }
    const bool csv =
        format == DomainFormat::kCsv || format == DomainFormat::kCsvCounted;
    const bool counted =
        format == DomainFormat::kCounted || format == DomainFormat::kCsvCounted;
    StringList lines;
    if (csv)
      lines.Add(counted ? "\xEF\xBB\xBF"
                          "Domain;Anzahl"
                        : "\xEF\xBB\xBF"
                          "Domain");
    std::string line;
    for (const std::size_t i : indexes) {
      const std::string count = std::to_string(domains.TimesMet(i));
      if (csv) {
        line = CsvField(domains[i]);
        if (counted) line += ";" + count;
      } else if (counted) {
        line = count + "\t" + std::string(domains[i]);
      } else {
        line = domains[i];
      }
      lines.Add(line);
    }
    return lines;
  });
}

}  // namespace core
