#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_READERS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_READERS_H_

#include <memory>
#include <string>

#include "core/internal/shape/record_lines.h"

namespace core::internal {

// vCard 2.1, 3.0 and 4.0 (RFC 2426, RFC 6350): one line per card.
std::unique_ptr<RecordLines> MakeVcardLines(std::string name);
// LDIF (RFC 2849): one line per entry, its name (dn) left out.
std::unique_ptr<RecordLines> MakeLdifLines(std::string name);
// A mailbox or one message (RFC 5322, mbox): one line per message, of its
// address headers.
std::unique_ptr<RecordLines> MakeMailLines(std::string name);
// JSON (RFC 8259): one line per object of the outermost array, or per
// value at the top.
std::unique_ptr<RecordLines> MakeJsonLines(std::string name);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_RECORD_READERS_H_
