#ifndef DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_
#define DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_

#include <windows.h>

#include <optional>
#include <string>

#include "core/failure.h"
#include "window/commands.h"

// The system's own dialogs that the window shows: the file dialogs, the
// failure box and the questions. Tests answer them instead of the user
// (dialog_answers.h).
namespace win32 {

// Shows the open or save dialog over `owner` that `question` describes
// (see window::WindowPort::ChooseFile()).
std::optional<window::FileChoice> ChooseFile(
    HWND owner, const window::FileQuestion& question);

// Shows `failure` in a box with an error icon, the application title as
// its caption and one OK button; returns when the user closes it.
void ShowFailure(HWND owner, const core::Failure& failure);

// Asks `question` (UTF-8) in a box with "Ja" and "Nein", "Nein" chosen at
// first; true for "Ja".
bool Confirm(HWND owner, const std::string& question);

// Offers `action` (UTF-8) for what `text` tells of, in a task dialog with
// the buttons `action`, chosen at first, and "Abbrechen"; true for
// `action`.
bool Offer(HWND owner, const std::string& text, const std::string& action);

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_
