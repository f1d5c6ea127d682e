// Drives the Windows window through "laden" and "Button2" with a save on a
// big address file, as the window tests do, and prints how long each took,
// the longest time the window's thread handled no message meanwhile, and
// the process's peak memory.
//
//   win32_window_bench IN OUT [--addresses]   (with "Adressen erkennen")

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/utf16.h"
#include "win32/main_window.h"
#include "win32/dialog_answers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest gap between ticks of a fast timer on the window's thread.
Clock::time_point last_tick;
Clock::duration longest_gap{};

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  const Clock::time_point now = Clock::now();
  longest_gap = std::max(longest_gap, now - last_tick);
  last_tick = now;
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: win32_window_bench IN OUT [--addresses]\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const std::string in = core::Narrow(argv[1]);
  const std::string out = core::Narrow(argv[2]);
  win32::AnswerFileDialogsWith([&](win32::FileDialogKind kind) {
    return std::optional<window::FileChoice>(
        {kind == win32::FileDialogKind::kOpen ? in : out, 0});
  });
  win32::AnswerFailureBoxesWith([](const std::wstring& text) {
    std::fwprintf(stderr, L"failure: %ls\n", text.c_str());
  });
  win32::MainWindow window;
  ShowWindow(window.hwnd(), SW_SHOW);
  UpdateWindow(window.hwnd());
  if (argc > 3 && std::wstring_view(argv[3]) == L"--addresses") {
    SendMessageW(GetDlgItem(window.hwnd(), win32::kAddressModeId), BM_CLICK, 0,
                 0);
  }
  SetTimer(nullptr, 0, 2, Tick);
  const auto click = [&](int id) {
    last_tick = Clock::now();
    longest_gap = {};
    const Clock::time_point start = Clock::now();
    SendMessageW(GetDlgItem(window.hwnd(), id), BM_CLICK, 0, 0);
    RedrawWindow(window.hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return Clock::now() - start;
  };
  const Clock::duration load = click(win32::kLoadId);
  const Clock::duration load_gap = longest_gap;
  const Clock::duration collect = click(win32::kCollectId);
  const Clock::duration collect_gap = longest_gap;
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf(
      "laden %.3f s (longest stall %.3f s)\n"
      "Button2 + save %.3f s (longest stall %.3f s)\n"
      "%zu addresses, %zu domains, peak %.0f MiB\n",
      Seconds(load), Seconds(load_gap), Seconds(collect), Seconds(collect_gap),
      window.lists().addresses().Count(), window.lists().domains().Count(),
      static_cast<double>(memory.PeakWorkingSetSize) / (1 << 20));
  return 0;
}
