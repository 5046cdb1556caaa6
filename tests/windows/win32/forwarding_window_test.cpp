// The window procedure that every window of the Windows backend shares: which
// messages reach the handler, and that none comes after the owner let go.
// Run under Wine by test_forwarding_window.py; prints each failure, exits 1.
#include "shell/win32/forwarding_window.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

using mirvo::win32::ForwardingWindow;
using mirvo::win32::WindowClassLook;
using mirvo::win32::WindowPlace;

namespace {

// Count of failed checks; wmain turns any nonzero count into exit status 1.
int failures = 0;

// Reports a failure and keeps going, so one run prints every broken check rather than stopping at
// the first.
void expect(bool condition, const char* what) {
  if (condition) return;
  std::printf("FAIL %s\n", what);
  ++failures;
}

constexpr wchar_t class_name[] = L"MirvoForwardingWindowTest";
// Every test but the last uses this one look, so all their windows share a single class name.
constexpr WindowClassLook look{.name = class_name};
// A message in the application range, which Windows itself never sends, so counting it counts only
// the posts made here.
constexpr UINT probe_message = WM_APP + 7;

// What one handler heard, and what the window it belongs to said at the time.
struct Log {
  std::vector<UINT> messages;
  bool handle_known_from_first_message = false;

  // The lambda keeps this Log and the window by reference, so both must outlive every message the
  // window can still deliver.
  ForwardingWindow::Handler handler(const ForwardingWindow& window) {
    return [this, &window](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
      // Checked on the first message only, whatever it is: it passes only if the owner stored its
      // handle before that message was forwarded.
      if (messages.empty()) handle_known_from_first_message = window.handle() == hwnd;
      messages.push_back(message);
      // Default processing lets creation go on; answering WM_NCCREATE with zero instead would make
      // creation fail.
      return DefWindowProcW(hwnd, message, wparam, lparam);
    };
  }
  bool heard(UINT message) const { return std::ranges::find(messages, message) != messages.end(); }
};

// Dispatches everything queued for this thread and returns once the queue is empty, without
// waiting.
void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void messages_of_creation_reach_the_handler() {
  Log log;
  ForwardingWindow window;
  const WindowPlace place{.style = WS_OVERLAPPEDWINDOW, .width = 300, .height = 200};
  expect(window.create(look, place, log.handler(window)).has_value(), "creation: a window is made");
  expect(IsWindow(window.handle()), "creation: the handle is a window");
  struct Sent {
    UINT message;
    const char* what;
  };
  // These are sent during creation itself, so they must already be logged when create returns;
  // their order is not checked.
  for (const Sent& sent : {Sent{WM_NCCREATE, "creation: WM_NCCREATE reaches the handler"},
                           Sent{WM_GETMINMAXINFO, "creation: WM_GETMINMAXINFO reaches the handler"},
                           Sent{WM_NCCALCSIZE, "creation: WM_NCCALCSIZE reaches the handler"},
                           Sent{WM_CREATE, "creation: WM_CREATE reaches the handler"}})
    expect(log.heard(sent.message), sent.what);
  expect(log.handle_known_from_first_message, "creation: the owner knows its window from the first message on");
}

void a_window_refused_at_creation_leaves_no_handle() {
  ForwardingWindow window;
  bool destroyed = false;
  auto refuse = [&](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    // Returning -1 from WM_CREATE makes Windows destroy the half-made window and fail creation,
    // which still sends WM_NCDESTROY.
    if (message == WM_CREATE) return -1;
    if (message == WM_NCDESTROY) destroyed = true;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  };
  expect(!window.create(look, {}, refuse).has_value(), "refused: creation fails");
  expect(!window && window.handle() == nullptr, "refused: no handle of a window that is gone");
  expect(destroyed, "refused: the handler heard the window's end");
}

void the_owner_letting_go_hears_nothing_more() {
  Log log;
  HWND hwnd = nullptr;
  {
    ForwardingWindow window;
    (void)window.create(look, {}, log.handler(window));
    hwnd = window.handle();
    // Cleared so that only messages sent during destruction are counted.
    log.messages.clear();
    window.destroy();
    expect(!window, "destroy: the owner holds no window");
    expect(!IsWindow(hwnd), "destroy: the window is gone");
    // Empty log means the handler was detached before DestroyWindow sent WM_DESTROY and
    // WM_NCDESTROY.
    expect(log.messages.empty(), "destroy: no message of the destruction reaches the handler");
  }
  Log by_destructor;
  {
    ForwardingWindow window;
    (void)window.create(look, {}, by_destructor.handler(window));
    hwnd = window.handle();
    by_destructor.messages.clear();
  }
  expect(!IsWindow(hwnd), "destructor: the window is gone");
  expect(by_destructor.messages.empty(), "destructor: no message of the destruction reaches the handler");
}

void a_window_destroyed_by_windows_is_not_destroyed_again() {
  Log log;
  ForwardingWindow window;
  (void)window.create(look, {}, log.handler(window));
  // Destroyed behind the owner's back; the owner can only learn of it from the messages of the
  // destruction.
  DestroyWindow(window.handle());
  expect(log.heard(WM_DESTROY) && log.heard(WM_NCDESTROY), "outside destroy: the handler hears the end");
  // Forgetting the handle on the window's end is what keeps the owner from destroying a handle
  // Windows may have reused.
  expect(!window && window.handle() == nullptr, "outside destroy: the owner forgets the handle, so it never destroys it again");
}

void windows_of_one_class_each_reach_their_own_owner() {
  Log top_log;
  Log message_only_log;
  ForwardingWindow top;
  ForwardingWindow message_only;
  expect(top.create(look, {}, top_log.handler(top)).has_value(), "two windows: the first is made");
  // HWND_MESSAGE as parent makes a message-only window of the same class.
  expect(message_only.create(look, {.parent = HWND_MESSAGE}, message_only_log.handler(message_only)).has_value(),
         "two windows: the second, message-only, is made with the registered class");
  PostMessageW(top.handle(), probe_message, 1, 0);
  PostMessageW(message_only.handle(), probe_message, 2, 0);
  // Clearing after posting loses nothing, because posted messages wait in the queue until pump
  // dispatches them.
  top_log.messages.clear();
  message_only_log.messages.clear();
  pump();
  expect(std::ranges::count(top_log.messages, probe_message) == 1, "two windows: the first hears its message");
  expect(std::ranges::count(message_only_log.messages, probe_message) == 1,
         "two windows: the message-only one hears its message");
  // Destroying one window of the class must leave the other window's routing intact.
  top.destroy();
  message_only_log.messages.clear();
  // On the window's own thread SendMessageW calls the procedure directly, so the log is filled
  // before it returns.
  SendMessageW(message_only.handle(), probe_message, 0, 0);
  expect(message_only_log.heard(probe_message), "two windows: the other one outlives the first");
}

void a_class_name_taken_by_another_procedure_is_refused() {
  WNDCLASSEXW foreign{};
  foreign.cbSize = sizeof(foreign);
  foreign.lpfnWndProc = DefWindowProcW;
  foreign.cbWndExtra = sizeof(LONG_PTR);
  foreign.hInstance = GetModuleHandleW(nullptr);
  foreign.lpszClassName = L"MirvoForwardingWindowTestTaken";
  // Registers the name first with DefWindowProcW as its procedure, so create finds the class taken
  // by another procedure.
  RegisterClassExW(&foreign);
  ForwardingWindow window;
  auto created = window.create({.name = foreign.lpszClassName}, {}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    return 0;
  });
  // The failure carries the system error code, here the one for a class name already registered.
  expect(!created && created.error() == ERROR_CLASS_ALREADY_EXISTS, "taken: creation fails with the class error");
  expect(!window, "taken: no window");
}

}  // namespace

int wmain() {
  messages_of_creation_reach_the_handler();
  a_window_refused_at_creation_leaves_no_handle();
  the_owner_letting_go_hears_nothing_more();
  a_window_destroyed_by_windows_is_not_destroyed_again();
  windows_of_one_class_each_reach_their_own_owner();
  a_class_name_taken_by_another_procedure_is_refused();
  // Silence on success would look the same as a crash before output, hence the explicit line.
  if (failures == 0) std::printf("all passed\n");
  return failures == 0 ? 0 : 1;
}
