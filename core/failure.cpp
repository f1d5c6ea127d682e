/*
 * Puts together the German texts that tell the user what went wrong, each as the finished what()
 * string of a Failure. Texts that may carry a reason from the system run through WithReason(),
 * which adds ": " only when there is one. None of them ends in a full stop here, because
 * ForDisplay() adds it when the message is shown.
 */
#include "core/failure.h"

namespace core {

Failure Failure::IsFolder(std::string_view name) {
  return Failure(std::string(name) + " ist ein Ordner, keine Datei");
}

Failure Failure::NoFileMatches(std::string_view pattern) {
  return Failure("Keine Datei passt zu " + std::string(pattern));
}

// A bare text and no Failure, as it goes into CannotCreate() as the reason: "Datei a.txt kann
// nicht erstellt werden: Der Ordner b existiert nicht".
std::string Failure::MissingFolder(std::string_view folder) {
  return "Der Ordner " + std::string(folder) + " existiert nicht";
}

namespace {

std::string WithReason(std::string message, std::string_view reason) {
  if (!reason.empty()) message += ": " + std::string(reason);
  return message;
}

// "Datei NAME kann nicht VERB werden", with the reason behind it.
Failure CannotBe(std::string_view file_name, std::string_view verb,
                 std::string_view reason) {
  return Failure(WithReason("Datei " + std::string(file_name) + " kann nicht " +
                                std::string(verb) + " werden",
                            reason));
}

}  // namespace

Failure Failure::CannotOpen(std::string_view file_name,
                            std::string_view reason) {
  return CannotBe(file_name, "geöffnet", reason);
}

Failure Failure::CannotCreate(std::string_view file_name,
                              std::string_view reason) {
  return CannotBe(file_name, "erstellt", reason);
}

Failure Failure::StreamWriteError(std::string_view reason) {
  return Failure(WithReason("Stream-Schreibfehler", reason));
}

Failure Failure::Damaged(std::string_view file_name, std::string_view part) {
  return Failure("Datei " + std::string(file_name) +
                 " ist beschädigt: " + std::string(part));
}

Failure Failure::CannotInsertLine() {
  return Failure("Zeile kann nicht eingefügt werden");
}

Failure Failure::OutOfMemory() { return Failure("Zu wenig Arbeitsspeicher"); }

std::string Failure::ForDisplay() const {
  std::string shown(what());
  // Letters, digits and the bytes of UTF-8 umlauts lie above '.'; a text that ends in ".", "!" or
  // ")" stays as it is. Without the cast, UTF-8 bytes would be negative where char is signed.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
    shown += '.';
  }
  return shown;
}

}  // namespace core
