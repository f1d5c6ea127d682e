#ifndef DOMAINSAMMLER_WINDOW_TEXTS_H_
#define DOMAINSAMMLER_WINDOW_TEXTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_notes.h"

// The texts both windows show beside their lists and in their progress
// dialogs, in UTF-8.
namespace window {

// `number` with German thousands separators: "1.266.790".
std::string GroupedNumber(std::uint64_t number);

// How many entries a list holds: "1 Adresse", "1.234 Adressen".
std::string CountText(std::uint64_t count, std::string_view one,
                      std::string_view many);

// What long work counts as it goes.
enum class ProgressUnit { kBytes, kLines, kNone };

// What long work has done, below its label: "12,3 MB gelesen", "1.234 von
// 5.678 Zeilen"; empty for work that counts nothing.
std::string ProgressText(ProgressUnit unit, std::uint64_t done,
                         std::uint64_t total);

// The buttons' tooltips, and the names that screen readers give the lists
// and the exceptions field.
inline constexpr char kLoadTooltip[] = "Adressdatei laden (Strg+O)";
inline constexpr char kCollectTooltip[] =
    "Domains sammeln und speichern (Strg+S)";
inline constexpr char kAddressesName[] = "Adressen";
inline constexpr char kDomainsName[] = "Domains";
inline constexpr char kExceptionsName[] = "Ausnahmen";

// The check boxes below the exceptions field; "&" marks the Alt key.
inline constexpr char kAddressModeLabel[] = "&Adressen erkennen";
inline constexpr char kFreeMailLabel[] = "&Freemail auslassen";
inline constexpr char kGroupLabel[] = "&Subdomains zusammenfassen";
std::string AddressModeTooltip();
std::string FreeMailTooltip();
std::string GroupTooltip();
// What the exceptions field means; empty for the first-"@" rule, which
// needs no word.
std::string ExceptionsTooltip(bool address_mode);
// The box for names of the exceptions field that name no domain.
std::string IgnoredExceptionsText(const std::vector<std::string>& names);

// The count beside a domain, and the row as a screen reader reads it:
// "firma.de, 12 Adressen".
inline constexpr char kCountColumnTitle[] = "Anzahl";
std::string CountCell(std::uint64_t count);
// What the count means, and when a list counts.
std::string CountsTooltip();
std::string RowWithCount(std::string_view row, std::uint64_t count);

// The open dialog's choice of workbooks.
inline constexpr char kWorkbookFilter[] = "Tabellen (*.xlsx;*.ods)";
// The save dialog's choices.
inline constexpr char kAllFilesFilter[] = "alle Dateien";
inline constexpr char kCsvFilter[] =
    "Domains mit Anzahl f\xC3\xBCr Excel (*.csv)";
// What a file read without "Adressen erkennen" is, when address mode reads
// it otherwise; the button that loads it again with it.
std::string ShapedFileText(std::string_view file_name,
                           const core::TextNotes& notes);
inline constexpr char kReloadWithAddressMode[] =
    "Mit \xE2\x80\x9E"
    "Adressen erkennen\xE2\x80\x9C neu laden";
// After a load: the rule of lines stopped at a NUL byte in line `line`;
// a file in which no line holds an "@", `binary` if it is likely no text.
std::string NulCutText(std::string_view file_name, std::uint64_t line);
std::string NoAddressText(std::string_view file_name, bool binary);
// Asked before the domains replace the address file they came from.
std::string ReplaceAddressFileText(std::string_view file_name);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_TEXTS_H_
