#ifndef DOMAINSAMMLER_CORE_MESSAGES_H_
#define DOMAINSAMMLER_CORE_MESSAGES_H_

#include <string>
#include <string_view>

// The user-visible failure texts, shared by every front end.
namespace core::messages {

inline constexpr std::string_view kCannotInsertLine =
    "Zeile kann nicht eingefügt werden";
inline constexpr std::string_view kOutOfMemory = "Zu wenig Arbeitsspeicher";
inline constexpr std::string_view kStreamWriteError = "Stream-Schreibfehler";

// "Datei <file_name> kann nicht geöffnet werden".
std::string CannotOpen(std::string_view file_name);

// "Datei <file_name> kann nicht erstellt werden".
std::string CannotCreate(std::string_view file_name);

// `message` as shown to the user: a "." is appended when its last byte has a
// greater value than ".".
std::string ForDisplay(std::string_view message);

}  // namespace core::messages

#endif  // DOMAINSAMMLER_CORE_MESSAGES_H_
