// The basic URL parser of the WHATWG URL Standard (without state override):
// a state machine over the input's bytes. Every character that steers the
// machine is ASCII and UTF-8 continuation bytes never are, so walking bytes
// instead of code points changes nothing; percent-encoding a code point is
// percent-encoding each of its bytes.
#include <cstddef>
#include <string>

#include "shell/url/ascii.hpp"
#include "shell/url/host.hpp"
#include "shell/url/path.hpp"
#include "shell/url/percent_encode.hpp"
#include "shell/url/scheme.hpp"
#include "shell/url/url.hpp"

namespace mirvo::url {
namespace {

// One value per state of the Standard's basic parser. step() dispatches on state_ for the byte at
// pointer_.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// The cast makes UTF-8 bytes from 0x80 up count as ordinary bytes, not controls.
constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string preprocess(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// Holds the state of one parse and is meant for a single run. base_ may be null. If it is set, it
// must outlive run().
class Parser {
 public:
  Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

  std::expected<Url, ParseError> run();

 private:
  // Lies outside the range 0 to 255 that c() returns for bytes, so it never equals a real byte.
  static constexpr int eof = -1;

  // The character at the pointer as an unsigned byte, or eof.
  int c() const { return pointer_ < size() ? static_cast<unsigned char>(input_[pointer_]) : eof; }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input_.size()); }
  // The bytes after the current one, which are empty at or near the end.
  std::string_view remaining() const {
    return pointer_ + 1 < size() ? std::string_view(input_).substr(pointer_ + 1) : std::string_view();
  }
  // Unlike remaining(), this includes the current byte.
  std::string_view from_pointer() const {
    return pointer_ < size() ? std::string_view(input_).substr(pointer_) : std::string_view();
  }
  // Follows url_.scheme, so the answer changes once a scheme is set. relative() sets the scheme
  // before it asks.
  bool special() const { return is_special_scheme(url_.scheme); }
  bool is_special_slash(int ch) const { return ch == '/' || (special() && ch == '\\'); }
  // A backslash ends a host only for special schemes.
  bool ends_host(int ch) const { return ch == eof || ch == '?' || ch == '#' || is_special_slash(ch); }

  // Each step returns an error to stop the machine with a failure.
  std::optional<ParseError> step();
  std::optional<ParseError> scheme_start();
  std::optional<ParseError> scheme();
  std::optional<ParseError> no_scheme();
  std::optional<ParseError> relative();
  std::optional<ParseError> relative_slash();
  std::optional<ParseError> authority();
  std::optional<ParseError> host();
  std::optional<ParseError> port();
  std::optional<ParseError> file();
  std::optional<ParseError> file_slash();
  std::optional<ParseError> file_host();
  std::optional<ParseError> path_start();
  std::optional<ParseError> path();
  std::optional<ParseError> opaque_path();
  std::optional<ParseError> query();

  // Callers reach this only with base_ set.
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }
  void start_query() {
    url_.query = "";
    state_ = State::query;
  }
  void start_fragment() {
    url_.fragment = "";
    state_ = State::fragment;
  }

  // The preprocessed input, which the steps index byte by byte.
  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Signed, because steps set it to -1 or step back before the loop increments it.
  std::ptrdiff_t pointer_ = 0;
  // Collects the scheme, authority, host, port, path segment or query until a step commits it to
  // url_.
  std::string buffer_;
  // Set by the first '@'. Every later '@' becomes part of the credentials.
  bool at_sign_seen_ = false;
  // While set, ':' is part of an IPv6 literal and does not start the port.
  bool inside_brackets_ = false;
  // Set by the first ':' of the credentials. Any later colon is kept in the password.
  bool password_token_seen_ = false;
};

// One step handles each byte, plus at least one more with c() at eof.
std::expected<Url, ParseError> Parser::run() {
  while (true) {
    if (auto error = step()) return std::unexpected(*error);
    // A state that steps back at the end reads the end again.
    if (pointer_ >= size()) break;
    ++pointer_;
  }
  return std::move(url_);
}

std::optional<ParseError> Parser::step() {
  switch (state_) {
    case State::scheme_start:
      return scheme_start();
    case State::scheme:
      return scheme();
    case State::no_scheme:
      return no_scheme();
    case State::special_relative_or_authority:
      // On "//", the pointer moves to the second slash and the loop's increment passes it.
      if (c() == '/' && remaining().starts_with('/')) {
        state_ = State::special_authority_ignore_slashes;
        ++pointer_;
      } else {
        state_ = State::relative;
        --pointer_;
      }
      return std::nullopt;
    case State::path_or_authority:
      // The scheme step already skipped the first slash, so this checks for a second one.
      if (c() == '/') {
        state_ = State::authority;
      } else {
        state_ = State::path;
        --pointer_;
      }
      return std::nullopt;
    case State::relative:
      return relative();
    case State::relative_slash:
      return relative_slash();
    case State::special_authority_slashes:
      state_ = State::special_authority_ignore_slashes;
      // "http:a" has no slashes but still reaches the authority: the current byte is read again
      // there.
      if (c() == '/' && remaining().starts_with('/')) {
        ++pointer_;
      } else {
        --pointer_;
      }
      return std::nullopt;
    case State::special_authority_ignore_slashes:
      // Any mix of '/' and '\\' is skipped, for example in "http:\\\\h".
      if (c() != '/' && c() != '\\') {
        state_ = State::authority;
        --pointer_;
      }
      return std::nullopt;
    case State::authority:
      return authority();
    case State::host:
      return host();
    case State::port:
      return port();
    case State::file:
      return file();
    case State::file_slash:
      return file_slash();
    case State::file_host:
      return file_host();
    case State::path_start:
      return path_start();
    case State::path:
      return path();
    case State::opaque_path:
      return opaque_path();
    case State::query:
      return query();
    case State::fragment:
      // Nothing is appended at eof, so the fragment keeps what the earlier steps wrote.
      if (c() != eof) append_percent_encoded(*url_.fragment, std::string(1, static_cast<char>(c())), EncodeSet::fragment);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::scheme_start() {
  // A scheme must start with a letter. The letter is lower-cased, so "HTTP:" gives "http".
  if (c() != eof && is_ascii_alpha(static_cast<char>(c()))) {
    buffer_ += ascii_lower(static_cast<char>(c()));
    state_ = State::scheme;
  } else {
    state_ = State::no_scheme;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::scheme() {
  int ch = c();
  if (ch != eof && (is_ascii_alphanumeric(static_cast<char>(ch)) || ch == '+' || ch == '-' || ch == '.')) {
    buffer_ += ascii_lower(static_cast<char>(ch));
    return std::nullopt;
  }
  if (ch == ':') {
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
      state_ = State::special_relative_or_authority;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      // "foo:x" gets an opaque path that is never split into segments.
      url_.has_opaque_path = true;
      state_ = State::opaque_path;
    }
    return std::nullopt;
  }
  // Not a scheme after all: read the whole input again as a relative URL.
  buffer_.clear();
  state_ = State::no_scheme;
  // The same path is taken when the input ends without a ':', so "abc" is read again from its
  // first byte.
  pointer_ = -1;
  return std::nullopt;
}

std::optional<ParseError> Parser::no_scheme() {
  // Against a base with an opaque path, only a fragment such as "#x" can be resolved.
  if (!base_ || (base_->has_opaque_path && c() != '#')) return ParseError{"missing scheme"};
  if (base_->has_opaque_path) {
    url_.scheme = base_->scheme;
    url_.has_opaque_path = true;
    url_.opaque_path = base_->opaque_path;
    url_.query = base_->query;
    start_fragment();
  } else {
    state_ = base_->scheme == "file" ? State::file : State::relative;
    --pointer_;
  }
  return std::nullopt;
}

// The scheme always comes from the base. A slash leaves authority and path to relative_slash, so
// url_.path stays empty there.
std::optional<ParseError> Parser::relative() {
  url_.scheme = base_->scheme;
  if (is_special_slash(c())) {
    state_ = State::relative_slash;
    return std::nullopt;
  }
  // At eof the result is the base without its fragment. A path byte drops the query and calls
  // shorten_path before the path is built.
  copy_authority_from_base();
  url_.path = base_->path;
  url_.query = base_->query;
  if (c() == '?') {
    start_query();
  } else if (c() == '#') {
    start_fragment();
  } else if (c() != eof) {
    url_.query.reset();
    shorten_path(url_);
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::relative_slash() {
  if (special() && (c() == '/' || c() == '\\')) {
    state_ = State::special_authority_ignore_slashes;
  } else if (c() == '/') {
    state_ = State::authority;
  } else {
    // "/x" keeps the base's authority but starts a new path.
    copy_authority_from_base();
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::authority() {
  int ch = c();
  if (ch == '@') {
    // The earlier '@' stays in the credentials as "%40", so "a@b@c" gives username "a%40b" and
    // host "c".
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (char byte : buffer_) {
      if (byte == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_percent_encoded(password_token_seen_ ? url_.password : url_.username, std::string_view(&byte, 1),
                             EncodeSet::userinfo);
    }
    buffer_.clear();
  } else if (ends_host(ch)) {
    if (at_sign_seen_ && buffer_.empty()) return ParseError{"missing host after credentials"};
    // Read the text after the last "@" again, this time as the host.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::host;
  } else {
    buffer_ += static_cast<char>(ch);
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::host() {
  int ch = c();
  if (ch == ':' && !inside_brackets_) {
    // An empty host before a port fails even for non-special schemes.
    if (buffer_.empty()) return ParseError{"missing host"};
    auto parsed = parse_host(buffer_, special() ? HostKind::special : HostKind::opaque);
    if (!parsed) return parsed.error();
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::port;
  } else if (ends_host(ch)) {
    --pointer_;
    if (special() && buffer_.empty()) return ParseError{"missing host"};
    auto parsed = parse_host(buffer_, special() ? HostKind::special : HostKind::opaque);
    if (!parsed) return parsed.error();
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::path_start;
  } else {
    if (ch == '[') inside_brackets_ = true;
    if (ch == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(ch);
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::port() {
  int ch = c();
  if (ch != eof && is_ascii_digit(static_cast<char>(ch))) {
    buffer_ += static_cast<char>(ch);
    return std::nullopt;
  }
  if (!ends_host(ch)) return ParseError{"invalid port"};
  if (!buffer_.empty()) {
    unsigned long value = 0;
    for (char digit : buffer_) {
      // Checked after each digit, so a long run of digits fails before it can overflow.
      value = value * 10 + static_cast<unsigned long>(digit - '0');
      if (value > 65535) return ParseError{"invalid port: out of range"};
    }
    if (default_port(url_.scheme) == value) {
      url_.port.reset();
    } else {
      url_.port = static_cast<std::uint16_t>(value);
    }
    buffer_.clear();
  }
  state_ = State::path_start;
  --pointer_;
  return std::nullopt;
}

std::optional<ParseError> Parser::file() {
  url_.scheme = "file";
  // An empty host, not an unset one: every file URL has a host.
  url_.host = "";
  int ch = c();
  if (ch == '/' || ch == '\\') {
    state_ = State::file_slash;
  } else if (base_ && base_->scheme == "file") {
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (ch == '?') {
      start_query();
    } else if (ch == '#') {
      start_fragment();
    } else if (ch != eof) {
      url_.query.reset();
      // A drive letter replaces the base's path instead of resolving against it.
      if (starts_with_windows_drive_letter(from_pointer())) {
        url_.path.clear();
      } else {
        shorten_path(url_);
      }
      state_ = State::path;
      --pointer_;
    }
  } else {
    // With no file base, "file:x" gets its path straight from the bytes.
    state_ = State::path;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::file_slash() {
  int ch = c();
  if (ch == '/' || ch == '\\') {
    state_ = State::file_host;
    return std::nullopt;
  }
  if (base_ && base_->scheme == "file") {
    // A single slash keeps the base's host.
    url_.host = base_->host;
    // "/path" against "file:///C:/x" stays on drive C:.
    if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
        is_normalized_windows_drive_letter(base_->path.front())) {
      url_.path.push_back(base_->path.front());
    }
  }
  state_ = State::path;
  --pointer_;
  return std::nullopt;
}

std::optional<ParseError> Parser::file_host() {
  int ch = c();
  if (ch != eof && ch != '/' && ch != '\\' && ch != '?' && ch != '#') {
    buffer_ += static_cast<char>(ch);
    return std::nullopt;
  }
  --pointer_;
  if (is_windows_drive_letter(buffer_)) {
    // "file://C:/x" names a drive, not a host: the buffer becomes the first
    // path segment, so it is deliberately not cleared here.
    state_ = State::path;
  } else if (buffer_.empty()) {
    url_.host = "";
    state_ = State::path_start;
  } else {
    auto parsed = parse_host(buffer_, HostKind::special);
    if (!parsed) return parsed.error();
    // A host of "localhost" is stored as empty.
    url_.host = *parsed == "localhost" ? std::string() : std::move(*parsed);
    buffer_.clear();
    state_ = State::path_start;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::path_start() {
  int ch = c();
  // Special schemes always get a path. A leading slash or backslash is consumed, not kept as a
  // segment.
  if (special()) {
    state_ = State::path;
    if (ch != '/' && ch != '\\') --pointer_;
  } else if (ch == '?') {
    start_query();
  } else if (ch == '#') {
    start_fragment();
  } else if (ch != eof) {
    state_ = State::path;
    if (ch != '/') --pointer_;
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::path() {
  int ch = c();
  if (ch == eof || is_special_slash(ch) || ch == '?' || ch == '#') {
    bool slash = is_special_slash(ch);
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      // With no slash after it, an empty segment is added, so the path ends with a slash.
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      // Only the first segment of a file URL is changed, and its second byte becomes ':', as in
      // "c|" to "c:".
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (ch == '?') start_query();
    if (ch == '#') start_fragment();
  } else {
    char byte = static_cast<char>(ch);
    // Bytes are encoded one at a time into the current segment.
    append_percent_encoded(buffer_, std::string_view(&byte, 1), EncodeSet::path);
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::opaque_path() {
  int ch = c();
  if (ch == '?') {
    start_query();
  } else if (ch == '#') {
    start_fragment();
  } else if (ch == ' ') {
    // A space right before the query or fragment is encoded so that the path
    // does not lose it when the query or fragment is later removed.
    auto rest = remaining();
    url_.opaque_path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
  } else if (ch != eof) {
    char byte = static_cast<char>(ch);
    // Each byte, including UTF-8 continuation bytes, is encoded with the C0 control set.
    append_percent_encoded(url_.opaque_path, std::string_view(&byte, 1), EncodeSet::c0_control);
  }
  return std::nullopt;
}

std::optional<ParseError> Parser::query() {
  int ch = c();
  if (ch == '#' || ch == eof) {
    // The query is kept raw until '#' or eof and then encoded in one go. The encode set depends on
    // the scheme.
    append_percent_encoded(*url_.query, buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
    buffer_.clear();
    if (ch == '#') start_fragment();
  } else {
    buffer_ += static_cast<char>(ch);
  }
  return std::nullopt;
}

}  // namespace

// The first failing step ends the parse with its error. base may be null.
std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  return Parser(preprocess(input), base).run();
}

}  // namespace mirvo::url
