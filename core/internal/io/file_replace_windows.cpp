#include <windows.h>

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/file_replace.h"
#include "core/internal/io/save_signals.h"
#include "core/internal/io/unique_file.h"
#include "core/utf16.h"

namespace core::internal {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

UniqueFile Opened(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE ? UniqueFile(handle) : UniqueFile();
}

// Why the system refused to let a file be written, in the user's words;
// empty where it gives no reason worth telling.
std::string_view ReasonFor(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Sie ist in einem anderen Programm geöffnet";
    case ERROR_ACCESS_DENIED:
      return "Der Zugriff wurde verweigert";
    case ERROR_WRITE_PROTECT:
      return "Der Datenträger ist schreibgeschützt";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "Der Datenträger ist voll";
    default:
      return {};
  }
}

Failure CannotCreate(const std::string& file_name, DWORD error) {
  return Failure::CannotCreate(file_name, ReasonFor(error));
}

Failure StreamWriteError(DWORD error) {
  return Failure::StreamWriteError(ReasonFor(error));
}

bool OutOfSpace(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// The folder part of `path`, with its last separator: "" for a bare name,
// "C:" for "C:name", which lies in drive C's current folder.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : "";
}

// A short name beside `target` that no file has yet, whatever the length of
// the target's name: ".ds-" and eight random letters.
std::string RandomSiblingName(const std::string& target) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyz0123456789";  // names ignore case
  std::random_device random;
  std::string name = FolderOf(target) + ".ds-";
  for (int i = 0; i < 8; ++i)
    name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// The new content written beside the target, then put in its place, so
// that the target always holds either its old or its complete new bytes.
class Sibling {
 public:
  Sibling(const std::string& target, SaveSignalGuard& signals)
      : target_(Widen(target)), signals_(signals) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = RandomSiblingName(target);
      // Shared for deleting, so that an undo can remove it while it is open.
      file_ = Opened(CreateFileW(Widen(name).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_.valid()) {
        path_ = Widen(name);
        signals_.RemoveOnSignal(name);
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return;
    }
  }
  Sibling(const Sibling&) = delete;
  Sibling& operator=(const Sibling&) = delete;
  ~Sibling() {
    file_.Close();
    // Kept where a failed replace has taken the target away: it is then the
    // only copy of the list.
    const bool only_copy = replacing_ && GetFileAttributesW(target_.c_str()) ==
                                             INVALID_FILE_ATTRIBUTES;
    if (!path_.empty() && !only_copy) {
      DeleteFileW(path_.c_str());
    }
    signals_.RemoveOnSignal("");
  }

  bool created() const { return file_.valid(); }

  // Writes and flushes `content`; false with the system's error set when it
  // refuses. Throws Cancelled.
  bool Write(const FileContent& content) {
    return content.write_to(file_.get()) && FlushFileBuffers(file_.get());
  }

  // Puts the written file in place of the target; false when it cannot be.
  // ReplaceFileW() keeps what the old file had: its security, attributes
  // and streams. Where it cannot replace (another file system, a target
  // that is gone), the file is moved over the target.
  bool MoveToTarget(bool target_exists) {
    if (!file_.Close()) return false;
    replacing_ = target_exists;
    const bool replaced =
        target_exists && ReplaceFileW(target_.c_str(), path_.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS |
                                          REPLACEFILE_IGNORE_ACL_ERRORS,
                                      nullptr, nullptr);
    if (!replaced &&
        !MoveFileExW(path_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
    signals_.RemoveOnSignal("");
    path_.clear();
    return true;
  }

 private:
  std::wstring target_;
  SaveSignalGuard& signals_;
  UniqueFile file_;
  std::wstring path_;  // empty once it has taken the target's place
  bool replacing_ = false;
};

enum class BesideOutcome { kDone, kNoSibling, kNoSpace };

// Replaces `file_name` by a sibling holding `content`. kNoSibling also when
// the sibling cannot take the target's place; kNoSpace when the folder
// lacks the room for old and new side by side: the new bytes may still fit
// in the old file's place.
BesideOutcome WriteBeside(const std::string& file_name,
                          const FileContent& content, bool exists,
                          SaveSignalGuard& signals) {
  Sibling sibling(file_name, signals);
  if (!sibling.created()) return BesideOutcome::kNoSibling;
  if (!sibling.Write(content)) {
    const DWORD error = GetLastError();
    if (OutOfSpace(error)) return BesideOutcome::kNoSpace;
    throw StreamWriteError(error);
  }
  return sibling.MoveToTarget(exists) ? BesideOutcome::kDone
                                      : BesideOutcome::kNoSibling;
}

// Overwrites an existing file where no sibling can take its place (a second
// name, a folder that takes no new file, no room for both), with its old
// bytes held to be put back.
void OverwriteKeepingOld(const std::string& file_name,
                         const FileContent& content, SaveSignalGuard& signals) {
  const UniqueFile file = OpenForUpdate(file_name);
  if (!file.valid()) throw CannotCreate(file_name, GetLastError());
  const std::optional<std::string> old = ReadAllAt(file.get());
  if (!old) throw CannotCreate(file_name, GetLastError());
  // The room for the new bytes is taken before a byte changes.
  if (content.size > old->size() &&
      !(SetPosition(file.get(), content.size) && SetEndOfFile(file.get()))) {
    const DWORD error = GetLastError();
    SetPosition(file.get(), old->size());
    SetEndOfFile(file.get());
    throw CannotCreate(file_name, error);
  }
  signals.RestoreOnSignal(file.get(), *old);
  const bool written = SetPosition(file.get(), 0) &&
                       content.write_to(file.get()) &&
                       SetPosition(file.get(), content.size) &&
                       SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
  const DWORD error = GetLastError();
  signals.StopRestoring();
  if (written) return;
  // Old bytes are rewritten where they lie, which needs no new space.
  WriteAllAt(file.get(), *old);
  SetPosition(file.get(), old->size());
  SetEndOfFile(file.get());
  FlushFileBuffers(file.get());
  throw StreamWriteError(error);
}

// Writes a new file that cannot be made beside itself; removes it again
// when the save fails.
void WriteNew(const std::string& file_name, const FileContent& content,
              SaveSignalGuard& signals) {
  const std::wstring wide = Widen(file_name);
  UniqueFile file =
      Opened(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw CannotCreate(file_name, GetLastError());
  signals.RemoveOnSignal(file_name);
  if (content.write_to(file.get()) && FlushFileBuffers(file.get()) &&
      file.Close()) {
    return;
  }
  const DWORD error = GetLastError();
  file.Close();
  DeleteFileW(wide.c_str());
  throw StreamWriteError(error);
}

// Writes a device or a pipe (NUL, CON, \\.\pipe\…) as it stands.
void WriteInPlace(UniqueFile file, const FileContent& content) {
  if (content.write_to(file.get()) && file.Close()) return;
  throw StreamWriteError(GetLastError());
}

}  // namespace

void ReplaceFileContents(const std::string& file_name,
                         const FileContent& content) {
  SaveSignalGuard signals;
  const std::wstring wide = Widen(file_name);
  // Refused before the system is asked for write access, which it would
  // refuse too, but without saying why.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
          FILE_ATTRIBUTE_READONLY) {
    throw Failure::CannotCreate(file_name, "Sie ist schreibgeschützt");
  }
  // Opened as a save writes it, to learn what it is, and that no other
  // program holds it without letting others write, before anything is
  // written.
  UniqueFile probe = Opened(CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!probe.valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) throw CannotCreate(file_name, error);
    switch (WriteBeside(file_name, content, false, signals)) {
      case BesideOutcome::kDone:
        return;
      case BesideOutcome::kNoSpace:
        throw StreamWriteError(ERROR_DISK_FULL);
      case BesideOutcome::kNoSibling:
        return WriteNew(file_name, content, signals);
    }
  }
  if (GetFileType(probe.get()) != FILE_TYPE_DISK) {
    return WriteInPlace(std::move(probe), content);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(probe.get(), &info)) {
    throw CannotCreate(file_name, GetLastError());
  }
  probe.Close();
  // A second name would keep the old bytes.
  if (info.nNumberOfLinks == 1 &&
      WriteBeside(file_name, content, true, signals) == BesideOutcome::kDone) {
    return;
  }
  OverwriteKeepingOld(file_name, content, signals);
}

}  // namespace core::internal
