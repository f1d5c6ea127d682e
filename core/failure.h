#ifndef DOMAINSAMMLER_CORE_FAILURE_H_
#define DOMAINSAMMLER_CORE_FAILURE_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// A failure the user is told about; what() is the message text in UTF-8,
// without a final ".". The named constructors hold the texts that several
// places raise; a text that one system's code alone raises may stand there.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // A file cannot be opened or read to its end; `reason`, where the system
  // gives one, says why.
  static Failure CannotOpen(std::string_view file_name,
                            std::string_view reason = {});
  // A folder is named where a file to read is wanted.
  static Failure IsFolder(std::string_view name);
  // A name with wildcards ("*.xyz") that names no file.
  static Failure NoFileMatches(std::string_view pattern);
  // The reason a file cannot be created in the folder `folder`, which does
  // not exist, for CannotCreate().
  static std::string MissingFolder(std::string_view folder);
  // A file cannot be created or replaced; `reason`, where the system gives
  // one, says why.
  static Failure CannotCreate(std::string_view file_name,
                              std::string_view reason = {});
  // Fewer bytes reached a file than were written.
  static Failure StreamWriteError(std::string_view reason = {});
  // The part `part` of the archive or workbook `file_name` cannot be read
  // as its format says.
  static Failure Damaged(std::string_view file_name, std::string_view part);
  // A list refuses an entry.
  static Failure CannotInsertLine();
  // Memory is exhausted.
  static Failure OutOfMemory();

  // The message as shown to the user: a "." is appended when its last byte
  // has a greater value than ".".
  std::string ForDisplay() const;
};

// A pipe's reader went away before everything was written to it: a stream
// write error that a filter ends on quietly, as it ends on SIGPIPE.
class ReaderGone : public Failure {
 public:
  ReaderGone() : Failure(StreamWriteError()) {}
};

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_FAILURE_H_
