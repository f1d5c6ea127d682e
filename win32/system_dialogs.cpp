#include "win32/system_dialogs.h"

#include <commdlg.h>

#include <utility>
#include <vector>

#include "core/utf16.h"
#include "window/run_command.h"

namespace win32 {
namespace {

FileAnswer file_answer;
FailureAnswer failure_answer;

}  // namespace

void AnswerFileDialogsWith(FileAnswer answer) {
  file_answer = std::move(answer);
}

void AnswerFailureBoxesWith(FailureAnswer answer) {
  failure_answer = std::move(answer);
}

std::optional<std::string> ChooseFile(HWND owner, FileDialogKind kind,
                                      const wchar_t* description,
                                      std::string& last_choice) {
  if (file_answer) {
    std::optional<std::string> answer = file_answer(kind);
    if (answer) last_choice = *answer;
    return answer;
  }
  // Long enough for the longest path the system takes.
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring last = core::Widen(last_choice);
  last.copy(name.data(), std::min(last.size(), name.size() - 1));
  // The filter: the description, then the pattern, each ended by a NUL.
  const std::wstring filter =
      std::wstring(description) + L'\0' + L"*.*" + L'\0';
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  const BOOL chosen = kind == FileDialogKind::kOpen ? GetOpenFileNameW(&dialog)
                                                    : GetSaveFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  last_choice = core::Narrow(name.data());
  return last_choice;
}

std::wstring ApplicationTitle() {
  std::vector<wchar_t> path(32768, L'\0');
  GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring name(path.data());
  name = name.substr(name.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.find(L'.'));
  // Folded by the invariant rules: the user's language (a Turkish dotless
  // i, say) must not change the title.
  if (name.size() > 1) {
    const int length = static_cast<int>(name.size() - 1);
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, name.data() + 1,
                  length, name.data() + 1, length, nullptr, nullptr, 0);
  }
  return name;
}

void ShowFailure(HWND owner, const core::Failure& failure) {
  const std::wstring text = core::Widen(failure.ForDisplay());
  if (failure_answer) return failure_answer(text);
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_ICONERROR);
}

void RunCommand(HWND owner, const std::function<void()>& command) {
  window::RunCommand(command, [owner](const core::Failure& failure) {
    ShowFailure(owner, failure);
  });
}

}  // namespace win32
