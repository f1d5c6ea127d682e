#ifndef DOMAINSAMMLER_WIN32_SINGLE_INSTANCE_H_
#define DOMAINSAMMLER_WIN32_SINGLE_INSTANCE_H_

#include <windows.h>

#include <string>
#include <vector>

namespace win32 {

// One window per user session: a later start of the program hands its
// files to the window that is open already, which loads them and comes to
// the front, so that the domains go on accumulating in one list.
class SingleInstance {
 public:
  // Marks this start as the session's program, for as long as it lives.
  SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  // Whether another start of the program was marked first.
  bool another_runs() const { return another_runs_; }

 private:
  HANDLE mutex_;
  bool another_runs_;
};

// Hands `files` (absolute paths, UTF-8) to the program's window open in
// this session; false when none takes them.
bool HandToOpenWindow(const std::vector<std::string>& files);

// `file` as an absolute path, for a window whose current folder differs.
std::string Absolute(const std::string& file);

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_SINGLE_INSTANCE_H_
