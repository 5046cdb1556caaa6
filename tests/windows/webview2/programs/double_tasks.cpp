/*
 * Runs deferred work on the calling thread through thread timers, which fire only while that
 * thread dispatches messages. Queued tasks run in order, one per tick of a 10 ms timer that exists
 * only while the queue has work. Each delayed task gets its own one-shot timer, and the timer's id
 * keys the task.
 */
#include "double_tasks.hpp"

#include <windows.h>

#include <deque>
#include <map>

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
  // The task is moved out and popped before it runs, so work it posts or runs in a nested loop
  // never sees it at the head again.
  auto task = std::move(queue().front());
  queue().pop_front();
  task();
}

std::map<UINT_PTR, std::function<void()>>& delayed() {
  static std::map<UINT_PTR, std::function<void()>> tasks;
  return tasks;
}

void CALLBACK on_delay_over(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto found = delayed().find(id);
  if (found == delayed().end()) return;
  auto task = std::move(found->second);
  delayed().erase(found);
  task();
}

}  // namespace

void post_delayed_task(unsigned milliseconds, std::function<void()> task) {
  // If SetTimer fails, the task is not stored and never runs.
  if (UINT_PTR id = SetTimer(nullptr, 0, milliseconds, on_delay_over)) delayed()[id] = std::move(task);
}

void post_task(std::function<void()> task) {
  queue().push_back(std::move(task));
  if (!timer) timer = SetTimer(nullptr, 0, 10, on_tick);
}

}  // namespace mirvo::webview2::double_runtime
