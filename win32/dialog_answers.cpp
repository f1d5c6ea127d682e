#include "win32/dialog_answers.h"

#include <utility>

namespace win32 {
namespace {

FileAnswer file_answer;
FailureAnswer failure_answer;
QuestionAnswer question_answer;

}  // namespace

void AnswerFileDialogsWith(FileAnswer answer) {
  file_answer = std::move(answer);
}
const FileAnswer& FileDialogAnswer() { return file_answer; }

void AnswerFailureBoxesWith(FailureAnswer answer) {
  failure_answer = std::move(answer);
}
const FailureAnswer& FailureBoxAnswer() { return failure_answer; }

void AnswerQuestionsWith(QuestionAnswer answer) {
  question_answer = std::move(answer);
}
const QuestionAnswer& QuestionAnswerer() { return question_answer; }

}  // namespace win32
