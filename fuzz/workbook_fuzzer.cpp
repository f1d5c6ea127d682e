// Reading any bytes as a workbook: a message or rows, never a crash, a hang
// or more text than the bound allows; the rows' form holds whatever the
// bytes are.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "core/failure.h"
#include "core/internal/sheet/workbook_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using core::internal::kInflateAllowance;
  using core::internal::kInflateRatio;
  std::string text;
  try {
    const auto workbook = core::internal::OpenWorkbook(
        std::string(reinterpret_cast<const char*>(data), size), "f");
    char piece[4096];
    for (std::size_t got; (got = workbook->Read(piece, sizeof piece)) > 0;) {
      text.append(piece, got);
    }
  } catch (const core::Failure&) {
    return 0;
  }
  // Rows without text give no line, and no text holds a NUL.
  if (text.size() > size * kInflateRatio + kInflateAllowance ||
      text.find('\0') != std::string::npos ||
      (!text.empty() && (text.front() == '\n' || text.back() != '\n')) ||
      text.find("\n\n") != std::string::npos) {
    std::abort();
  }
  return 0;
}
