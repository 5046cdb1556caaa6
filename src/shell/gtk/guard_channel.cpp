#include "shell/gtk/guard_channel.hpp"

#include <errno.h>
#include <glib-unix.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

namespace mirvo::gtk {
namespace wire = navigation_guard;

namespace {

bool is_known_kind(wire::Kind kind) { return kind == wire::Kind::first_request || kind == wire::Kind::redirect; }

}  // namespace

GuardChannel::GuardChannel(UniqueFd socket, Judge judge, Ended ended, std::chrono::milliseconds stall_limit)
    : socket_(std::move(socket)), judge_(std::move(judge)), ended_(std::move(ended)), stall_limit_(stall_limit) {
  readable_ = SourceId(g_unix_fd_add(socket_.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                     &GuardChannel::on_readable, this));
}

gboolean GuardChannel::on_readable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<GuardChannel*>(data);
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::recv(self->socket_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The web process has gone (or its socket failed): nothing more to answer.
    if (got <= 0) return self->end(End::peer_closed);
    self->buffer_.insert(self->buffer_.end(), chunk, chunk + got);
    if (!self->answer_queries()) return self->end(End::cut_off);
  }
  // Part of a query waits for the rest; a healthy guard sends it at once.
  if (self->buffer_.empty()) {
    self->stall_timer_.reset();
  } else if (!self->stall_timer_) {
    self->stall_timer_ =
        SourceId(g_timeout_add(static_cast<guint>(self->stall_limit_.count()), &GuardChannel::on_stalled, self));
  }
  return G_SOURCE_CONTINUE;
}

gboolean GuardChannel::on_stalled(gpointer data) {
  auto* self = static_cast<GuardChannel*>(data);
  self->stall_timer_.forget();
  return self->end(End::cut_off);
}

bool GuardChannel::answer_queries() {
  std::size_t used = 0;
  while (buffer_.size() - used >= sizeof(wire::QueryHeader)) {
    wire::QueryHeader header;
    std::memcpy(&header, buffer_.data() + used, sizeof header);
    // Checked before a byte of the address is kept: the bound is what the
    // guard itself never exceeds.
    if (!is_known_kind(header.kind) || header.address_length > wire::longest_address) return false;
    if (buffer_.size() - used - sizeof header < header.address_length) break;
    const char* start = buffer_.data() + used + sizeof header;
    const std::string address(start, header.address_length);
    used += sizeof header + header.address_length;
    // An address with a NUL in it is no address the engine asked about.
    const bool let_go = address.find('\0') == std::string::npos && judge_(header.page_id, header.kind, address);
    const char answer = let_go ? wire::let_go : wire::refuse;
    // The guard waits for each answer, so there is always room for it; a
    // peer that leaves its answers unread is not a guard.
    ssize_t sent;
    do sent = ::send(socket_.get(), &answer, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != 1) return false;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

gboolean GuardChannel::end(End end) {
  // Whichever source called this removes itself by its return value; the
  // other one goes here.
  if (g_main_current_source() && g_source_get_id(g_main_current_source()) == readable_.id()) {
    readable_.forget();
  } else {
    readable_.reset();
  }
  stall_timer_.reset();
  // Closing our end refuses the guard's pending query and every later one.
  socket_.reset();
  auto ended = std::move(ended_);
  if (ended) ended(*this, end);  // may destroy this channel
  return G_SOURCE_REMOVE;
}

}  // namespace mirvo::gtk
