#include "shell/win32/webview2/message_pump.hpp"

#include <optional>

namespace mirvo::webview2 {

bool pump_until(const bool& done, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  std::optional<int> quit;
  MSG message;
  while (!done) {
    // WM_QUIT is handed out before WM_TIMER, so it has to be taken off the
    // queue for timer-driven work to run at all.
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = int(message.wParam);
      } else {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      continue;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  if (quit) PostQuitMessage(*quit);
  return done;
}

}  // namespace mirvo::webview2
