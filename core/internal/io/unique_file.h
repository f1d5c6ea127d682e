#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_UNIQUE_FILE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_UNIQUE_FILE_H_

#include <utility>

#include "core/native_file.h"

namespace core::internal {

// Closes `file`; false when the system reports a failure, which for a file
// just written may mean lost bytes. Defined by the file layer.
bool CloseFile(NativeFile file);

// Owns an open file and closes it when it goes.
class UniqueFile {
 public:
  UniqueFile() = default;
  explicit UniqueFile(NativeFile file) : file_(file), valid_(true) {}
  UniqueFile(UniqueFile&& other) noexcept
      : file_(other.file_), valid_(std::exchange(other.valid_, false)) {}
  UniqueFile& operator=(UniqueFile&& other) noexcept {
    std::swap(file_, other.file_);
    std::swap(valid_, other.valid_);
    return *this;
  }
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  ~UniqueFile() {
    if (valid_) CloseFile(file_);
  }

  NativeFile get() const { return file_; }
  bool valid() const { return valid_; }

  // Closes now, so that a failure to close can be seen; true on success.
  bool Close() { return std::exchange(valid_, false) && CloseFile(file_); }

 private:
  NativeFile file_{};
  bool valid_ = false;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_UNIQUE_FILE_H_
