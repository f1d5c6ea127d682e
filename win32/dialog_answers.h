#ifndef DOMAINSAMMLER_WIN32_DIALOG_ANSWERS_H_
#define DOMAINSAMMLER_WIN32_DIALOG_ANSWERS_H_

#include <functional>
#include <optional>
#include <string>

#include "window/commands.h"

// Test seams: what answers the next file dialogs, failure boxes and
// questions of system_dialogs.h instead of the user. An empty function
// puts the system's dialog back.
namespace win32 {

enum class FileDialogKind { kOpen, kSave };

using FileAnswer =
    std::function<std::optional<window::FileChoice>(FileDialogKind)>;
void AnswerFileDialogsWith(FileAnswer answer);
const FileAnswer& FileDialogAnswer();

using FailureAnswer = std::function<void(const std::wstring& text)>;
void AnswerFailureBoxesWith(FailureAnswer answer);
const FailureAnswer& FailureBoxAnswer();

// Answers Confirm() and Offer().
using QuestionAnswer = std::function<bool(const std::wstring& question)>;
void AnswerQuestionsWith(QuestionAnswer answer);
const QuestionAnswer& QuestionAnswerer();

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_DIALOG_ANSWERS_H_
