#include "double_tasks.hpp"

#include <windows.h>

#include <deque>

namespace mirvo::webview2::double_runtime {
namespace {

std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> tasks;
  return tasks;
}

UINT_PTR timer = 0;

// One task per tick; a task may start a nested message loop, in which later
// ticks run the tasks behind it.
void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (queue().empty()) {
    KillTimer(nullptr, timer);
    timer = 0;
    return;
  }
  auto task = std::move(queue().front());
  queue().pop_front();
  task();
}

}  // namespace

void post_task(std::function<void()> task) {
  queue().push_back(std::move(task));
  if (!timer) timer = SetTimer(nullptr, 0, 10, on_tick);
}

}  // namespace mirvo::webview2::double_runtime
