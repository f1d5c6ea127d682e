#ifndef DOMAINSAMMLER_WIN32_APPLICATION_TITLE_H_
#define DOMAINSAMMLER_WIN32_APPLICATION_TITLE_H_

#include <string>

namespace win32 {

// The caption of failure boxes and of the task-bar entry: the executable's
// file name without its folder and without everything from its first "."
// on, lower case but for the first character.
std::wstring ApplicationTitle();

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_APPLICATION_TITLE_H_
