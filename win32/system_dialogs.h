#ifndef DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_
#define DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "core/failure.h"
#include "window/commands.h"

// The system's own dialogs that the window shows: the file dialogs and the
// failure box. Tests answer them through the seams below instead of the
// user.
namespace win32 {

enum class FileDialogKind { kOpen, kSave };

// Shows the open or save dialog over `owner` that `question` describes
// (see window::WindowPort::ChooseFile()).
std::optional<window::FileChoice> ChooseFile(
    HWND owner, const window::FileQuestion& question);

// The caption of failure boxes and of the task-bar entry: the executable's
// file name without its folder and without everything from its first "."
// on, lower case but for the first character.
std::wstring ApplicationTitle();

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

// Test seams: what answers the next file dialogs, failure boxes and
// questions (Confirm(), Offer()) instead of the user. An empty function
// puts the system's dialog back.
using FileAnswer =
    std::function<std::optional<window::FileChoice>(FileDialogKind)>;
void AnswerFileDialogsWith(FileAnswer answer);
using FailureAnswer = std::function<void(const std::wstring& text)>;
void AnswerFailureBoxesWith(FailureAnswer answer);
using QuestionAnswer = std::function<bool(const std::wstring& question)>;
void AnswerQuestionsWith(QuestionAnswer answer);

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_SYSTEM_DIALOGS_H_
