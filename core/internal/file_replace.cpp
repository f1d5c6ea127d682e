/*
 * Gives a file new content by filling a temporary sibling, flushing it and renaming it over the
 * target, so that the name leads to the old bytes until the new ones are complete. Where a rename
 * would not do, for a device, a dangling symlink or a folder that takes no new file, the bytes go
 * straight into the file. The order is fixed: owner, mode, bytes, fsync(), close, rename, then the
 * folder's own fsync().
 */
#include "core/internal/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/internal/unique_fd.h"

namespace core::internal {
namespace {

// The mode 0666 counts only when open() creates the file, and the umask narrows it. Close() is
// checked because some file systems report a failed write only then.
void WriteInPlace(const std::string& file_name, std::string_view bytes) {
  UniqueFd fd(
      open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) throw Failure::CannotCreate(file_name);
  if (!WriteAll(fd.get(), bytes) || !fd.Close())
    throw Failure::StreamWriteError();
}

// "a/list" gives "a", "/list" gives "/" and a bare "list" gives ".".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

// The file a symlink finally points to; empty when it points nowhere.
std::string ResolvedTarget(const std::string& file_name) {
  // With a null buffer realpath() allocates the result with malloc(), hence free() as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      realpath(file_name.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// A rename needs write permission on the folder only, so this asks for the file itself. Without
// O_TRUNC the open leaves its content alone.
bool MayWrite(const std::string& path) {
  return UniqueFd(open(path.c_str(), O_WRONLY | O_CLOEXEC)).valid();
}

// The umask as the kernel reports it, so that learning it changes nothing
// another thread could see.
std::optional<mode_t> UmaskFromProc() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // Skips the 6 characters of "Umask:"; strtoul() passes over the blank and reads octal, so
      // "0022" becomes 022.
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return std::nullopt;
}

// Read once before main(), while the process has a single thread: setting
// the umask is the only portable way to read it.
const mode_t kUmaskAtStart = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

mode_t ModeForNewFile() {
  // With a umask of 022 this gives 0644. It must be worked out here because fchmod(), unlike
  // open(), does not apply the umask.
  return 0666 & ~UmaskFromProc().value_or(kUmaskAtStart);
}

void SyncDirectory(const std::string& directory) {
  const UniqueFd fd(
      open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the rename has already taken place, so a failure here is not reported.
  if (fd.valid()) fsync(fd.get());
}

// A uniquely named sibling file that is removed again unless kept.
class TemporarySibling {
 public:
  // The sibling lies in the target's folder because rename() cannot cross file systems. mkostemp()
  // replaces the X's inside path_ itself, so path_ must be declared before fd_, and fd_ before
  // created_.
  explicit TemporarySibling(const std::string& target)
      : path_(DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX"),
        fd_(mkostemp(path_.data(), O_CLOEXEC)),
        created_(fd_.valid()) {}
  TemporarySibling(const TemporarySibling&) = delete;
  TemporarySibling& operator=(const TemporarySibling&) = delete;
  ~TemporarySibling() {
    // Runs also when an exception leaves ReplaceFileContents(), so a half-written sibling does not
    // stay behind.
    if (created_ && !kept_) unlink(path_.c_str());
  }

  bool created() const { return created_; }
  int fd() const { return fd_.get(); }
  bool Close() { return fd_.Close(); }

  // Renames the file to `target`; true on success.
  bool MoveTo(const std::string& target) {
    kept_ = rename(path_.c_str(), target.c_str()) == 0;
    return kept_;
  }

 private:
  std::string path_;
  UniqueFd fd_;
  bool created_;
  bool kept_ = false;
};

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A short write is carried on: if 3 of 10 bytes were taken, the next round offers the other 7.
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ReplaceFileContents(const std::string& file_name, std::string_view bytes) {
  struct stat existing {};
  struct stat link {};
  const bool exists = stat(file_name.c_str(), &existing) == 0;
  const bool is_link =
      lstat(file_name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  // stat() follows a link and lstat() does not, so a link without an existing target shows up as
  // is_link && !exists. Opening it with O_CREAT creates the file it points to, where a rename
  // would replace the link.
  if ((exists && !S_ISREG(existing.st_mode)) || (is_link && !exists)) {
    return WriteInPlace(file_name, bytes);
  }
  // Renaming onto the resolved path keeps the link and replaces the file behind it.
  const std::string target = is_link ? ResolvedTarget(file_name) : file_name;
  if (target.empty()) return WriteInPlace(file_name, bytes);
  if (exists && !MayWrite(target)) throw Failure::CannotCreate(file_name);

  TemporarySibling temporary(target);
  if (!temporary.created()) return WriteInPlace(file_name, bytes);
  if (exists &&
      (existing.st_uid != geteuid() || existing.st_gid != getegid())) {
    // Best effort: only a privileged user may hand a file to someone else.
    [[maybe_unused]] const int ignored =
        fchown(temporary.fd(), existing.st_uid, existing.st_gid);
  }
  // Set after fchown(), which may clear the set-user-ID and set-group-ID bits.
  const mode_t mode = exists ? existing.st_mode & 07777 : ModeForNewFile();
  // Flushed before the rename, so that after a crash the name does not lead to bytes that never
  // reached the disk.
  if (fchmod(temporary.fd(), mode) != 0 || !WriteAll(temporary.fd(), bytes) ||
      fsync(temporary.fd()) != 0 || !temporary.Close()) {
    throw Failure::StreamWriteError();
  }
  if (!temporary.MoveTo(target)) throw Failure::CannotCreate(file_name);
  SyncDirectory(DirectoryOf(target));
}

}  // namespace core::internal
