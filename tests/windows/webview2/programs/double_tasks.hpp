// Work the double does "later", as a real runtime does: queued and run from a
// thread timer on the UI thread, so the host's message loops deliver it.
#pragma once

#include <functional>

namespace mirvo::webview2::double_runtime {

void post_task(std::function<void()> task);
// Runs `task` once, `milliseconds` later.
void post_delayed_task(unsigned milliseconds, std::function<void()> task);

}  // namespace mirvo::webview2::double_runtime
