#include <windows.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/file_io_windows.h"
#include "core/internal/io/file_replace.h"
#include "core/internal/io/save_signals.h"
#include "core/internal/io/unique_file.h"
#include "core/utf16.h"

namespace core::internal {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A virus scanner, the search indexer or a sync client holds a file it has
// just seen for a moment: such a refusal is tried again for about a second.
constexpr int kTries = 20;
constexpr DWORD kRetryEveryMs = 50;

UniqueFile Opened(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE ? UniqueFile(handle) : UniqueFile();
}

// The file a save is asked to replace: the name the user gave, for
// messages, and the path the system calls take.
struct Target {
  std::string name;
  std::wstring path;
};

Failure CannotCreate(const Target& target, DWORD error) {
  return Failure::CannotCreate(target.name, ReasonFor(error));
}

Failure StreamWriteError(DWORD error) {
  return Failure::StreamWriteError(ReasonFor(error));
}

bool OutOfSpace(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// Refusals that mean another program holds the file.
bool HeldElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Refusals that another program's short hold of the file explains.
bool MayPass(DWORD error) {
  return HeldElsewhere(error) || error == ERROR_ACCESS_DENIED;
}

bool Succeeded(bool done) { return done; }
bool Succeeded(const UniqueFile& file) { return file.valid(); }

// Calls `attempt` until it succeeds or fails for a reason that does not
// pass; the system's error of the last try stays set.
template <typename Attempt>
auto Retried(const Attempt& attempt) {
  for (int tries = 1;; ++tries) {
    auto result = attempt();
    const DWORD error = GetLastError();
    if (Succeeded(result) || tries == kTries || !MayPass(error)) return result;
    Calls().sleep(kRetryEveryMs);
  }
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Marks `file` to be deleted when its last handle closes, or takes the mark
// off again.
bool SetDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove;
  return Calls().set_file_information(file, FileDispositionInfo, &info,
                                      sizeof info) != 0;
}

bool Move(const std::wstring& from, const std::wstring& to) {
  return Calls().move_file(
             from.c_str(), to.c_str(),
             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The folder part of `path`, with its last separator: "" for a bare name,
// "C:" for "C:name", which lies in drive C's current folder.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) return path.substr(0, separator + 1);
  return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L"";
}

// A short name beside `target` that no file has yet, whatever the length of
// the target's name: ".ds-" and eight random letters.
std::wstring RandomSiblingName(const std::wstring& target) {
  static constexpr wchar_t kLetters[] =
      L"abcdefghijklmnopqrstuvwxyz0123456789";  // names ignore case
  std::random_device random;
  std::wstring name = FolderOf(target) + L".ds-";
  for (int i = 0; i < 8; ++i) {
    name += kLetters[random() % (std::size(kLetters) - 1)];
  }
  return name;
}

// The new content written beside the target, then put in its place, so
// that the target always holds either its old or its complete new bytes.
// Until it is put in place it is marked to be deleted when closed, so that
// no crash, kill or logoff leaves it behind.
class Sibling {
 public:
  Sibling(const Target& target, SaveSignalGuard& signals)
      : target_(target), signals_(signals) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::wstring name = RandomSiblingName(target.path);
      // Shared for deleting, so that an undo can remove it while it is open.
      file_ = Opened(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                                 FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_.valid()) {
        path_ = std::move(name);
        SetDeleteOnClose(file_.get(), true);
        signals_.RemoveOnSignal(NarrowName(path_));
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return;
    }
  }
  Sibling(const Sibling&) = delete;
  Sibling& operator=(const Sibling&) = delete;
  ~Sibling() {
    const auto hold = signals_.HoldUndo();
    file_.Close();
    if (!path_.empty()) DeleteFileW(path_.c_str());
    signals_.RemoveOnSignal("");
  }

  bool created() const { return file_.valid(); }

  // Writes and flushes `content`; false with the system's error set when it
  // refuses. Throws Cancelled.
  bool Write(const FileContent& content) {
    return content.write_to(file_.get()) && FlushFileBuffers(file_.get());
  }

  // Puts the written file in place of the target; false, with the system's
  // error set, when the target keeps its old bytes. ReplaceFileW() keeps
  // what the old file had: its security, attributes and streams; it moves
  // the old file to a backup first, so that a failure half-way leaves both
  // lists under names known here. Throws Failure::CannotCreate() where the
  // old list cannot be put back.
  bool Place(bool target_exists) {
    return Retried([&] {
      // The undo waits until what lies where is registered again.
      const auto hold = signals_.HoldUndo();
      if (!Release()) return false;
      if (target_exists ? Replace() : MoveIn()) return true;
      const DWORD error = GetLastError();
      Reclaim();  // for the wait before the next try
      SetLastError(error);
      return false;
    });
  }

 private:
  // Takes the mark to be deleted off and closes the file, as a rename needs.
  bool Release() {
    if (!file_.valid()) return true;
    return SetDeleteOnClose(file_.get(), false) && file_.Close();
  }

  // Opens the file again, marked to be deleted when closed, while it is
  // still this save's.
  void Reclaim() {
    if (path_.empty()) return;
    file_ =
        Opened(CreateFileW(path_.c_str(), DELETE, FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_.valid()) SetDeleteOnClose(file_.get(), true);
  }

  bool Replace() {
    const std::wstring backup = RandomSiblingName(target_.path);
    if (Calls().replace_file(
            target_.path.c_str(), path_.c_str(), backup.c_str(),
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
            nullptr, nullptr)) {
      Placed();
      DeleteFileW(backup.c_str());
      return true;
    }
    const DWORD error = GetLastError();
    if (!Exists(target_.path)) return Settle(backup, error);
    // The target is whole; a backup made before the failure is a copy.
    DeleteFileW(backup.c_str());
    // A file system without a replace, or a target on another volume.
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_NOT_SAME_DEVICE) {
      return MoveIn();
    }
    SetLastError(error);
    return false;
  }

  bool MoveIn() {
    if (!Move(path_, target_.path)) return false;
    Placed();
    return true;
  }

  // The replace stopped half-way, with the target's name free: the new
  // list goes there, else the old one goes back, else the user learns
  // where both lie.
  bool Settle(const std::wstring& backup, DWORD error) {
    const bool backed_up = Exists(backup);
    if (MoveIn()) {
      if (backed_up) DeleteFileW(backup.c_str());
      return true;
    }
    std::string where = "Die neue Liste liegt unter " + NarrowName(path_);
    if (backed_up) {
      if (Move(backup, target_.path)) throw CannotCreate(target_, error);
      where += ", die alte unter " + NarrowName(backup);
    }
    Placed();  // the only copy now: kept
    throw Failure::CannotCreate(target_.name, where);
  }

  void Placed() {
    signals_.RemoveOnSignal("");
    path_.clear();
  }

  const Target& target_;
  SaveSignalGuard& signals_;
  UniqueFile file_;
  std::wstring path_;  // empty once it is no longer this save's to remove
};

enum class BesideOutcome { kDone, kNoSibling, kNoSpace };

// Replaces the target by a sibling holding `content`. kNoSibling also when
// the sibling cannot take the target's place; kNoSpace when the folder
// lacks the room for old and new side by side: the new bytes may still fit
// in the old file's place.
BesideOutcome WriteBeside(const Target& target, const FileContent& content,
                          bool exists, SaveSignalGuard& signals) {
  Sibling sibling(target, signals);
  if (!sibling.created()) return BesideOutcome::kNoSibling;
  if (!sibling.Write(content)) {
    const DWORD error = GetLastError();
    if (OutOfSpace(error)) return BesideOutcome::kNoSpace;
    throw StreamWriteError(error);
  }
  if (sibling.Place(exists)) return BesideOutcome::kDone;
  const DWORD error = GetLastError();
  // Another program holds the target: writing it in place would write under
  // that program's feet.
  if (HeldElsewhere(error)) throw CannotCreate(target, error);
  return BesideOutcome::kNoSibling;
}

// Writes `old` back into `file` from offset 0 and cuts it there.
void PutBack(HANDLE file, std::string_view old) {
  WriteAllAt(file, old);
  SetPosition(file, old.size());
  SetEndOfFile(file);
  FlushFileBuffers(file);
}

// Takes the room for `size` bytes in `file` before a byte changes, so that
// a full disk refuses the save at once. Where the file system cannot do
// that without changing the length, the file is made longer: the undo,
// armed before, cuts it back.
bool Reserve(HANDLE file, std::size_t size) {
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  if (Calls().set_file_information(file, FileAllocationInfo, &room,
                                   sizeof room)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_NOT_SUPPORTED &&
      error != ERROR_INVALID_PARAMETER && error != ERROR_INVALID_FUNCTION) {
    return false;
  }
  return SetPosition(file, size) && SetEndOfFile(file);
}

// Overwrites an existing file where no sibling can take its place (a second
// name, a folder that takes no new file, no room for both), with its old
// bytes held to be put back.
void OverwriteKeepingOld(const Target& target, const FileContent& content,
                         SaveSignalGuard& signals) {
  const UniqueFile file = Retried([&] {
    return Opened(CreateFileW(target.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  });
  if (!file.valid()) throw CannotCreate(target, GetLastError());
  const UniqueFile undo = Opened(ReOpenFile(
      file.get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
  if (!undo.valid()) throw CannotCreate(target, GetLastError());
  const std::optional<std::string> old = ReadAllAt(file.get());
  if (!old) throw CannotCreate(target, GetLastError());
  signals.RestoreOnSignal(undo.get(), *old);
  if (content.size > old->size() && !Reserve(file.get(), content.size)) {
    const DWORD error = GetLastError();
    PutBack(file.get(), *old);
    signals.StopRestoring();
    throw CannotCreate(target, error);
  }
  bool written = false;
  try {
    written = SetPosition(file.get(), 0) && content.write_to(file.get()) &&
              SetPosition(file.get(), content.size) &&
              SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
  } catch (...) {  // Cancelled: the old list stays
    PutBack(file.get(), *old);
    signals.StopRestoring();
    throw;
  }
  const DWORD error = GetLastError();
  // Old bytes are rewritten where they lie, which needs no new space.
  if (!written) PutBack(file.get(), *old);
  signals.StopRestoring();
  if (!written) throw StreamWriteError(error);
}

// Writes a new file that cannot be made beside itself. Until it is
// complete it is marked to be deleted when closed.
void WriteNew(const Target& target, const FileContent& content,
              SaveSignalGuard& signals) {
  UniqueFile file = Opened(CreateFileW(
      target.path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw CannotCreate(target, GetLastError());
  SetDeleteOnClose(file.get(), true);
  signals.RemoveOnSignal(NarrowName(target.path));
  const bool written =
      content.write_to(file.get()) && FlushFileBuffers(file.get());
  const DWORD error = GetLastError();
  const auto hold = signals.HoldUndo();
  if (written && SetDeleteOnClose(file.get(), false) && file.Close()) {
    signals.RemoveOnSignal("");
    return;
  }
  file.Close();
  DeleteFileW(target.path.c_str());
  throw StreamWriteError(written ? GetLastError() : error);
}

// Writes a device or a pipe (NUL, CON, \\.\pipe\…) as it stands.
void WriteInPlace(UniqueFile file, const FileContent& content) {
  if (content.write_to(file.get()) && file.Close()) return;
  throw StreamWriteError(GetLastError());
}

// The path of the file that `file`, opened through a symbolic link, is.
std::optional<std::wstring> FinalPath(HANDLE file) {
  const DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, 0);
  if (size == 0) return std::nullopt;
  std::wstring path(size, L'\0');
  path.resize(GetFinalPathNameByHandleW(file, path.data(), size, 0));
  return path;
}

}  // namespace

void ReplaceFileContents(const std::string& file_name,
                         const FileContent& content) {
  SaveSignalGuard signals;
  Target target{file_name, SystemPath(file_name)};
  // Refused before the system is asked for write access, which it would
  // refuse too, but without saying why.
  const DWORD attributes = GetFileAttributesW(target.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw CannotCreate(target, ERROR_ACCESS_DENIED);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw Failure::CannotCreate(file_name, "Sie ist schreibgeschützt");
  }
  // Opened as a save writes it, to learn what it is, and that no other
  // program holds it without letting others write, before anything is
  // written.
  UniqueFile probe = Retried([&] {
    return Opened(CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  });
  if (!probe.valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) throw CannotCreate(target, error);
    switch (WriteBeside(target, content, false, signals)) {
      case BesideOutcome::kDone:
        return;
      case BesideOutcome::kNoSpace:
        throw StreamWriteError(ERROR_DISK_FULL);
      case BesideOutcome::kNoSibling:
        return WriteNew(target, content, signals);
    }
  }
  if (GetFileType(probe.get()) != FILE_TYPE_DISK) {
    return WriteInPlace(std::move(probe), content);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(probe.get(), &info)) {
    throw CannotCreate(target, GetLastError());
  }
  // A save onto a symbolic link replaces the file it names, as on POSIX.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    target.path = FinalPath(probe.get()).value_or(target.path);
  }
  probe.Close();
  // A second name would keep the old bytes.
  if (info.nNumberOfLinks == 1 &&
      WriteBeside(target, content, true, signals) == BesideOutcome::kDone) {
    return;
  }
  OverwriteKeepingOld(target, content, signals);
}

}  // namespace core::internal
