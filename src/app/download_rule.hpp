// Which downloads the window lets through, and where they go. A download
// writes a file on the user's disk in the chat's name, so only the service's
// own documents start one by themselves; a frame of any site never does. The
// user's own choice in the context menu saves whatever it was over. Each
// engine tells the rule what it knows (WebKitGTK: the request's Referer and
// destination; WebView2: nothing but the address, so the host reports the
// frames' navigations and the service's page reports its own downloads), and
// the rule answers for both alike.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

class DownloadRule {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the context menu's choice waits for its download; a runtime may
  // show its own "save as" dialog first.
  static constexpr std::chrono::seconds menu_allowance_lifetime{4};
  // How far apart the page's report of the menu's target and the engine's
  // report that it showed a menu may come and still name one menu.
  static constexpr std::chrono::milliseconds menu_pairing{1000};

  explicit DownloadRule(ServiceOrigin service) : service_(std::move(service)) {}

  void note(const shell::DownloadClue& clue, Clock::time_point now);
  // Decides a download as it starts. Only a download that is let through
  // uses up what allowed it: a refused one leaves every allowance in place.
  shell::DownloadAnswer decide(const shell::DownloadStart& download, Clock::time_point now);

 private:
  struct MenuTarget {
    std::string address;
    Clock::time_point at;
  };

  bool service_started(const std::string& initiator) const;
  void pair_menu(Clock::time_point now);

  ServiceOrigin service_;
  // Addresses that child frames navigated to, kept past the end of each
  // navigation: WebView2 may report a frame's download before or after the
  // navigation that turned into it completes. Oldest first, a bounded few.
  std::deque<std::string> frame_navigations_;
  // Downloads and navigations that the service's top-level document reported
  // starting, each good for one download. Oldest first, a bounded few.
  std::deque<std::string> service_reports_;
  std::optional<MenuTarget> menu_target_;        // the page saw a menu open over it
  std::optional<Clock::time_point> menu_shown_;  // the engine showed a menu
  std::optional<MenuTarget> menu_allowance_;     // one download of this address
};

}  // namespace mirvo
