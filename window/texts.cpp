#include "window/texts.h"

#include <charconv>
#include <iterator>

#include "core/domain_collection.h"

namespace window {

std::string GroupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so that a point put in never shifts the places still to come: 1266790
  // becomes 1266.790 at place 4, then 1.266.790 at place 1. Stopping at three digits or fewer
  // keeps a point from leading the number, as in 123.456.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, '.');
  }
  return digits;
}

std::string CountText(std::uint64_t count, std::string_view one,
                      std::string_view many) {
  // Zero takes the plural too: "0 Adressen".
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
  // Stops at the last unit, so larger sizes stay in TB and the index never leaves kUnits. 1572864
  // bytes are 1536 KB, then 1.5 MB.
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
  // One fixed decimal puts the point always second to last, whatever the length: "1.5" becomes
  // "1,5".
  shown[shown.size() - 2] = ',';
  return shown + " " + kUnits[unit];
}

}  // namespace

std::string ProgressText(ProgressUnit unit, std::uint64_t done,
                         std::uint64_t total) {
  switch (unit) {
    case ProgressUnit::kBytes:
      // The total is left out here: a byte count shows only what has been read.
      return DataSize(done) + " gelesen";
    case ProgressUnit::kLines:
      return GroupedNumber(done) + " von " + GroupedNumber(total) + " Zeilen";
    case ProgressUnit::kNone:
      break;
  }
  return {};
}

std::string AddressModeTooltip() {
  return "Findet jede Adresse in der Zeile, auch in CSV-Exporten und in "
         "\xE2\x80\x9EName <adresse>\xE2\x80\x9C";
}

std::string FreeMailTooltip() {
  // The number comes from the list itself, so the text stays right when providers are added or
  // removed.
  return "L\xC3\xA4sst die Domains von " +
         std::to_string(core::FreeMailDomains().size()) +
         " Freemail-Anbietern weg, etwa gmx.de, web.de, t-online.de und "
         "gmail.com, mit ihren Subdomains";
}

std::string GroupTooltip() {
  return "Z\xC3\xA4hlt vertrieb.firma.de und mail.firma.de als firma.de, "
         "kunde.firma.co.uk als firma.co.uk, nach der Public Suffix List";
}

std::string CountsTooltip() {
  return "Wie viele Zeilen (mit \xE2\x80\x9E"
         "Adressen erkennen\xE2\x80\x9C: Adressen) die Domain ergaben.\n"
         "Jede geladene Liste z\xC3\xA4hlt einmal: \xE2\x80\x9E"
         "Button2\xE2\x80\x9C noch einmal z\xC3\xA4hlt nur, was sie neu "
         "ergibt;\nneu geladen oder eingef\xC3\xBCgt z\xC3\xA4hlt sie wieder";
}

std::string ExceptionsTooltip(bool address_mode) {
  if (!address_mode) return {};
  return "Domains, die wegbleiben, mit ihren Subdomains, getrennt durch "
         "Leerzeichen, Komma oder Semikolon: gmx.de l\xC3\xA4sst auch "
         "mail.gmx.de weg, nie mx.de";
}

std::string IgnoredExceptionsText(const std::vector<std::string>& names) {
  std::string quoted;
  for (const std::string& name : names) {
    // `quoted` is empty only before the first name, so the comma stands between names and never in
    // front.
    quoted += (quoted.empty() ? "\xE2\x80\x9E" : ", \xE2\x80\x9E") + name +
              "\xE2\x80\x9C";
  }
  // Article, noun and both verbs change with the number, hence two whole sentences. An empty list
  // would take the plural with nothing quoted.
  return names.size() == 1 ? "Die Ausnahme " + quoted +
                                 " nennt keine Domain und bleibt unbeachtet."
                           : "Die Ausnahmen " + quoted +
                                 " nennen keine Domain und bleiben unbeachtet.";
}

std::string CountCell(std::uint64_t count) { return GroupedNumber(count); }

std::string RowWithCount(std::string_view row, std::uint64_t count) {
  return std::string(row) + ", " + CountText(count, "Adresse", "Adressen");
}

std::string ShapedFileText(std::string_view file_name,
                           const core::TextNotes& notes) {
  if (notes.utf16) {
    return "Datei " + std::string(file_name) +
           " ist in UTF-16 (Unicode) gespeichert; mit \xE2\x80\x9E"
           "Adressen erkennen\xE2\x80\x9C wird sie gelesen.";
  }
  const char* what = "";
  switch (notes.records) {
    case core::RecordFormat::kVcard:
      what = "eine vCard-Datei (Kontakte)";
      break;
    case core::RecordFormat::kLdif:
      what = "ein LDIF-Export (Adressbuch, Verzeichnis)";
      break;
    case core::RecordFormat::kMail:
      what = "eine Mail-Datei";
      break;
    case core::RecordFormat::kJson:
      what = "eine JSON-Datei";
      break;
    case core::RecordFormat::kNone:
      break;
  }
  return "Datei " + std::string(file_name) + " ist " + what +
         "; mit \xE2\x80\x9E"
         "Adressen erkennen\xE2\x80\x9C wird jeder Eintrag "
         "eine Zeile, und jede Adresse darin zählt.";
}

std::string NulCutText(std::string_view file_name, std::uint64_t line) {
  return "Datei " + std::string(file_name) + " enthält in Zeile " +
         GroupedNumber(line) +
         " ein NUL-Zeichen; der Rest der Datei wurde nicht gelesen. Mit "
         "\xE2\x80\x9E"
         "Adressen erkennen\xE2\x80\x9C wird sie ganz gelesen";
}

std::string NoAddressText(std::string_view file_name, bool binary) {
  static constexpr char kLikelyNoText[] =
      "; sie enth\xC3\xA4lt NUL-Zeichen, ist also wohl keine Textdatei, "
      "sondern etwa ein Programm, ein Bild oder ein anderes Archiv";
  return "In Datei " + std::string(file_name) +
         " steht keine Zeile mit \xE2\x80\x9E@\xE2\x80\x9C" +
         (binary ? std::string(kLikelyNoText) : "");
}

std::string ReplaceAddressFileText(std::string_view file_name) {
  return "Datei " + std::string(file_name) +
         " ist die geladene Adressdatei.\nMöchten Sie sie durch die Domains "
         "ersetzen?";
}

}  // namespace window
