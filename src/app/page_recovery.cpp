#include "app/page_recovery.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <utility>

#include "app/assets.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {

PageRecovery::PageRecovery(std::string service_address, RecoveryActions actions, std::function<double()> jitter)
    : service_address_(std::move(service_address)),
      service_(*url::parse(service_address_)),
      last_loaded_(service_address_),
      actions_(std::move(actions)),
      schedule_(std::move(jitter)) {}

void PageRecovery::on_page_event(const shell::PageEvent& event) {
  using Kind = shell::PageEventKind;
  // A load replaced by another says nothing of the page; an answer such as
  // 502 is a failure though a document came.
  if (event.kind == Kind::loaded) failed_ = is_retried(event);
  if (event.kind == Kind::load_failed && event.failure != shell::LoadFailure::cancelled) failed_ = true;
  // Whatever failed, the try loads the service: a page that sent the window
  // to an address that never answers must not keep it there.
  if (is_retried(event)) return wait_and_retry(last_loaded_);
  switch (event.kind) {
    case Kind::loaded:
      // The page is there: the next trouble starts a fresh schedule.
      give_up_waiting();
      schedule_.reset();
      hang_reloaded_ = false;
      on_other_document_ = !service_.owns_document(event.address);
      if (service_.matches(event.address)) last_loaded_ = event.address;
      // Whatever put it there (the engine's own page, a refusal that came too
      // late), the window does not stay on another document.
      if (on_other_document_) reload_or_wait(last_loaded_);
      return;
    case Kind::load_failed:
      // A load replaced by another (our own retry included) says nothing; a
      // certificate or a refusal is for the user to see, not to hammer.
      if (event.failure != shell::LoadFailure::cancelled) give_up_waiting();
      return;
    case Kind::content_gone:
      return reload_or_wait(service_address_);
    case Kind::unresponsive:
      // Repeated every few seconds while the page hangs: one reload per hang.
      if (hang_reloaded_) return;
      hang_reloaded_ = true;
      return reload_or_wait(service_.matches(event.address) ? event.address : last_loaded_);
  }
}

void PageRecovery::on_timer() {
  if (!pending_) return;
  trying_ = true;
  actions_.load(*pending_);
}

void PageRecovery::reload(const std::function<void()>& reload_document) {
  if (!failed_) return reload_document();
  give_up_waiting();
  actions_.load(service_address_);
}

void PageRecovery::retry_now() {
  if (!pending_) return;
  // The try under way may have left before the news; if it fails, the next
  // one goes at once.
  if (trying_) {
    retry_at_once_ = true;
    return;
  }
  actions_.cancel_timer();
  trying_ = true;
  actions_.load(*pending_);
}

void PageRecovery::bring_back() {
  if (pending_) return retry_now();
  if (on_other_document_) reload_or_wait(last_loaded_);
}

void PageRecovery::wait_and_retry(const std::string& address) {
  pending_ = address;
  trying_ = false;
  actions_.show_offline_page(address);
  if (std::exchange(retry_at_once_, false)) {
    trying_ = true;
    actions_.load(address);
    return;
  }
  actions_.arm_timer(schedule_.next_wait());
}

void PageRecovery::reload_or_wait(const std::string& address) {
  if (reload_limit_.allow(actions_.now())) {
    give_up_waiting();
    actions_.load(address);
  } else {
    wait_and_retry(address);
  }
}

void PageRecovery::give_up_waiting() {
  trying_ = false;
  retry_at_once_ = false;
  if (!pending_) return;
  pending_.reset();
  actions_.cancel_timer();
}

namespace {

void load_in_main_window(shell::Shell& shell, const std::string& address) {
  shell::Window* window = shell.find_window(main_window_label);
  auto parsed = url::parse(address);
  // A load that cannot start ends in a page event, which recovery follows.
  if (window && parsed) (void)window->load(*parsed);
}

void show_local_page(shell::Shell& shell, const std::string& failed_address) {
  shell::Window* window = shell.find_window(main_window_label);
  auto page = find_asset("/index.html");
  // Where the page cannot be shown, the engine's own error page stays.
  if (window && page) (void)window->show_alternate_content(*page, failed_address);
}

}  // namespace

void MainWindowRecovery::start(shell::Shell& shell, std::string service_address) {
  timer_ = shell.create_timer();
  shell::Timer* timer = timer_.get();
  RecoveryActions actions{
      .load = [&shell](const std::string& address) { load_in_main_window(shell, address); },
      .show_offline_page = [&shell](const std::string& address) { show_local_page(shell, address); },
      // The timer is this object's own: its callback cannot outlive it.
      .arm_timer =
          [this, timer](std::chrono::milliseconds delay) {
            timer->arm(delay, [this] { recovery_->on_timer(); });
          },
      .cancel_timer = [timer] { timer->cancel(); },
      .now = [timer] { return timer->now(); },
  };
  std::array<std::uint8_t, 4> seed{};
  shell.fill_random(seed);
  const std::uint32_t seed_value = seed[0] | seed[1] << 8 | seed[2] << 16 | static_cast<std::uint32_t>(seed[3]) << 24;
  auto jitter = [engine = std::minstd_rand(seed_value)]() mutable {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
  };
  recovery_ = std::make_unique<PageRecovery>(std::move(service_address), std::move(actions), std::move(jitter));
}

void MainWindowRecovery::on_page_event(const shell::PageEvent& event) {
  if (recovery_) recovery_->on_page_event(event);
}

void MainWindowRecovery::retry_now() {
  if (recovery_) recovery_->retry_now();
}

void MainWindowRecovery::reload(const std::function<void()>& reload_document) {
  if (recovery_) return recovery_->reload(reload_document);
  reload_document();
}

void MainWindowRecovery::bring_back() {
  if (recovery_) recovery_->bring_back();
}

}  // namespace mirvo
