#include "shell/win32/timer_win32.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace mirvo::win32 {
namespace {

// A thread timer's procedure gets only the timer's id.
std::map<UINT_PTR, Win32Timer*>& armed_timers() {
  static std::map<UINT_PTR, Win32Timer*> timers;
  return timers;
}

}  // namespace

void Win32Timer::arm(std::chrono::milliseconds delay, std::function<void()> fire) {
  cancel();
  fire_ = std::move(fire);
  const auto ms = static_cast<UINT>(std::clamp<std::chrono::milliseconds::rep>(delay.count(), USER_TIMER_MINIMUM,
                                                                              USER_TIMER_MAXIMUM));
  id_ = SetTimer(nullptr, 0, ms, &Win32Timer::on_timer);
  if (id_) armed_timers()[id_] = this;
}

void Win32Timer::cancel() {
  if (id_) {
    KillTimer(nullptr, id_);
    armed_timers().erase(std::exchange(id_, 0));
  }
  fire_ = nullptr;
}

void CALLBACK Win32Timer::on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  auto& timers = armed_timers();
  const auto found = timers.find(id);
  if (found == timers.end()) {
    KillTimer(nullptr, id);
    return;
  }
  Win32Timer* timer = found->second;
  // One-shot: the callback may arm the timer again.
  auto fire = std::exchange(timer->fire_, nullptr);
  timer->cancel();
  if (fire) fire();
}

}  // namespace mirvo::win32
