#include "shell/gtk/instance_channel.hpp"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/launch_frame.hpp"

namespace mirvo::gtk {
namespace {

// A peer that connects and never finishes its message must not pile up descriptors.
constexpr std::size_t max_pending_connections = 8;
// How long accepting pauses after an error that would come back at once.
constexpr guint accept_pause_ms = 200;

// mkdir with 0700, then check that the folder is a real directory of ours that
// nobody else can enter. An existing folder with wider rights is refused, not
// repaired: someone else may have created it for us.
bool make_private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Tokens are short printable text; anything else is not passed to the toolkit.
bool is_usable_token(std::string_view token) {
  if (token.empty() || token.size() > max_activation_token) return false;
  return std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7f; });
}

bool peer_is_us(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

// Writes everything or gives up when the deadline passes.
bool write_all(int fd, const std::uint8_t* data, std::size_t size, gint64 deadline) {
  while (size > 0) {
    ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      gint64 left_ms = (deadline - g_get_monotonic_time()) / 1000;
      if (left_ms <= 0) return false;
      pollfd waiting{fd, POLLOUT, 0};
      ::poll(&waiting, 1, static_cast<int>(left_ms));
      continue;
    }
    return false;
  }
  return true;
}

class Connection {
 public:
  Connection(UniqueFd fd, std::function<void(Connection&, bool complete)> done)
      : fd_(std::move(fd)), done_(std::move(done)) {
    source_ = SourceId(g_unix_fd_add(fd_.get(), G_IO_IN, &Connection::on_readable, this));
  }

  // Once complete: the frame read, as it stands when the sender is done.
  LaunchFrame frame() const { return read_launch_frame(buffer_, Sender::closed); }

 private:
  static gboolean on_readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Connection*>(data);
    std::uint8_t chunk[4096];
    for (;;) {
      ssize_t got = ::recv(self->fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
      // The sender has closed: the message stands if its frame came whole,
      // with no token (an older sender) or a cut-off one.
      if (got <= 0) return self->finish(self->frame().state == FrameState::complete);
      self->buffer_.insert(self->buffer_.end(), chunk, chunk + got);
      switch (read_launch_frame(self->buffer_).state) {
        case FrameState::incomplete: break;
        case FrameState::refused: return self->finish(false);
        case FrameState::complete: return self->finish(true);
      }
    }
  }

  gboolean finish(bool complete) {
    source_.forget();
    // `done_` destroys this connection: nothing may touch members afterwards.
    auto done = std::move(done_);
    done(*this, complete);
    return G_SOURCE_REMOVE;
  }

  UniqueFd fd_;
  std::function<void(Connection&, bool)> done_;
  SourceId source_;
  std::vector<std::uint8_t> buffer_;
};

class Channel final : public SocketInstanceChannel {
 public:
  Channel(std::string runtime_dir, std::string name) {
    std::string folder = runtime_dir + "/" + name;
    if (!make_private_folder(folder)) {
      // The usual folder is taken by someone else or has wrong rights: use
      // one named after our uid instead, which every copy of ours computes alike.
      folder = runtime_dir + "/" + name + "." + std::to_string(::geteuid());
      if (!make_private_folder(folder)) folder.clear();
    }
    if (!folder.empty()) {
      lock_path_ = folder + "/lock";
      socket_path_ = folder + "/socket";
    }
  }

  ~Channel() override { release(); }

  bool claim() override {
    // Without a usable folder every launch runs as a first copy.
    if (lock_path_.empty()) return true;
    lock_ = UniqueFd(::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_) return true;
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) {
      owner_ = true;
      return true;
    }
    bool held_elsewhere = errno == EWOULDBLOCK;
    lock_.reset();
    return !held_elsewhere;
  }

  void listen(shell::LaunchMessageHandler handler) override {
    if (!owner_) return;
    handler_ = std::move(handler);
    sockaddr_un address;
    if (!fill_address(socket_path_, address)) return;
    // We hold the lock, so a socket file left here belongs to a copy that died.
    ::unlink(socket_path_.c_str());
    listener_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_) return;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 8) != 0) {
      listener_.reset();
      return;
    }
    bound_ = true;
    watch_listener();
  }

  bool find_first_copy() override {
    sockaddr_un address;
    if (socket_path_.empty() || !fill_address(socket_path_, address)) return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    if (!peer_is_us(fd.get())) return false;
    peer_ = std::move(fd);
    return true;
  }

  void wait(std::chrono::milliseconds duration) override { g_usleep(static_cast<gulong>(duration.count()) * 1000); }

  void allow_first_copy_foreground() override {
    // X11 and Wayland have no per-process grant to hand over; the first copy
    // raises its window with the time of the message instead.
  }

  void send(std::uint64_t tag, std::span<const std::uint8_t> payload, std::chrono::milliseconds timeout) override {
    // Taken even when nothing is sent: the token belongs to this launch only.
    const std::string token = take_activation_token();
    if (!peer_ || payload.size() > max_launch_payload) return;
    const std::vector<std::uint8_t> frame = encode_launch_frame(tag, payload, token);
    // Once the frame is in the socket buffer it stays readable after we exit,
    // so the sender never waits for the first copy to answer.
    write_all(peer_.get(), frame.data(), frame.size(), g_get_monotonic_time() + timeout.count() * 1000);
    peer_.reset();
  }

  void on_activation_token(std::function<void(std::string)> receiver) override {
    token_receiver_ = std::move(receiver);
  }

  void release() override {
    connections_.clear();
    accept_source_.reset();
    resume_source_.reset();
    if (bound_) ::unlink(socket_path_.c_str());
    bound_ = false;
    listener_.reset();
    lock_.reset();
    owner_ = false;
  }

 private:
  void watch_listener() {
    accept_source_ = SourceId(g_unix_fd_add(listener_.get(), G_IO_IN, &Channel::on_accept, this));
  }

  static gboolean on_accept(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Channel*>(data);
    for (;;) {
      UniqueFd fd(::accept4(self->listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!fd) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return G_SOURCE_CONTINUE;
        // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM): the
        // connection stays queued, so the level-triggered watch would fire
        // again at once and spin. Accepting pauses instead and resumes once.
        self->accept_source_.forget();
        self->resume_source_ = SourceId(g_timeout_add(accept_pause_ms, &Channel::on_resume, self));
        return G_SOURCE_REMOVE;
      }
      if (!peer_is_us(fd.get())) continue;
      if (self->connections_.size() >= max_pending_connections) self->connections_.pop_front();
      self->connections_.emplace_back(std::move(fd), [self](Connection& connection, bool complete) {
        self->on_message(connection, complete);
      });
    }
  }

  static gboolean on_resume(gpointer data) {
    auto* self = static_cast<Channel*>(data);
    self->resume_source_.forget();
    self->watch_listener();
    return G_SOURCE_REMOVE;
  }

  void on_message(Connection& connection, bool complete) {
    if (complete) {
      const LaunchFrame frame = connection.frame();
      if (is_usable_token(frame.token) && token_receiver_) token_receiver_(std::string(frame.token));
      if (handler_) handler_(frame.tag, frame.payload);
    }
    connections_.remove_if([&](const Connection& c) { return &c == &connection; });
  }

  std::string lock_path_;
  std::string socket_path_;
  UniqueFd lock_;
  UniqueFd listener_;
  UniqueFd peer_;
  bool owner_ = false;
  bool bound_ = false;
  SourceId accept_source_;
  SourceId resume_source_;
  std::list<Connection> connections_;
  shell::LaunchMessageHandler handler_;
  std::function<void(std::string)> token_receiver_;
};

}  // namespace

std::string take_activation_token() {
  std::string token;
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (const char* value = g_getenv(name); value && token.empty() && is_usable_token(value)) token = value;
    g_unsetenv(name);
  }
  return token;
}

std::unique_ptr<SocketInstanceChannel> make_instance_channel(std::string runtime_dir, std::string name) {
  return std::make_unique<Channel>(std::move(runtime_dir), std::move(name));
}

}  // namespace mirvo::gtk
