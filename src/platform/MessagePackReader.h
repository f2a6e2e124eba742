#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace ossel {

// Reads bytes that hold exactly one MessagePack value, giving what nlohmann's
// from_msgpack (strict) gives: the same value types, binary with its ext subtype,
// and a repeated map key keeping its first place and its last value. Lengths are
// checked against the bytes left, and all the room reserved ahead for one read is
// bounded by the size of its bytes, so memory grows with what the bytes really hold.
// The reading recurses once per level of arrays and maps and refuses more than
// MAX_DEPTH levels; repeated keys are found in time linear in the size of the map.
class MessagePackReader {
 public:
  // Room for a stored JSON value (at most JsonText::MAX_DEPTH levels) inside the
  // arrays and records of a message, and still a small part of a thread's stack.
  static constexpr std::size_t MAX_DEPTH = 512;

  // Empty when the bytes are cut short, hold a byte no value starts with, have a map
  // key that is not a string, nest deeper than MAX_DEPTH, or go on after the value.
  [[nodiscard]] static std::optional<Value> read(const Bytes& bytes);

  // Pulling the bytes apart in place, for readers that take a known shape straight
  // into their own fields. Each call reads one thing, with the checks read() makes,
  // and answers false when the bytes hold anything else there; the bytes hold what
  // read() accepts when the pulls that took all of them succeeded.
  explicit MessagePackReader(const Bytes& bytes)
      : MessagePackReader(bytes.data(), bytes.data() + bytes.size()) {}
  // The head of an array or a map and its length; the level it opens counts towards
  // MAX_DEPTH until leave().
  bool arrayHead(std::size_t& length);
  bool mapHead(std::size_t& length);
  void leave() { --_depth; }
  bool text(std::string_view& out);
  // The next value; a text is left where it lies instead (out is then null and text
  // views its bytes), so a number, a flag, null or a text costs no allocation.
  bool valueOrText(Value& out, std::optional<std::string_view>& text);
  bool value(Value& out);
  [[nodiscard]] bool atEnd() const { return _next == _end; }
  [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(_end - _next); }

 private:
  MessagePackReader(const std::uint8_t* begin, const std::uint8_t* end)
      : _next(begin), _end(end), _reserveBudget(static_cast<std::size_t>(end - begin)) {}

  bool string(std::uint8_t mark, std::string& out);
  // The string's bytes where they lie, for keys that are copied once into place.
  bool stringView(std::uint8_t mark, std::string_view& out);
  bool binary(std::uint8_t mark, Value& out);
  bool array(std::size_t length, Value& out);
  bool object(std::size_t length, Value& out);
  // Counts one more level of nesting; false past MAX_DEPTH.
  bool enterLevel();
  bool containerHead(std::size_t& length, std::uint8_t fixed, std::uint8_t mark16, std::uint8_t mark32);
  // How many elements to reserve for a container that announces `length`, each of
  // which takes at least `bytesEach` bytes: never more than the bytes left, and never
  // more in all than the budget of the read.
  std::size_t reservation(std::size_t length, std::size_t bytesEach);

  bool byte(std::uint8_t& out);
  template <typename Number>
  bool bigEndian(Number& out);
  // A length read after the mark, as an unsigned number of the given width.
  template <typename Length>
  bool length(std::size_t& out);

  const std::uint8_t* _next;
  const std::uint8_t* _end;
  std::size_t _depth = 0;
  std::size_t _reserveBudget;  // elements that may still be reserved ahead
};

}  // namespace ossel
