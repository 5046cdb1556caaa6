// Brings the service's page back by itself: after a load that failed for a
// passing reason it waits on the retry schedule (showing the local page where
// the engine lets us) and tries again, at once when the network returns or the
// user brings the window forward; after the page's process died it reloads the
// service, within the reload limit. A document that is not the service's is
// replaced by the service at once. It only ever loads the service's own
// addresses: the start address, or the last one of the service's origin that
// loaded, so that no page can send the window to an address that keeps it
// away from the chat.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/load_recovery.hpp"
#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

// What the recovery asks of the window and the clock.
struct RecoveryActions {
  std::function<void(const std::string& address)> load;
  std::function<void(const std::string& failed_address)> show_offline_page;
  std::function<void(std::chrono::milliseconds delay)> arm_timer;
  std::function<void()> cancel_timer;
  std::function<RecoveryClock::time_point()> now;
};

class PageRecovery {
 public:
  // `service_address` must be of the service's origin.
  PageRecovery(std::string service_address, RecoveryActions actions, std::function<double()> jitter);

  void on_page_event(const shell::PageEvent& event);
  // The retry timer fired.
  void on_timer();
  // Something suggests the next try would work (the network came back, the
  // user wants the window): try now instead of at the timer; while a try is
  // loading, the next one follows its failure at once.
  void retry_now();
  // The user asked for a reload: after a failed load (the local page may be
  // on screen) the service is loaded again; otherwise `reload_document`
  // reloads the document on screen.
  void reload(const std::function<void()>& reload_document);
  // The user wants the chat: a waiting try goes now, and a window found on a
  // document that is not the service's loads the service again.
  void bring_back();
  // The address the next try loads, while one is due.
  const std::optional<std::string>& pending() const { return pending_; }

 private:
  void wait_and_retry(const std::string& address);
  void reload_or_wait(const std::string& address);
  void give_up_waiting();

  std::string service_address_;
  ServiceOrigin service_;
  std::string last_loaded_;      // the last address of the service's origin that loaded
  bool on_other_document_ = false;
  RecoveryActions actions_;
  RetrySchedule schedule_;
  ReloadLimit reload_limit_;
  std::optional<std::string> pending_;
  bool trying_ = false;          // a try is loading; its end decides what follows
  bool retry_at_once_ = false;   // good news came while it loaded
  bool hang_reloaded_ = false;
  bool failed_ = false;  // the last top-level load ended without the page
};

// The main window's recovery with its timer. It does nothing until started:
// before the main window exists there is nothing to recover.
class MainWindowRecovery {
 public:
  // Creates the recovery for the main window of `shell`, which must outlive it.
  void start(shell::Shell& shell, std::string service_address);

  void on_page_event(const shell::PageEvent& event);
  // Tries a failed load again at once, when one is waiting; otherwise nothing.
  void retry_now();
  // PageRecovery::reload; before the start, `reload_document`.
  void reload(const std::function<void()>& reload_document);
  // PageRecovery::bring_back, once started.
  void bring_back();

 private:
  std::unique_ptr<shell::Timer> timer_;
  std::unique_ptr<PageRecovery> recovery_;
};

}  // namespace mirvo
