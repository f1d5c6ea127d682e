#ifndef DOMAINSAMMLER_CORE_LINE_FILES_H_
#define DOMAINSAMMLER_CORE_LINE_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

#include "core/native_file.h"
#include "core/progress.h"
#include "core/string_list.h"
#include "core/text_notes.h"

namespace core {

// Replaces every entry of `list` by the lines of the file `file_name`: they
// end at CR LF, CR or LF, and a NUL byte ends the text. Throws
// Failure::CannotOpen() when the file cannot be read, leaving `list` as it
// was; Failure::CannotInsertLine() when `list` refuses a line, keeping the
// lines before it; Failure::OutOfMemory().
void LoadLinesFromFile(StringList& list, const std::string& file_name);

// Like LoadLinesFromFile(), telling `progress` how many bytes it has read.
// A pipe or device is waited for without blocking a stop: when `progress`
// asks to stop, throws Cancelled and `list` is as it was.
void LoadLinesFromFile(StringList& list, const std::string& file_name,
                       const Progress& progress);

// Like LoadLinesFromFile() with `progress`, reading the file's text as its
// content says: a gzip file is inflated, and for address mode
// (`addresses`) UTF-16 with or without a byte-order mark (Notepad's
// "Unicode") is decoded, contact cards, directory exports, mail and JSON
// give one line per record, fields joined by tabs, and a NUL byte ends a
// line rather than the text. Returns what was found out on the way.
TextNotes LoadLinesFromFile(StringList& list, const std::string& file_name,
                            const Progress& progress, bool addresses);

// Like LoadLinesFromFile(), but takes the lines of `text`, as if a file held
// it: pasted text reads as a loaded file does.
void LoadLinesFromText(StringList& list, std::string_view text);

// Like LoadLinesFromFile(), but reads the open `file` to its end; `name`
// stands for it in messages.
void LoadLinesFromDescriptor(StringList& list, NativeFile file,
                             const std::string& name);

// The text of the file `file_name`, in UTF-8, read as input files are:
// UTF-16 with or without a byte-order mark is decoded, and bytes that are
// no UTF-8 read as Windows-1252. Throws Failure::CannotOpen(),
// Failure::OutOfMemory().
std::string ReadTextFile(const std::string& file_name);

// Whether `a` and `b` name one existing file, however each is spelled (a
// link, another case on Windows, a relative path).
bool NameOneFile(const std::string& a, const std::string& b);

// Lines made one at a time: a list written in another shape, without a
// copy of it.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::size_t Count() const = 0;
  // Line `index`, made in `scratch` where it must be; valid until the next
  // call.
  virtual std::string_view Line(std::size_t index,
                                std::string& scratch) const = 0;
  // The size of line `index`; a source that knows it without making the
  // line says so.
  virtual std::size_t LineSize(std::size_t index, std::string& scratch) const {
    return Line(index, scratch).size();
  }
};

// Writes every entry of `list`, each followed by CR LF, to `file_name`,
// replacing the file as a whole only once it is completely written. Throws
// Failure::CannotCreate() or Failure::StreamWriteError(); a failed save
// leaves an existing file as it was.
void SaveLinesToFile(const StringList& list, const std::string& file_name);

// Like SaveLinesToFile(). A pipe or device is written without blocking a
// stop: when `progress` asks to stop, throws Cancelled and an existing file
// is as it was. A pipe that no program reads fails at once.
void SaveLinesToFile(const StringList& list, const std::string& file_name,
                     const Progress& progress);

// Writes every entry of `list`, each followed by CR LF, to the open `file`
// where it stands. Throws ReaderGone when the file is a pipe whose reader
// went away, else Failure::StreamWriteError().
void WriteLines(const StringList& list, NativeFile file);

// SaveLinesToFile() and WriteLines() for lines made one at a time.
void SaveLinesToFile(const LineSource& lines, const std::string& file_name);
void SaveLinesToFile(const LineSource& lines, const std::string& file_name,
                     const Progress& progress);
void WriteLines(const LineSource& lines, NativeFile file);

// Breaks off a save's write to a pipe that the thread `thread` waits in,
// as a pipe that nobody reads makes it wait for ever; the save then ends as
// stopped where its progress says stop. Touches no other write, so that no
// file is left half-written by it. A thread about to write is missed:
// called again until the thread has ended. Needed on Windows only: a POSIX
// pipe write asks its progress while it waits, so there it does nothing.
void BreakOffPipeWrite(std::thread::id thread);

// Lets what ends the program from outside during a save (SIGINT, SIGTERM,
// SIGHUP, and SIGPIPE unless ignored; on Windows Ctrl+C, Ctrl+Break and a
// closed console) first undo it, so that the old file stays as it was and
// nothing is left behind, and lets a save beyond the file size limit fail
// rather than end the program (SIGXFSZ). A program calls it once, at its
// start; without it, saves touch no signal.
void CleanUpSavesOnSignals();

}  // namespace core

#endif  // DOMAINSAMMLER_CORE_LINE_FILES_H_
