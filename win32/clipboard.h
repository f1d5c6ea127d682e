#ifndef DOMAINSAMMLER_WIN32_CLIPBOARD_H_
#define DOMAINSAMMLER_WIN32_CLIPBOARD_H_

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace win32 {

// Text in the memory the clipboard takes (CF_UNICODETEXT), owned until it is
// handed over. May be made on any thread.
class ClipboardMemory {
 public:
  ClipboardMemory() = default;
  ClipboardMemory(ClipboardMemory&& other) noexcept
      : memory_(std::exchange(other.memory_, nullptr)) {}
  ClipboardMemory& operator=(ClipboardMemory&& other) noexcept {
    std::swap(memory_, other.memory_);
    return *this;
  }
  ClipboardMemory(const ClipboardMemory&) = delete;
  ClipboardMemory& operator=(const ClipboardMemory&) = delete;
  ~ClipboardMemory() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }

  // `text` (UTF-8) as UTF-16 ended by a NUL, converted straight into the
  // clipboard's memory. Throws std::bad_alloc.
  static ClipboardMemory FromUtf8(std::string_view text);

  // Gives up the memory, to the clipboard.
  HGLOBAL Release() { return std::exchange(memory_, nullptr); }

 private:
  HGLOBAL memory_ = nullptr;
};

// Puts `text` on the clipboard for `owner`; the clipboard stays as it was
// when another program holds it for longer than a moment.
void SetClipboardText(HWND owner, ClipboardMemory text);

// The clipboard's text in UTF-8; nullopt when it holds none.
std::optional<std::string> ClipboardText(HWND owner);

}  // namespace win32

#endif  // DOMAINSAMMLER_WIN32_CLIPBOARD_H_
