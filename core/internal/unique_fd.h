#ifndef DOMAINSAMMLER_CORE_INTERNAL_UNIQUE_FD_H_
#define DOMAINSAMMLER_CORE_INTERNAL_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace core::internal {

// Owns a POSIX file descriptor and closes it when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes now, so that a failure to close can be seen; true on success.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_UNIQUE_FD_H_
