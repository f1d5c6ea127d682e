/*
 * Moves text between UTF-8 strings and the clipboard's UTF-16. Converting is kept apart from
 * opening: FromUtf8() needs no clipboard, and SetClipboardText() opens it just to hand finished
 * memory over. Reading and writing share the same retries.
 */
#include "win32/clipboard.h"

#include <climits>
#include <cwchar>
#include <new>

#include "core/utf16.h"

namespace win32 {

namespace {

// Opens the clipboard, retried for a moment: another program (a clipboard
// manager, a remote desktop) often holds it for a few milliseconds.
bool OpenClipboardSoon(HWND owner) {
  // Twenty pauses of 10 ms hold the calling thread for about 200 ms before it gives up.
  constexpr int kTries = 20;
  constexpr DWORD kPauseMs = 10;
  for (int i = 0; i < kTries; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(kPauseMs);
  }
  return false;
}

}  // namespace

ClipboardMemory ClipboardMemory::FromUtf8(std::string_view text) {
  if (text.size() > INT_MAX) throw std::bad_alloc();
  const int size = static_cast<int>(text.size());
  // The first call only counts. It would fail on a size of 0, so empty text skips it and becomes a
  // lone NUL.
  const int length = size == 0 ? 0
                               : MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                     size, nullptr, 0);
  ClipboardMemory made;
  made.memory_ = GlobalAlloc(
      GMEM_MOVEABLE, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t));
  if (made.memory_ == nullptr) throw std::bad_alloc();
  auto* wide = static_cast<wchar_t*>(GlobalLock(made.memory_));
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide, length);
  }
  wide[length] = L'\0';
  GlobalUnlock(made.memory_);
  return made;
}

void SetClipboardText(HWND owner, ClipboardMemory text) {
  if (!OpenClipboardSoon(owner)) return;
  EmptyClipboard();
  // Given up first, since the clipboard owns the memory once SetClipboardData() succeeds; after a
  // failure it is freed here.
  const HGLOBAL memory = text.Release();
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

std::optional<std::string> ClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) ||
      !OpenClipboardSoon(owner)) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Bounded by the block's size, as another program's text may lack its NUL.
      text = core::Narrow(std::wstring_view(
          wide, wcsnlen(wide, GlobalSize(data) / sizeof(wchar_t))));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace win32
