// Makes an asynchronous WebView2 call synchronous for its caller: runs a
// nested message loop on the UI thread until a completion handler has fired.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>

#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::webview2 {

// Dispatches messages until `done` turns true. A WM_QUIT that arrives
// meanwhile is posted again for the outer loop and ends the wait with
// HRESULT_FROM_WIN32(ERROR_CANCELLED).
HRESULT pump_until(const bool& done);

// Dispatches messages until `done` turns true or `milliseconds` have passed,
// and tells which came first. Made for shutting down: a WM_QUIT that arrives
// meanwhile does not end the wait; it is posted again before returning.
bool pump_until(const bool& done, DWORD milliseconds);

// Starts an asynchronous call whose completion handler delivers
// (HRESULT, Object*) and waits for it. The outcome is shared with the
// handler: when the wait ends early (a quit request), the runtime may still
// answer after the caller has returned.
template <class Handler, class Object, class Start>
[[nodiscard]] std::expected<ComPtr<Object>, HRESULT> await_object(Start start) {
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<Object> object;
  };
  auto outcome = std::make_shared<Outcome>();
  auto handler = make_handler<Handler>([outcome](HRESULT result, Object* object) {
    outcome->result = result;
    outcome->object = ComPtr<Object>::share(object);
    outcome->done = true;
    return S_OK;
  });
  HRESULT result = start(handler.get());
  if (SUCCEEDED(result)) result = pump_until(outcome->done);
  if (SUCCEEDED(result)) result = outcome->result;
  if (SUCCEEDED(result) && !outcome->object) result = E_POINTER;
  if (FAILED(result)) return std::unexpected(result);
  return std::move(outcome->object);
}

}  // namespace mirvo::webview2
