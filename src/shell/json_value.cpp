/*
 * Reads strict JSON by recursive descent over one position in the text: document() skips a byte
 * order mark, reads one value and requires the text to end there. value() dispatches on the first
 * byte and records each value's source slice, and object() and array() recurse through it one
 * level deeper. A failure sets error_ and returns false up the chain. Numbers are checked against
 * the grammar before number_value converts them, and objects are sorted by key so that find() can
 * binary-search.
 */
#include "shell/json_value.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "shell/json_escapes.hpp"
#include "shell/utf.hpp"

namespace mirvo::shell::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a number token that has the JSON grammar; nothing when it is
// too large for a double (a smaller one than the smallest becomes zero).
// strtod reads the decimal point of the current locale, which the GTK
// program sets from the user's, so the text it gets has no point: "12.5e3"
// is handed over as "125e2". strtod rounds correctly in glibc and in
// mingw-w64's runtime.
std::optional<double> number_value(std::string_view token) {
  // The token already matches the number grammar, so each index read here exists. The digits
  // before and after the point go into one string, and each fractional digit lowers the exponent:
  // "-12.5e3" gives digits "125" and exponent -1 + 3 = 2, so strtod gets "-125e2".
  std::size_t at = 0;
  const bool negative = token[at] == '-';
  if (negative) ++at;
  std::string digits;
  std::int64_t exponent = 0;
  for (; at < token.size() && is_digit(token[at]); ++at) digits += token[at];
  if (at < token.size() && token[at] == '.') {
    for (++at; at < token.size() && is_digit(token[at]); ++at, --exponent) digits += token[at];
  }
  if (at < token.size()) {  // the exponent
    ++at;
    const bool negative_exponent = token[at] == '-';
    if (token[at] == '-' || token[at] == '+') ++at;
    std::int64_t written = 0;
    constexpr std::int64_t enough = 1'000'000'000'000;  // far beyond any finite value, whatever the digits
    // Clamping at enough keeps written * 10 from overflowing however long the exponent is;
    // "1e99999999999999999999" stops at 10^12 and the magnitude check then refuses it.
    for (; at < token.size(); ++at) written = std::min(enough, written * 10 + (token[at] - '0'));
    exponent += negative_exponent ? -written : written;
  }
  // Leading zeros are dropped so that magnitude counts from the first significant digit: "0.005"
  // gives digits "0005" and exponent -3, then "5" with magnitude -2.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  const double zero = negative ? -0.0 : 0.0;
  if (digits.empty()) return zero;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  // Finite doubles lie below about 1e309 and above the smallest subnormal near 5e-324, so
  // magnitudes beyond 400 either way are decided here, without building a huge exponent text.
  if (magnitude > 400) return std::nullopt;
  if (magnitude < -400) return zero;
  std::string text = negative ? "-" : "";
  text += digits;
  text += 'e';
  text += std::to_string(exponent);
  const double value = std::strtod(text.c_str(), nullptr);
  // Values just above the largest double still fall inside the magnitude bound; strtod gives
  // infinity for them, and that is refused as well.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::expected<Value, ParseError> document() {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    Value root;
    skip_space();
    if (!value(root, 0)) return std::unexpected(error_);
    skip_space();
    if (at_ != text_.size()) return std::unexpected(ParseError::malformed);
    return root;
  }

 private:
  bool fail(ParseError error = ParseError::malformed) {
    error_ = error;
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  char next() const { return text_[at_]; }
  bool take(char c) {
    if (!more() || next() != c) return false;
    ++at_;
    return true;
  }
  void skip_space() {
    while (more() && (next() == ' ' || next() == '\t' || next() == '\n' || next() == '\r')) ++at_;
  }

  // depth counts the enclosing arrays and objects: a top-level array is read at depth 1, so 256
  // nested levels pass and the 257th fails with too_deep.
  bool value(Value& out, int depth) {
    const std::size_t start = at_;
    if (!more()) return fail();
    bool read = false;
    switch (next()) {
      case '{': read = object(out, depth + 1); break;
      case '[': read = array(out, depth + 1); break;
      case '"':
        ++at_;
        out.kind_ = Kind::string;
        read = string(out.string_);
        break;
      case 't': read = literal("true", out, Kind::boolean, true); break;
      case 'f': read = literal("false", out, Kind::boolean, false); break;
      case 'n': read = literal("null", out, Kind::null, false); break;
      default: read = number(out); break;
    }
    // The slice runs from the value's first byte to just after its last, without the surrounding
    // space.
    if (read) out.source_ = text_.substr(start, at_ - start);
    return read;
  }

  // Only the prefix is checked: in "trueX" the literal is read, and the stray byte fails later, at
  // the separator or end-of-text check.
  bool literal(std::string_view word, Value& out, Kind kind, bool boolean) {
    if (!text_.substr(at_).starts_with(word)) return fail();
    at_ += word.size();
    out.kind_ = kind;
    out.boolean_ = boolean;
    return true;
  }

  // A leading zero is taken alone, so in "01" the number ends after the "0" and the "1" fails in
  // the caller; "+1" and ".5" fail here.
  bool number(Value& out) {
    const std::size_t start = at_;
    take('-');
    if (take('0')) {
    } else if (more() && is_digit(next())) {
      while (more() && is_digit(next())) ++at_;
    } else {
      return fail();
    }
    if (take('.')) {
      if (!more() || !is_digit(next())) return fail();
      while (more() && is_digit(next())) ++at_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!more() || !is_digit(next())) return fail();
      while (more() && is_digit(next())) ++at_;
    }
    // A token that has the grammar but is too large for a double, such as "1e400", counts as
    // malformed.
    const auto value = number_value(text_.substr(start, at_ - start));
    if (!value) return fail();
    out.kind_ = Kind::number;
    out.number_ = *value;
    return true;
  }

  // After the opening quote; consumes the closing one.
  bool string(std::string& out) {
    for (;;) {
      const std::size_t run = at_;
      while (more() && next() != '"' && next() != '\\' && static_cast<unsigned char>(next()) >= 0x20) ++at_;
      const std::string_view plain = text_.substr(run, at_ - run);
      // A run stops only at an ASCII byte, so no multi-byte sequence is split between two checks;
      // a byte below 0x20 ends the run and is refused below.
      if (!is_valid_utf8(plain)) return fail();
      out += plain;
      if (!more()) return fail();
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\' || !more()) return fail();  // a control character, or the text ends
      const char letter = text_[at_++];
      if (letter == 'u') {
        if (!code_point(out)) return fail();
      } else if (letter == '/') {
        out += '/';
      } else {
        const auto* escape = std::ranges::find(short_escapes, letter, &ShortEscape::letter);
        if (escape == short_escapes.end()) return fail();
        out += escape->character;
      }
    }
  }

  // After "\u": one escaped code point, a surrogate pair taking two escapes.
  bool code_point(std::string& out) {
    const auto unit = code_unit();
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) {
      append_utf8(out, static_cast<char32_t>(unit));
      return true;
    }
    if (!take('\\') || !take('u')) return false;
    const auto low = code_unit();
    if (low < 0xDC00 || low > 0xDFFF) return false;
    append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
    return true;
  }

  // Four hex digits, or -1.
  long code_unit() {
    if (text_.size() - at_ < 4) return -1;
    long unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_digit(text_[at_++]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  bool array(Value& out, int depth) {
    if (depth > max_depth) return fail(ParseError::too_deep);
    ++at_;
    out.kind_ = Kind::array;
    skip_space();
    if (take(']')) return true;
    for (;;) {
      skip_space();
      if (!value(out.elements_.emplace_back(), depth)) return false;
      skip_space();
      if (take(']')) return true;
      if (!take(',')) return fail();
    }
  }

  bool object(Value& out, int depth) {
    if (depth > max_depth) return fail(ParseError::too_deep);
    ++at_;
    out.kind_ = Kind::object;
    auto& members = out.members_;
    skip_space();
    if (!take('}')) {
      for (;;) {
        skip_space();
        Member& member = members.emplace_back();
        if (!take('"') || !string(member.key)) return fail();
        skip_space();
        if (!take(':')) return fail();
        skip_space();
        // A failed value returns without calling fail() again, so a too_deep error reaches
        // document() unchanged.
        if (!value(member.value, depth)) return false;
        skip_space();
        if (take('}')) break;
        if (!take(',')) return fail();
      }
    }
    // By key, and of the members with one key the last one read. Sorted by
    // position in the text as well, rather than with a stable sort, whose
    // buffer would bring the exception runtime into mirvo.exe.
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are ordered by key and then by position, so the members with one key sit together in
    // text order: {"b":1,"a":2,"b":3} sorts to a, b:1, b:3.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return members[a].key != members[b].key ? members[a].key < members[b].key : a < b;
    });
    std::vector<Member> kept;
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Only the last index of each run of equal keys is kept, here b with 3.
      if (i + 1 < order.size() && members[order[i + 1]].key == members[order[i]].key) continue;
      kept.push_back(std::move(members[order[i]]));
    }
    members = std::move(kept);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  ParseError error_ = ParseError::malformed;
};

const Value* Value::find(std::string_view key) const {
  // The binary search relies on members_ being sorted by key, as object() leaves it; any other
  // kind has no members and yields nullptr.
  const auto found = std::ranges::lower_bound(members_, key, {}, [](const Member& m) -> std::string_view { return m.key; });
  return found != members_.end() && found->key == key ? &found->value : nullptr;
}

std::size_t Value::size() const {
  if (kind_ == Kind::array) return elements_.size();
  if (kind_ == Kind::object) return members_.size();
  return 0;
}

// The source() views of the result point into text, so text must outlive them.
std::expected<Value, ParseError> parse(std::string_view text) { return Reader(text).document(); }

}  // namespace mirvo::shell::json
