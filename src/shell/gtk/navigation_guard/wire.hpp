// What the navigation guard in each web process and the program say to each
// other. One stream socket per web process; the web process writes a query
// and waits for the one-byte answer, so queries and answers never interleave.
//   query:  QueryHeader, then the address's bytes (native byte order)
//   answer: let_go or refuse
#pragma once

#include <cstdint>

namespace mirvo::gtk::navigation_guard {

// The user message that hands the program its end of a web process's socket.
inline constexpr char channel_message[] = "mirvo-navigation-guard-channel";

// From the guard to the web view of its page, as user messages (which no page
// script can send):
// from the service's top-level document, a notification it is about to show
// with {silent: true}: "(sss)" title, body, tag;
inline constexpr char silent_notification_message[] = "mirvo-silent-notification";
// a permission query of a document that speaks for the service: "s" the
// permission's name; the reply carries "s" its state ("granted", "denied" or
// "prompt"). The engine's own answer to a query goes to every realm alike and
// is "denied" for these permissions.
inline constexpr char permission_state_message[] = "mirvo-permission-state";

enum class Kind : std::uint32_t {
  first_request,  // the first request of a top-level load
  redirect,       // a server redirect of the top-level request before it
};

struct QueryHeader {
  std::uint64_t page_id;
  std::uint32_t address_length;
  Kind kind;
};

// A refused request is sent here instead of being cancelled: WebKit commits an
// empty document in place of a cancelled main resource, while a load of an
// address it cannot show fails and leaves the page that was there.
inline constexpr char refused_address[] = "mirvo-refused:";

inline constexpr char let_go = 'y';
inline constexpr char refuse = 'n';

// The guard refuses longer top-level addresses without asking, and the
// program cuts off a web process that sends a longer one: no server takes an
// address of that length in a request line anyway.
inline constexpr std::uint32_t longest_address = 64u << 10;

}  // namespace mirvo::gtk::navigation_guard
