#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHEET_WORKBOOK_TEXT_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHEET_WORKBOOK_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/internal/io/file_io.h"
#include "core/internal/sheet/zip_archive.h"
#include "core/native_file.h"

namespace core::internal {

// The first bytes of a file that tell a workbook from text.
inline constexpr std::size_t kSignatureSize = 8;

// Whether `first`, the first bytes of a file, begin a ZIP archive (an
// .xlsx, .ods) or an OLE compound file (an .xls, an encrypted workbook).
bool BeginsWorkbook(std::string_view first);

// The rows of a workbook as text: one line per row of every sheet, in the
// workbook's order, its cells joined by tabs, each line ended by LF; a row
// without text gives none. A cell's own line breaks and tabs are blanks.
class WorkbookText {
 public:
  virtual ~WorkbookText() = default;

  // Reads at most `size` bytes of the text into `into`: the number read, 0
  // at its end. Throws Failure when the workbook proves damaged or too
  // large, Failure::OutOfMemory() never (std::bad_alloc instead).
  virtual std::size_t Read(char* into, std::size_t size) = 0;

  // The bytes of the file read so far, and all of them, for progress.
  virtual std::uint64_t done() const = 0;
  virtual std::uint64_t total() const = 0;
};

// Opens the workbook whose first bytes `first` (BeginsWorkbook()) were read
// from `file`. A regular file is read where it lies, from `base` on;
// anything else (nullopt) to its end, into memory. Throws Failure, naming
// it `name`, for a file that holds no workbook this program reads: an
// encrypted one, an .xls, another archive, a damaged one; Cancelled when
// `keep_waiting` says stop.
std::unique_ptr<WorkbookText> OpenWorkbook(NativeFile file,
                                           std::optional<std::uint64_t> base,
                                           std::string_view first,
                                           const std::string& name,
                                           const KeepWaiting& keep_waiting);

// Like OpenWorkbook(), for a workbook held in memory.
std::unique_ptr<WorkbookText> OpenWorkbook(std::string bytes,
                                           const std::string& name);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHEET_WORKBOOK_TEXT_H_
