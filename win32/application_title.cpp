#include "win32/application_title.h"

#include <windows.h>

#include <vector>

#include "core/utf16.h"
#include "window/start_up.h"

namespace win32 {

std::wstring ApplicationTitle() {
  std::vector<wchar_t> path(32768, L'\0');
  GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return core::Widen(window::ApplicationTitle(core::Narrow(path.data())));
}

}  // namespace win32
