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
// checked against the bytes left before anything is reserved.
class MessagePackReader {
 public:
  // Empty when the bytes are cut short, hold a byte no value starts with, have a map
  // key that is not a string, or go on after the value.
  [[nodiscard]] static std::optional<Value> read(const Bytes& bytes);

 private:
  MessagePackReader(const std::uint8_t* begin, const std::uint8_t* end)
      : _next(begin), _end(end) {}

  bool value(Value& out);
  bool string(std::uint8_t mark, std::string& out);
  // The string's bytes where they lie, for keys that are copied once into place.
  bool stringView(std::uint8_t mark, std::string_view& out);
  bool binary(std::uint8_t mark, Value& out);
  bool array(std::size_t length, Value& out);
  bool object(std::size_t length, Value& out);

  [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(_end - _next); }
  bool byte(std::uint8_t& out);
  template <typename Number>
  bool bigEndian(Number& out);
  // A length read after the mark, as an unsigned number of the given width.
  template <typename Length>
  bool length(std::size_t& out);

  const std::uint8_t* _next;
  const std::uint8_t* _end;
};

}  // namespace ossel
