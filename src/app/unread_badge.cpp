#include "app/unread_badge.hpp"

#include <cmath>

#include "app/identity.hpp"
#include "app/permissions.hpp"
#include "shell/json_quote.hpp"
#include "shell/json_value.hpp"

namespace mirvo {
namespace {

// The largest count a page can pass: what JavaScript holds exactly.
constexpr double largest_count = 9007199254740991.0;

// A title longer than this is not a count but text in brackets.
constexpr std::size_t longest_title_count = 15;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view unread_words(RussianPlural form) {
  switch (form) {
    case RussianPlural::one:
      return "непрочитанное сообщение";
    case RussianPlural::few:
      return "непрочитанных сообщения";
    case RussianPlural::many:
      break;
  }
  return "непрочитанных сообщений";
}

shell::UnreadBadge badge_of(const UnreadCount& count) {
  return {
      .shown = count.any(),
      .count = count.flag ? 0 : count.value,
      .label = badge_label(count),
      .description = unread_tooltip(count),
  };
}

}  // namespace

RussianPlural russian_plural(std::uint64_t n) {
  const std::uint64_t last = n % 10, last_two = n % 100;
  if (last == 1 && last_two != 11) return RussianPlural::one;
  if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return RussianPlural::few;
  return RussianPlural::many;
}

std::string unread_tooltip(const UnreadCount& count) {
  std::string text(identity::product_name);
  if (!count.any()) return text;
  if (count.flag) return text + ": есть непрочитанные сообщения";
  // "99+" reads as "more than 99", which takes the plural of many.
  const RussianPlural form = count.or_more ? RussianPlural::many : russian_plural(count.value);
  text += ": " + std::to_string(count.value) + (count.or_more ? "+ " : " ");
  text += unread_words(form);
  return text;
}

std::string badge_label(const UnreadCount& count) {
  if (count.flag) return "";
  if (count.value > 99) return "99+";
  return std::to_string(count.value) + (count.or_more ? "+" : "");
}

std::optional<UnreadCount> unread_count_in_title(std::string_view title) {
  if (!title.starts_with('(')) return std::nullopt;
  std::size_t end = 1;
  while (end < title.size() && is_digit(title[end])) ++end;
  const std::size_t digits = end - 1;
  if (digits == 0 || digits > longest_title_count) return std::nullopt;
  UnreadCount count;
  for (std::size_t i = 1; i < end; ++i) count.value = count.value * 10 + std::uint64_t(title[i] - '0');
  if (end < title.size() && title[end] == '+') {
    count.or_more = true;
    ++end;
  }
  if (end >= title.size() || title[end] != ')') return std::nullopt;
  ++end;
  // "(3) Chat" or a bare "(3)"; "(3)x" is a word in brackets.
  if (end < title.size() && title[end] != ' ') return std::nullopt;
  return count;
}

std::string badge_script(std::string_view service_host) {
  std::string script = R"js((function () {
  'use strict';
  if (window !== top || location.protocol !== 'https:' || location.hostname !== @HOST@) return;
  var define = Object.defineProperty, trunc = Math.trunc, isFinite = Number.isFinite, toNumber = Number;
  var PromiseOf = Promise, TypeErrorOf = TypeError;
  function send(count) {
    var bridge = window.__MIRVO_BRIDGE__;
    if (!bridge) return PromiseOf.reject(new TypeErrorOf('the badge is not available'));
    return new PromiseOf(function (resolve, reject) {
      bridge.invoke('plugin:badge|set', { count: count }).then(function () { resolve(); }, function (error) {
        reject(new TypeErrorOf(String(error)));
      });
    });
  }
  function setAppBadge(contents) {
    if (contents === undefined) return send(null);
    var n = toNumber(contents);
    if (!isFinite(n) || n < 0 || n > 9007199254740991) {
      return PromiseOf.reject(new TypeErrorOf('The badge count is not a whole number from 0 to 2^53 - 1'));
    }
    return send(trunc(n));
  }
  function clearAppBadge() { return send(0); }
  define(navigator, 'setAppBadge', { value: setAppBadge, writable: true, configurable: true, enumerable: true });
  define(navigator, 'clearAppBadge', { value: clearAppBadge, writable: true, configurable: true, enumerable: true });
})();
)js";
  script.replace(script.find("@HOST@"), 6, shell::json::quote(service_host));
  return script;
}

void UnreadIndicator::badge_set(UnreadCount count, shell::Shell& shell) {
  from_badge_ = count;
  show(shell);
}

void UnreadIndicator::title_changed(std::string_view title, shell::Shell& shell) {
  from_title_ = unread_count_in_title(title).value_or(UnreadCount{});
  show(shell);
}

void UnreadIndicator::show(shell::Shell& shell) {
  const UnreadCount next = from_badge_.value_or(from_title_);
  if (next == shown_) return;
  // A count the desktop could not show stays unshown, and is tried again at the next change.
  if (shell.show_unread_badge(badge_of(next))) shown_ = next;
}

shell::CommandReply run_badge_command(UnreadIndicator& indicator, shell::Shell& shell, std::string_view args_json) {
  const auto refuse = [] { return std::unexpected(not_allowed_message(set_badge_command)); };
  const auto args = shell::json::parse(args_json);
  if (!args || !args->is_object() || args->size() != 1) return refuse();
  const shell::json::Value* count = args->find("count");
  if (!count) return refuse();
  if (count->is_null()) {
    indicator.badge_set({.flag = true}, shell);
    return std::string("null");
  }
  if (!count->is_number()) return refuse();
  const double value = count->number();
  if (!std::isfinite(value) || value < 0 || value > largest_count || std::trunc(value) != value) return refuse();
  indicator.badge_set({.value = static_cast<std::uint64_t>(value)}, shell);
  return std::string("null");
}

}  // namespace mirvo
