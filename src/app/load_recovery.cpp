/*
 * Classifies page events as worth another try, and produces growing, jittered waits from a try
 * counter that reset sets back to zero.
 */
#include "app/load_recovery.hpp"

#include <algorithm>

namespace mirvo {

namespace {

constexpr std::chrono::milliseconds first_wait{2000};
constexpr std::chrono::milliseconds longest_wait{60000};

bool is_busy_status(int status) { return status == 502 || status == 503 || status == 504; }

}  // namespace

bool is_retried(const shell::PageEvent& event) {
  switch (event.kind) {
    case shell::PageEventKind::loaded:
      return is_busy_status(event.http_status);
    case shell::PageEventKind::load_failed:
      return event.failure == shell::LoadFailure::network;
    default:
      return false;
  }
}

RetrySchedule::RetrySchedule(std::function<double()> jitter) : jitter_(std::move(jitter)) {}

std::chrono::milliseconds RetrySchedule::next_wait() {
  // 2 s doubled per try; past five doublings the cap holds anyway.
  const int doublings = std::min(tries_, 5);
  ++tries_;
  // Tries 0 to 5 give 2, 4, 8, 16, 32 and 60 s (64 capped); every later try stays at 60 s.
  const auto base = std::min(first_wait * (1 << doublings), longest_wait);
  // A missing jitter source adds nothing and out-of-range values are clamped; 0.5 on a 2000 ms
  // wait adds 100 ms.
  const double spread = std::clamp(jitter_ ? jitter_() : 0.0, 0.0, 1.0);
  return base + std::chrono::milliseconds(static_cast<long long>(base.count() * 0.1 * spread));
}

}  // namespace mirvo
