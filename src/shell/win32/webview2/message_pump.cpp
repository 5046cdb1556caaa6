#include "shell/win32/webview2/message_pump.hpp"

namespace mirvo::webview2 {

HRESULT pump_until(const bool& done) {
  MSG message;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return HRESULT_FROM_WIN32(GetLastError());
    if (got == 0) {
      PostQuitMessage(int(message.wParam));
      return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return S_OK;
}

}  // namespace mirvo::webview2
