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

 private:
  MessagePackReader(const std::uint8_t* begin, const std::uint8_t* end)
      : _next(begin), _end(end), _reserveBudget(static_cast<std::size_t>(end - begin)) {}

  bool value(Value& out);
  bool string(std::uint8_t mark, std::string& out);
  // The string's bytes where they lie, for keys that are copied once into place.
  bool stringView(std::uint8_t mark, std::string_view& out);
  bool binary(std::uint8_t mark, Value& out);
  bool array(std::size_t length, Value& out);
  bool object(std::size_t length, Value& out);
  // Counts one more level of nesting; false past MAX_DEPTH.
  bool enterLevel();
  // How many elements to reserve for a container that announces `length`, each of
  // which takes at least `bytesEach` bytes: never more than the bytes left, and never
  // more in all than the budget of the read.
  std::size_t reservation(std::size_t length, std::size_t bytesEach);

  [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(_end - _next); }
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
