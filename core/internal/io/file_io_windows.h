#ifndef DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_WINDOWS_H_
#define DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_WINDOWS_H_

#include <windows.h>

#include <string_view>

// What only the Windows pieces of the file layer use, beside file_io.h.
namespace core::internal {

// The system calls whose failures decide where a save's bytes end up, and
// the console's handler, which a program without a console never calls.
// The file layer reaches them only through Calls(), so that a test can put
// in its own and make them fail as wine never does; it puts the table back
// as it found it.
struct WindowsCalls {
  decltype(&::ReplaceFileW) replace_file = ::ReplaceFileW;
  decltype(&::MoveFileExW) move_file = ::MoveFileExW;
  decltype(&::WriteFile) write_file = ::WriteFile;
  decltype(&::SetFileInformationByHandle) set_file_information =
      ::SetFileInformationByHandle;
  decltype(&::Sleep) sleep = ::Sleep;
  decltype(&::SetConsoleCtrlHandler) set_console_ctrl_handler =
      ::SetConsoleCtrlHandler;
};

WindowsCalls& Calls();

// Why the system refused a file, in the user's words; empty where it gives
// no reason worth telling.
std::string_view ReasonFor(DWORD error);

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_IO_FILE_IO_WINDOWS_H_
