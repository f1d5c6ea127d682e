#ifndef DOMAINSAMMLER_CORE_LINE_FILES_H_
#define DOMAINSAMMLER_CORE_LINE_FILES_H_

#include <string>
#include <string_view>

#include "core/huge_page_allocator.h"
#include "core/string_list.h"

namespace core {

// Replaces every entry of `list` by the lines of the file `file_name`. Throws
// Failure "Datei <file_name> kann nicht geöffnet werden" when it cannot be
// read, leaving `list` as it was.
void LoadLinesFromFile(StringList& list, const std::string& file_name);

// Like LoadLinesFromFile(), but reads the open file descriptor `fd` to its
// end; `name` stands for the file in messages.
void LoadLinesFromDescriptor(StringList& list, int fd, const std::string& name);

// Writes every entry of `list`, each followed by CR LF, to `file_name`,
// replacing the file as a whole only once it is completely written. Throws
// Failure "Datei <file_name> kann nicht erstellt werden" or
// "Stream-Schreibfehler"; a failed save leaves an existing file as it was.
void SaveLinesToFile(const StringList& list, const std::string& file_name);

// Writes every entry of `list`, each followed by CR LF, to the open file
// descriptor `fd`. Throws Failure "Stream-Schreibfehler".
void WriteLines(const StringList& list, int fd);

// The text of a file's bytes: everything before the first NUL byte.
std::string_view TextOf(std::string_view bytes);

// The lines of `text`, split at CR LF, CR and LF; a line end at the very end
// starts no further line.
BigVector<std::string_view> SplitLines(std::string_view text);

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_LINE_FILES_H_
