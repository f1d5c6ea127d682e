#include "win32/single_instance.h"

#include "core/utf16.h"
#include "win32/main_window.h"
#include "window/start_up.h"

namespace win32 {
namespace {

// How long a later start waits for the first one's window to appear.
constexpr ULONGLONG kWaitForWindowMs = 5000;
constexpr UINT kAnswerWithinMs = 5000;

}  // namespace

SingleInstance::SingleInstance()
    : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\Domainsammler.Window")),
      another_runs_(mutex_ != nullptr &&
                    GetLastError() == ERROR_ALREADY_EXISTS) {}

SingleInstance::~SingleInstance() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool HandToOpenWindow(const std::vector<std::string>& files) {
  // The first start may not have made its window yet.
  const ULONGLONG until = GetTickCount64() + kWaitForWindowMs;
  HWND window = FindWindowW(kMainWindowClass, nullptr);
  while (window == nullptr && GetTickCount64() < until) {
    Sleep(50);
    window = FindWindowW(kMainWindowClass, nullptr);
  }
  if (window == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Lets it come to the front, which Windows grants only to the program
  // the user works with.
  AllowSetForegroundWindow(process);
  const std::string message = window::HandOverMessage(files);
  COPYDATASTRUCT data{kHandOverData, static_cast<DWORD>(message.size()),
                      const_cast<char*>(message.data())};
  DWORD_PTR taken = 0;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0,
                             reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kAnswerWithinMs, &taken) != 0 &&
         taken != 0;
}

std::string Absolute(const std::string& file) {
  const std::wstring name = core::WidenName(file);
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return file;
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return file;
  full.resize(length);
  return core::NarrowName(full);
}

}  // namespace win32
