/*
 * Builds German failure texts around a file name and punctuates messages for display.
 */
#include "core/messages.h"

namespace core::messages {

std::string CannotOpen(std::string_view file_name) {
  return "Datei " + std::string(file_name) + " kann nicht geöffnet werden";
}

std::string CannotCreate(std::string_view file_name) {
  return "Datei " + std::string(file_name) + " kann nicht erstellt werden";
}

std::string ForDisplay(std::string_view message) {
  std::string shown(message);
  // Unsigned, since a signed char would make bytes from 0x80 up negative.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
    shown += '.';
  }
  return shown;
}

}  // namespace core::messages
