// A bounded wait with the message loop running, for shutting down: the
// runtime's events still arrive while the host waits for one of them.
#pragma once

#include <windows.h>

namespace mirvo::webview2 {

// Dispatches messages until `done` turns true or `milliseconds` have passed,
// and tells which came first. A WM_QUIT that arrives meanwhile does not end
// the wait; it is posted again before returning.
bool pump_until(const bool& done, DWORD milliseconds);

}  // namespace mirvo::webview2
