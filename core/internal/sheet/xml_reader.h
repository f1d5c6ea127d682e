#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHEET_XML_READER_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHEET_XML_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/internal/sheet/zip_archive.h"

namespace core::internal {

// Reads the XML of an archive entry one token at a time, in memory that
// grows only with the longest tag. Names are local: their prefix is left
// out. Only the predefined entities and character references are known; a
// document type declaration is not read, so no entity comes from outside.
// What breaks these rules or ends too soon throws the entry's Failure.
class XmlReader {
 public:
  enum class Token { kStart, kEnd, kText, kDone };

  explicit XmlReader(EntryReader& entry);

  // The next token; an empty element ("<a/>") gives kStart, then kEnd.
  // Text may come in several pieces.
  Token Next();

  // The local name of the element that the last kStart or kEnd opened or
  // closed.
  std::string_view name() const { return name_; }
  // The value of the last start tag's attribute named `local_name`, without
  // prefix, decoded; nullopt where the tag has none. Valid until Next().
  std::optional<std::string_view> Attribute(std::string_view local_name);
  // The decoded text of the last kText. Valid until Next().
  std::string_view text() const { return text_; }

  [[noreturn]] void Damaged() const { entry_.Damaged(); }

 private:
  // Reads more bytes behind those not yet taken; false at the entry's end.
  bool Refill();
  Token ReadText();
  Token ReadMarkup();
  // A start or end tag.
  Token ReadTag();
  // Skips to behind `end`, reading on as needed.
  void SkipPast(std::string_view end);
  // The offset of the '>' that ends the tag at pos_, outside quotes; reads
  // on as needed.
  std::size_t TagEnd();
  // Appends the decoded `raw` to `out`.
  void Decode(std::string_view raw, std::string& out) const;

  EntryReader& entry_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool in_cdata_ = false;
  bool empty_element_ = false;
  int depth_ = 0;
  bool root_seen_ = false;
  std::string_view name_;
  std::string_view attributes_;
  std::string_view text_;
  std::string decoded_;
  std::string attribute_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHEET_XML_READER_H_
