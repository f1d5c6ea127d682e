#ifndef DOMAINSAMMLER_WINDOW_RUN_COMMAND_H_
#define DOMAINSAMMLER_WINDOW_RUN_COMMAND_H_

#include <functional>

#include "core/failure.h"

namespace window {

// Runs the command `command`; a failure or any other exception that escapes
// it is handed to `show` as the failure to tell the user of, and the program
// goes on. Exhausted memory, and a thread the system cannot give, read as
// core::Failure::OutOfMemory().
void RunCommand(const std::function<void()>& command,
                const std::function<void(const core::Failure&)>& show);

}  // namespace window

#endif  // DOMAINSAMMLER_WINDOW_RUN_COMMAND_H_
