/*
 * Runs a command inside an ordered chain of handlers, the specific types before std::exception,
 * and turns what they catch into one core::Failure for `show`.
 */
#include "window/run_command.h"

#include <exception>
#include <new>
#include <system_error>

namespace window {

void RunCommand(const std::function<void()>& command,
                const std::function<void(const core::Failure&)>& show) {
  try {
    command();
  } catch (const core::Failure& failure) {
    show(failure);
  } catch (const std::bad_alloc&) {
    show(core::Failure::OutOfMemory());
  } catch (const std::system_error& error) {
    // The code std::thread reports when no thread can be started.
    show(error.code() == std::errc::resource_unavailable_try_again
             ? core::Failure::OutOfMemory()
             : core::Failure(error.what()));
  } catch (const std::exception& error) {
    show(core::Failure(error.what()));
  }
}

}  // namespace window
