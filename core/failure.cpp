#include "core/failure.h"

namespace core {

Failure Failure::CannotOpen(std::string_view file_name) {
  return Failure("Datei " + std::string(file_name) +
                 " kann nicht geöffnet werden");
}

Failure Failure::CannotCreate(std::string_view file_name) {
  return Failure("Datei " + std::string(file_name) +
                 " kann nicht erstellt werden");
}

Failure Failure::StreamWriteError() { return Failure("Stream-Schreibfehler"); }

Failure Failure::CannotInsertLine() {
  return Failure("Zeile kann nicht eingefügt werden");
}

Failure Failure::OutOfMemory() { return Failure("Zu wenig Arbeitsspeicher"); }

std::string Failure::ForDisplay() const {
  std::string shown(what());
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
    shown += '.';
  }
  return shown;
}

}  // namespace core
