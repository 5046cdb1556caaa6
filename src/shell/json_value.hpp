// JSON text from outside the program (page messages, command arguments and
// replies) read into a value, strictly: RFC 8259 text in well-formed UTF-8,
// no comments, no trailing commas, no lone surrogates in \u escapes. A byte
// order mark in front of the text is skipped. In an object a repeated key
// keeps its last value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::shell::json {

// Arrays and objects nest at most this deep; deeper text is refused rather
// than read by ever deeper recursion.
inline constexpr int max_depth = 256;

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

struct Member;

class Value {
 public:
  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool is_boolean() const { return kind_ == Kind::boolean; }
  bool is_number() const { return kind_ == Kind::number; }
  bool is_string() const { return kind_ == Kind::string; }
  bool is_array() const { return kind_ == Kind::array; }
  bool is_object() const { return kind_ == Kind::object; }

  // The value of its kind: false, 0 or empty for a value of another kind.
  bool boolean() const { return boolean_; }
  double number() const { return number_; }
  const std::string& string() const { return string_; }
  const std::vector<Value>& elements() const { return elements_; }
  // An object's members in the byte order of their keys, each key once.
  const std::vector<Member>& members() const { return members_; }

  // The member named `key` of an object; nullptr when there is none or this
  // is not an object.
  const Value* find(std::string_view key) const;
  // The number of an array's elements or an object's members; 0 otherwise.
  std::size_t size() const;

  // The exact text the value was read from: a view into the text given to
  // parse(), valid JSON in itself, so that it can be handed on unchanged.
  std::string_view source() const { return source_; }

 private:
  friend class Reader;

  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<Value> elements_;
  std::vector<Member> members_;
  std::string_view source_;
};

struct Member {
  std::string key;
  Value value;
};

enum class ParseError : std::uint8_t {
  malformed,  // not one complete JSON text
  too_deep,   // arrays or objects nested deeper than max_depth
};

// The value of `text`. Its source() views point into `text`.
[[nodiscard]] std::expected<Value, ParseError> parse(std::string_view text);

}  // namespace mirvo::shell::json
