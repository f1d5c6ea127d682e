#include "win32/system_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/utf16.h"
#include "win32/application_title.h"
#include "win32/dialog_answers.h"

namespace win32 {

std::optional<window::FileChoice> ChooseFile(
    HWND owner, const window::FileQuestion& question) {
  const bool open = question.kind == window::FileQuestion::Kind::kOpen;
  if (const FileAnswer& answer = FileDialogAnswer()) {
    return answer(open ? FileDialogKind::kOpen : FileDialogKind::kSave);
  }
  // Long enough for the longest path the system takes.
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring last = core::WidenName(question.offer);
  last.copy(name.data(), std::min(last.size(), name.size() - 1));
  // The filters: each description, then its pattern, each ended by a NUL.
  std::wstring filters;
  for (const window::FileFilter& filter : question.filters) {
    std::wstring pattern =
        L"*." + (*filter.extension == '\0' ? std::wstring(L"*")
                                           : core::Widen(filter.extension));
    for (std::size_t semicolon = 0;
         (semicolon = pattern.find(L';', semicolon)) != std::wstring::npos;
         semicolon += 3) {
      pattern.insert(semicolon + 1, L"*.");
    }
    filters += core::Widen(filter.description) + L'\0' + pattern + L'\0';
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!open) {
    dialog.Flags |= OFN_OVERWRITEPROMPT;
    // Empty, not null: a name without an extension gets the chosen
    // filter's ("*.csv"), or none for every file, before the dialog asks
    // whether to replace the file.
    dialog.lpstrDefExt = L"";
  }
  const BOOL chosen =
      open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  return window::FileChoice{
      core::NarrowName(name.data()),
      dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0};
}

void ShowFailure(HWND owner, const core::Failure& failure) {
  const std::wstring text = core::Widen(failure.ForDisplay());
  if (const FailureAnswer& answer = FailureBoxAnswer()) return answer(text);
  MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_ICONERROR);
}

bool Confirm(HWND owner, const std::string& question) {
  const std::wstring text = core::Widen(question);
  if (const QuestionAnswer& answer = QuestionAnswerer()) return answer(text);
  return MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

bool Offer(HWND owner, const std::string& text, const std::string& action) {
  const std::wstring content = core::Widen(text);
  if (const QuestionAnswer& answer = QuestionAnswerer()) return answer(content);
  constexpr int kActionId = 100;
  constexpr int kCancelId = 101;
  const std::wstring action_text = core::Widen(action);
  const TASKDIALOG_BUTTON buttons[] = {{kActionId, action_text.c_str()},
                                       {kCancelId, L"Abbrechen"}};
  const std::wstring title = ApplicationTitle();
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags =
      TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_INFORMATION_ICON;
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = kActionId;
  int pressed = kCancelId;
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    // Without the task dialog, the plain box asks the same.
    return MessageBoxW(owner, (content + L"\n\n" + action_text + L"?").c_str(),
                       title.c_str(), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
  }
  return pressed == kActionId;
}

}  // namespace win32
