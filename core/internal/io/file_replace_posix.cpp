#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/file_io_posix.h"
#include "core/internal/io/file_replace.h"
#include "core/internal/io/save_signals.h"
#include "core/internal/io/unique_file.h"

namespace core::internal {
namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a symlink finally points to; empty when it points nowhere.
std::string ResolvedTarget(const std::string& file_name) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      realpath(file_name.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

bool MayWrite(const std::string& path) {
  return OpenForWriting(path, 0, 0).valid();
}

void SyncDirectory(const std::string& directory) {
  const UniqueFile fd = OpenFolder(directory);
  if (fd.valid()) fsync(fd.get());
}

// A short name in `directory` that no file has yet, whatever the length of
// the target's name: ".ds-" and eight random letters.
std::string RandomSiblingName(const std::string& directory) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[8] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    const auto seed = static_cast<unsigned>(getpid()) ^ random[0];
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(seed);
  }
  std::string name = directory + "/.ds-";
  for (const unsigned char byte : random) {
    name += kLetters[byte % (sizeof kLetters - 1)];
  }
  return name;
}

// Gives `to` every extended attribute of the file `from` (an ACL is one);
// false when one cannot be read or set.
bool CopyExtendedAttributes(const std::string& from, int to) {
  const ssize_t size = listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a filesystem without any
  std::string names(static_cast<std::size_t>(size), '\0');
  const ssize_t listed = listxattr(from.c_str(), names.data(), names.size());
  if (listed < 0) return false;
  names.resize(static_cast<std::size_t>(listed));
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    const ssize_t got =
        getxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0 || fsetxattr(to, name, value.data(),
                             static_cast<std::size_t>(got), 0) != 0) {
      return false;
    }
  }
  return true;
}

bool OutOfSpace() { return errno == ENOSPC || errno == EDQUOT; }

// The new content written beside the target, then renamed over it, so that
// the target always holds either its old or its complete new bytes.
class Sibling {
 public:
  // `mode` is the new file's: 0666 for a new list, so that the umask gives
  // it the mode of any new file; 0600 for one that replaces a file, which
  // then stays private until it takes over that file's mode.
  Sibling(const std::string& target, mode_t mode, SaveSignalGuard& signals)
      : directory_(DirectoryOf(target)), signals_(signals) {
    // Unnamed until complete, so that even SIGKILL leaves nothing behind;
    // naming it later takes /proc.
    if (access("/proc/self/fd", X_OK) == 0) {
      fd_ = OpenForWriting(directory_, O_TMPFILE, mode);
      if (fd_.valid()) return;
    }
    for (int attempt = 0; attempt < 16 && !fd_.valid(); ++attempt) {
      path_ = RandomSiblingName(directory_);
      fd_ = OpenForWriting(path_, O_CREAT | O_EXCL, mode);
      if (!fd_.valid() && errno != EEXIST) break;
    }
    if (fd_.valid()) signals_.RemoveOnSignal(path_);
  }
  Sibling(const Sibling&) = delete;
  Sibling& operator=(const Sibling&) = delete;
  ~Sibling() {
    if (!path_.empty()) unlink(path_.c_str());
    signals_.RemoveOnSignal("");
  }

  bool created() const { return fd_.valid(); }

  // Gives the file the owner, group, mode and extended attributes (ACLs
  // among them) of the file `existing` at `path`; false when one of them
  // cannot be carried over, as another's owner, which only a privileged
  // user may set.
  bool TakeOver(const std::string& path, const struct stat& existing) {
    struct stat made {};
    if (fstat(fd_.get(), &made) != 0) return false;
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        fchown(fd_.get(), existing.st_uid, existing.st_gid) != 0) {
      return false;
    }
    // The mode before the attributes: an ACL sets the group bits itself.
    return fchmod(fd_.get(), existing.st_mode & 07777) == 0 &&
           CopyExtendedAttributes(path, fd_.get());
  }

  // Writes and flushes `content`; false with errno set when the system
  // refuses. Throws Cancelled.
  bool Write(const FileContent& content) {
    return content.write_to(fd_.get()) && fsync(fd_.get()) == 0;
  }

  // Puts the written file in place of `target`; false when it cannot be.
  bool MoveTo(const std::string& target) {
    if (path_.empty() && !LinkUnnamed()) return false;
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    signals_.RemoveOnSignal("");
    path_.clear();
    fd_.Close();
    SyncDirectory(directory_);
    return true;
  }

 private:
  // Gives the unnamed file a name beside the target, for rename().
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = RandomSiblingName(directory_);
      signals_.RemoveOnSignal(name);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        path_ = std::move(name);
        return true;
      }
      signals_.RemoveOnSignal("");
      if (errno != EEXIST) return false;
    }
    return false;
  }

  std::string directory_;
  SaveSignalGuard& signals_;
  UniqueFile fd_;
  std::string path_;  // empty while the file has no name
};

enum class BesideOutcome { kDone, kNoSibling, kNoSpace };

// Replaces `target` by a sibling holding `content`. kNoSibling also when
// the sibling cannot take over what `existing` has; kNoSpace when the
// folder lacks the room for old and new side by side: the new bytes may
// still fit in the old file's place.
BesideOutcome WriteBeside(const std::string& target, const FileContent& content,
                          const struct stat* existing,
                          const std::string& file_name,
                          SaveSignalGuard& signals) {
  // A second name would keep the old bytes.
  if (existing != nullptr && existing->st_nlink > 1) {
    return BesideOutcome::kNoSibling;
  }
  Sibling sibling(target, existing != nullptr ? 0600 : 0666, signals);
  if (!sibling.created()) return BesideOutcome::kNoSibling;
  if (existing != nullptr && !sibling.TakeOver(target, *existing)) {
    return BesideOutcome::kNoSibling;
  }
  if (sibling.Write(content)) {
    if (sibling.MoveTo(target)) return BesideOutcome::kDone;
    throw Failure::CannotCreate(file_name);
  }
  if (OutOfSpace()) return BesideOutcome::kNoSpace;
  throw Failure::StreamWriteError();
}

// Overwrites an existing file where no sibling can be made (a folder that
// takes no new file, no free inodes). Refuses before touching the file
// unless the space is reserved or the old bytes are held to be put back.
void OverwriteKeepingOld(const std::string& target, const FileContent& content,
                         const std::string& file_name,
                         SaveSignalGuard& signals) {
  UniqueFile fd = OpenForUpdate(target);
  if (!fd.valid()) throw Failure::CannotCreate(file_name);
  const std::optional<std::string> old = ReadAllAt(fd.get());
  if (!old) throw Failure::CannotCreate(file_name);
  if (content.size > old->size() &&
      fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0,
                static_cast<off_t>(content.size)) != 0 &&
      errno != EOPNOTSUPP) {
    throw Failure::CannotCreate(file_name);
  }
  signals.RestoreOnSignal(fd.get(), *old);
  const bool written =
      lseek(fd.get(), 0, SEEK_SET) == 0 && content.write_to(fd.get()) &&
      ftruncate(fd.get(), static_cast<off_t>(content.size)) == 0 &&
      fsync(fd.get()) == 0;
  signals.StopRestoring();
  if (written) return;
  // Old blocks are rewritten where they lie, which needs no new space.
  WriteAllAt(fd.get(), *old);
  ftruncate(fd.get(), static_cast<off_t>(old->size()));
  fsync(fd.get());
  throw Failure::StreamWriteError();
}

// Writes a device, a pipe or a new file that cannot be made beside itself.
// A pipe that no program reads is refused at once rather than waited for.
void WriteInPlace(const std::string& file_name, const FileContent& content,
                  bool remove_on_failure, SaveSignalGuard& signals) {
  UniqueFile fd = OpenForWriting(file_name, O_CREAT | O_TRUNC, 0666);
  if (!fd.valid()) throw Failure::CannotCreate(file_name);
  if (remove_on_failure) signals.RemoveOnSignal(file_name);
  if (content.write_to(fd.get()) && fd.Close()) return;
  if (remove_on_failure) unlink(file_name.c_str());
  throw Failure::StreamWriteError();
}

}  // namespace

void ReplaceFileContents(const std::string& file_name,
                         const FileContent& content) {
  SaveSignalGuard signals;
  struct stat existing {};
  struct stat link {};
  const bool exists = stat(file_name.c_str(), &existing) == 0;
  const bool is_link =
      lstat(file_name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (exists && !S_ISREG(existing.st_mode)) {
    return WriteInPlace(file_name, content, false, signals);
  }
  const std::string target = is_link ? ResolvedTarget(file_name) : file_name;
  if (target.empty()) return WriteInPlace(file_name, content, false, signals);
  if (exists && !MayWrite(target)) throw Failure::CannotCreate(file_name);

  switch (WriteBeside(target, content, exists ? &existing : nullptr, file_name,
                      signals)) {
    case BesideOutcome::kDone:
      return;
    case BesideOutcome::kNoSpace:
      if (!exists) throw Failure::StreamWriteError();
      break;
    case BesideOutcome::kNoSibling:
      break;
  }
  if (!exists) return WriteInPlace(file_name, content, true, signals);
  OverwriteKeepingOld(target, content, file_name, signals);
}

}  // namespace core::internal
