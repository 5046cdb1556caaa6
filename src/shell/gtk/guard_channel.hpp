// The program's end of one web process's navigation guard socket. A web
// process is outside input (its renderer can be compromised), so the socket
// is read without blocking on the main loop, a query may not be longer than
// navigation_guard::longest_address, and a peer that sends nonsense, stops
// half-way through a query or does not take its answers is cut off: its end
// of the socket closes, and its guard refuses that query and every later one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {

class GuardChannel {
 public:
  // Whether the request may leave; answered at once.
  using Judge = std::function<bool(std::uint64_t page_id, navigation_guard::Kind kind, const std::string& address)>;
  enum class End { peer_closed, cut_off };
  // Runs once, when the channel has ended; it may destroy the channel.
  using Ended = std::function<void(GuardChannel& channel, End end)>;

  // A query arrives in one piece from a healthy guard; a part of one that
  // waits longer than this was left half-written.
  static constexpr std::chrono::milliseconds default_stall_limit{5000};

  GuardChannel(UniqueFd socket, Judge judge, Ended ended, std::chrono::milliseconds stall_limit = default_stall_limit);
  GuardChannel(const GuardChannel&) = delete;
  GuardChannel& operator=(const GuardChannel&) = delete;

 private:
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer data);
  static gboolean on_stalled(gpointer data);

  // Answers every whole query in the buffer; false when the peer must go.
  bool answer_queries();
  gboolean end(End end);

  UniqueFd socket_;
  Judge judge_;
  Ended ended_;
  std::chrono::milliseconds stall_limit_;
  SourceId readable_;
  SourceId stall_timer_;  // armed only while part of a query waits
  std::vector<char> buffer_;
};

}  // namespace mirvo::gtk
