// The count of unread messages that the service's page reports, through the
// Badging API or a "(N) …" title, and how the desktop shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

// A count the page reported. `or_more`: the page said "N+" (a title "(99+) …").
// `flag`: the page said there is something unread without a number
// (navigator.setAppBadge() with no argument).
struct UnreadCount {
  std::uint64_t value = 0;
  bool or_more = false;
  bool flag = false;

  bool any() const { return value != 0 || flag; }
  bool operator==(const UnreadCount&) const = default;
};

enum class RussianPlural { one, few, many };

// The form a Russian noun takes after the number n: 1, 21, 101 → one;
// 2–4, 22–24 → few; 0, 5–20, 11–14 of any hundred, 25–30 → many.
RussianPlural russian_plural(std::uint64_t n);

// The tray and taskbar tooltip: "Mirvo" when nothing is unread, otherwise
// "Mirvo: 3 непрочитанных сообщения" and the like.
std::string unread_tooltip(const UnreadCount& count);

// The short text drawn on the badge: "7", "99+" above 99, empty for a flag.
std::string badge_label(const UnreadCount& count);

// "(N) …" or "(N+) …" at the start of a document title; nothing otherwise.
std::optional<UnreadCount> unread_count_in_title(std::string_view title);

inline constexpr char set_badge_command[] = "plugin:badge|set";

// Installed in every document; offers navigator.setAppBadge and
// navigator.clearAppBadge only in the top-level document of `service_host`
// over https, where the page bridge carries them to the host.
std::string badge_script(std::string_view service_host);

// Turns the page's requests and title changes into what the desktop shows.
// A page that uses the Badging API is taken at its word from then on; its
// title is read only while it has not.
class UnreadIndicator {
 public:
  void badge_set(UnreadCount count, shell::Shell& shell);
  void title_changed(std::string_view title, shell::Shell& shell);
  const UnreadCount& shown() const { return shown_; }

 private:
  void show(shell::Shell& shell);

  std::optional<UnreadCount> from_badge_;
  UnreadCount from_title_;
  UnreadCount shown_;
  bool ever_shown_ = false;
};

// "plugin:badge|set" with exactly one argument, `count`: a whole number from
// 0 to 2^53 - 1, or null for a badge without a number.
shell::CommandReply run_badge_command(UnreadIndicator& indicator, shell::Shell& shell, std::string_view args_json);

}  // namespace mirvo
