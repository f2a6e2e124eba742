#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace ossel {

// Writes a value as MessagePack, byte for byte as nlohmann's to_msgpack does (the
// smallest form of every number, length and float), without building a temporary
// value for each object key and with room made once per item rather than per byte.
class MessagePackWriter {
 public:
  // The subtype of a binary that holds MessagePack already (MessageCodec::preEncoded):
  // its bytes are written as they are. No MessagePack ext type has it (they are 8 bits),
  // so no value read from bytes carries it.
  static constexpr std::uint64_t PRE_ENCODED_SUBTYPE = 0x100;

  [[nodiscard]] static Bytes write(const Value& value);

  // Writes piece by piece, for a sender that writes its records straight from their
  // fields: the same bytes as write() gives for the value the pieces stand for.
  MessagePackWriter();
  void arrayHead(std::size_t length);
  void mapHead(std::size_t length);
  void text(std::string_view text);
  void integer(std::int64_t number);
  void real(double number) { floatNumber(number); }
  void boolean(bool truth);
  void null();
  void value(const Value& value);
  // Room for at least `size` more bytes at once, for a writer that knows about how
  // much it writes.
  void reserve(std::size_t size);
  // The bytes written; the writer starts empty again.
  [[nodiscard]] Bytes take();

 private:
  void unsignedNumber(std::uint64_t number);
  void signedNumber(std::int64_t number);
  void floatNumber(double number);
  void string(std::string_view text);
  void binary(const Value::binary_t& bytes);
  void array(const Value::array_t& items);
  void object(const Value::object_t& fields);
  // The head of a string, array, map or binary: the short form when the length fits
  // the mark's low bits, else the first of the 8, 16 and 32 bit forms that holds it.
  void head(std::size_t length, std::uint8_t shortMark, std::size_t shortLimit,
            std::uint8_t mark8, std::uint8_t mark16, std::uint8_t mark32);

  // Makes room for size more bytes; the writes below need it made first.
  void ensure(std::size_t size) {
    if (static_cast<std::size_t>(_end - _out) < size) grow(size);
  }
  void grow(std::size_t size);
  void put(std::uint8_t byte) { *_out++ = byte; }
  template <typename Number>
  void putBigEndian(Number number);

  Bytes _bytes;
  std::uint8_t* _out = nullptr;
  std::uint8_t* _end = nullptr;
};

}  // namespace ossel
