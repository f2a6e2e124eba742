/*
 * Fills one buffer through a raw cursor: _out is where the next byte goes and _end is where the
 * room stops. put, putBigEndian and head write without checking, so the paths to them first call
 * ensure with the most they can need, and grow moves both pointers when the buffer is replaced.
 * value picks a writer by type, and array and object call it again for their items, so nesting
 * uses the call stack. The buffer is longer than the output until take or write cuts it off at
 * _out.
 */
#include "platform/MessagePackWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ossel {

namespace {

constexpr std::size_t INITIAL_CAPACITY = 256;
constexpr std::size_t LONGEST_HEAD = 9;  // a mark and 64 bits
constexpr std::uint8_t NO_MARK = 0;      // a form that MessagePack does not have

// The bytes of every binary inside the value: a message that carries pixels gets its
// room at once instead of growing through copies of megabytes.
std::size_t binaryBytesIn(const Value& value) {
  // The added head length keeps many small binaries from eating up the room counted for their
  // bytes.
  if (value.is_binary()) return value.get_binary().size() + LONGEST_HEAD;
  if (!value.is_structured()) return 0;
  std::size_t total = 0;
  // Looping over an object gives its field values only. Keys, texts and numbers are not counted;
  // ensure finds their room later.
  for (const auto& item : value) total += binaryBytesIn(item);
  return total;
}

}  // namespace

MessagePackWriter::MessagePackWriter() {
  _bytes.resize(INITIAL_CAPACITY);
  _out = _bytes.data();
  _end = _out + _bytes.size();
}

// Writes only the head. The caller must follow it with exactly `length` values, because nothing
// here counts them.
void MessagePackWriter::arrayHead(std::size_t length) {
  ensure(LONGEST_HEAD);
  head(length, 0x90, 15, NO_MARK, 0xdc, 0xdd);
}

// The caller must follow with `length` pairs, each a text key and then its value.
void MessagePackWriter::mapHead(std::size_t length) {
  ensure(LONGEST_HEAD);
  head(length, 0x80, 15, NO_MARK, 0xde, 0xdf);
}

void MessagePackWriter::text(std::string_view text) { string(text); }

void MessagePackWriter::integer(std::int64_t number) {
  // Numbers from zero up take the unsigned forms even when they come in signed: 200 becomes cc c8,
  // not d1 00 c8.
  if (number >= 0) return unsignedNumber(static_cast<std::uint64_t>(number));
  signedNumber(number);
}

void MessagePackWriter::boolean(bool truth) {
  ensure(1);
  put(truth ? 0xc3 : 0xc2);
}

void MessagePackWriter::null() {
  ensure(1);
  put(0xc0);
}

// The room for the next writing is made when it starts: most writers are dropped
// after their one take().
Bytes MessagePackWriter::take() {
  // Cuts off the room that was made but not written, while _out still points into the buffer.
  _bytes.resize(static_cast<std::size_t>(_out - _bytes.data()));
  Bytes written = std::move(_bytes);
  _bytes = Bytes();
  // With both pointers null the room left counts as 0, so the next write goes through grow, which
  // starts again at INITIAL_CAPACITY.
  _out = nullptr;
  _end = nullptr;
  return written;
}

void MessagePackWriter::reserve(std::size_t size) {
  if (static_cast<std::size_t>(_end - _out) < size) grow(size);
}

Bytes MessagePackWriter::write(const Value& value) {
  MessagePackWriter writer;
  // Replaces the size the constructor chose. The resize may move the bytes, so both pointers are
  // set again before anything is written.
  writer._bytes.resize(INITIAL_CAPACITY + binaryBytesIn(value));
  writer._out = writer._bytes.data();
  writer._end = writer._out + writer._bytes.size();
  writer.value(value);
  writer._bytes.resize(static_cast<std::size_t>(writer._out - writer._bytes.data()));
  // A member is not moved by a plain return, so without the move all the bytes would be copied.
  return std::move(writer._bytes);
}

void MessagePackWriter::grow(std::size_t size) {
  // Kept as an offset, since _out may point into freed memory after the resize.
  const auto used = static_cast<std::size_t>(_out - _bytes.data());
  // Doubling keeps repeated small writes cheap, and used + size covers one large write. With 250
  // of 256 bytes used and 1000 asked for, the choice is between 512, 1250 and 256, so the buffer
  // becomes 1250.
  _bytes.resize(std::max({_bytes.size() * 2, used + size, INITIAL_CAPACITY}));
  _out = _bytes.data() + used;
  _end = _bytes.data() + _bytes.size();
}

template <typename Number>
void MessagePackWriter::putBigEndian(Number number) {
  auto bits = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<Number>>(number));
  // Fills from the last byte back, lowest bits first, so the result does not depend on the byte
  // order of the machine: 0x1234 puts 34 at index 1, then 12 at index 0. The cursor moves only
  // afterwards.
  for (std::size_t index = sizeof(Number); index-- > 0;) {
    _out[index] = static_cast<std::uint8_t>(bits & 0xffu);
    bits >>= 8;
  }
  _out += sizeof(Number);
}

void MessagePackWriter::value(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      ensure(1);
      return put(0xc0);
    case Value::value_t::boolean:
      ensure(1);
      return put(value.get<bool>() ? 0xc3 : 0xc2);
    case Value::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      if (number >= 0) return unsignedNumber(static_cast<std::uint64_t>(number));
      return signedNumber(number);
    }
    case Value::value_t::number_unsigned:
      return unsignedNumber(value.get<std::uint64_t>());
    case Value::value_t::number_float:
      return floatNumber(value.get<double>());
    case Value::value_t::string:
      return string(value.get_ref<const std::string&>());
    case Value::value_t::binary:
      return binary(value.get_binary());
    case Value::value_t::array:
      return array(value.get_ref<const Value::array_t&>());
    case Value::value_t::object:
      return object(value.get_ref<const Value::object_t&>());
    case Value::value_t::discarded:
      return;  // nothing, as nlohmann writes nothing
  }
}

void MessagePackWriter::unsignedNumber(std::uint64_t number) {
  // Asked for once, for the longest form, so the branches below need no checks of their own.
  ensure(LONGEST_HEAD);
  // Up to 127 the number is its own mark. For example 127 is 7f, 128 is cc 80 and 300 is cd 01 2c.
  if (number < 128) return put(static_cast<std::uint8_t>(number));
  if (number <= std::numeric_limits<std::uint8_t>::max()) {
    put(0xcc);
    return putBigEndian(static_cast<std::uint8_t>(number));
  }
  if (number <= std::numeric_limits<std::uint16_t>::max()) {
    put(0xcd);
    return putBigEndian(static_cast<std::uint16_t>(number));
  }
  if (number <= std::numeric_limits<std::uint32_t>::max()) {
    put(0xce);
    return putBigEndian(static_cast<std::uint32_t>(number));
  }
  put(0xcf);
  putBigEndian(number);
}

void MessagePackWriter::signedNumber(std::int64_t number) {
  ensure(LONGEST_HEAD);
  // Expects a negative number. From -32 to -1 the two's complement byte is the whole value: -1 is
  // ff and -32 is e0.
  if (number >= -32) return putBigEndian(static_cast<std::int8_t>(number));
  if (number >= std::numeric_limits<std::int8_t>::min()) {
    put(0xd0);
    return putBigEndian(static_cast<std::int8_t>(number));
  }
  if (number >= std::numeric_limits<std::int16_t>::min()) {
    put(0xd1);
    return putBigEndian(static_cast<std::int16_t>(number));
  }
  if (number >= std::numeric_limits<std::int32_t>::min()) {
    put(0xd2);
    return putBigEndian(static_cast<std::int32_t>(number));
  }
  put(0xd3);
  putBigEndian(number);
}

// A float 32 whenever it holds the number exactly (NaN never compares equal, so it
// takes 64 bits).
void MessagePackWriter::floatNumber(double number) {
  ensure(LONGEST_HEAD);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
  // The range is tested first because converting a double beyond the range of float is undefined.
  // Infinity fails that test and takes 64 bits. 0.5 survives the trip through float and takes 32
  // bits; 0.1 does not and takes 64.
  const bool fitsFloat = number >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
                         number <= static_cast<double>(std::numeric_limits<float>::max()) &&
                         static_cast<double>(static_cast<float>(number)) == number;
#pragma GCC diagnostic pop
  if (fitsFloat) {
    put(0xca);
    return putBigEndian(std::bit_cast<std::uint32_t>(static_cast<float>(number)));
  }
  put(0xcb);
  putBigEndian(std::bit_cast<std::uint64_t>(number));
}

void MessagePackWriter::string(std::string_view text) {
  const std::size_t size = text.size();
  // Head and text get their room together, so the copy below needs no second check.
  ensure(LONGEST_HEAD + size);
  if (size <= 31) {
    // The length sits in the low five bits: 5 bytes give a5, 31 give bf.
    put(static_cast<std::uint8_t>(0xa0 | size));
  } else {
    head(size, NO_MARK, 0, 0xd9, 0xda, 0xdb);
  }
  std::memcpy(_out, text.data(), size);
  _out += size;
}

void MessagePackWriter::binary(const Value::binary_t& bytes) {
  const std::size_t size = bytes.size();
  // No head or subtype is written here, so the bytes must form exactly one value: the array or map
  // around them counts them as one element.
  if (bytes.has_subtype() && bytes.subtype() == PRE_ENCODED_SUBTYPE) {
    // A part written as MessagePack already: its bytes go in as they are.
    ensure(size);
    if (size != 0) std::memcpy(_out, bytes.data(), size);
    _out += size;
    return;
  }
  // The extra byte is for the subtype, which follows the head and is not part of the size.
  ensure(LONGEST_HEAD + 1 + size);
  if (!bytes.has_subtype()) {
    head(size, NO_MARK, 0, 0xc4, 0xc5, 0xc6);
  } else if (size == 1 || size == 2 || size == 4 || size == 8 || size == 16) {
    // The sizes are powers of two, so the count of trailing zero bits numbers the marks: 8 bytes
    // give 3 and the mark d7. The length is then in the mark and is not written. An empty binary
    // with a subtype takes the 8 bit form below.
    put(static_cast<std::uint8_t>(0xd4 + std::countr_zero(size)));  // fixext 1 to 16
  } else {
    head(size, NO_MARK, 0, 0xc7, 0xc8, 0xc9);
  }
  if (bytes.has_subtype()) putBigEndian(static_cast<std::int8_t>(bytes.subtype()));
  if (size != 0) std::memcpy(_out, bytes.data(), size);
  _out += size;
}

void MessagePackWriter::array(const Value::array_t& items) {
  ensure(LONGEST_HEAD);
  head(items.size(), 0x90, 15, NO_MARK, 0xdc, 0xdd);
  for (const Value& item : items) value(item);
}

void MessagePackWriter::object(const Value::object_t& fields) {
  ensure(LONGEST_HEAD);
  head(fields.size(), 0x80, 15, NO_MARK, 0xde, 0xdf);
  // Keys come out in the order in which the object holds them.
  for (const auto& [key, field] : fields) {
    string(key);
    value(field);
  }
}

// Lengths beyond 32 bits get no head at all, as in nlohmann's writer.
void MessagePackWriter::head(std::size_t length, std::uint8_t shortMark, std::size_t shortLimit,
                             std::uint8_t mark8, std::uint8_t mark16, std::uint8_t mark32) {
  // The short marks have their low bits clear, so the length can be or-ed in: an array of 3 gives
  // 0x90 | 3 = 93. A map of 20 is over the limit of 15 and has no 8 bit form, so it becomes de 00
  // 14.
  if (shortMark != NO_MARK && length <= shortLimit) {
    return put(static_cast<std::uint8_t>(shortMark | length));
  }
  if (mark8 != NO_MARK && length <= std::numeric_limits<std::uint8_t>::max()) {
    put(mark8);
    return putBigEndian(static_cast<std::uint8_t>(length));
  }
  if (length <= std::numeric_limits<std::uint16_t>::max()) {
    put(mark16);
    return putBigEndian(static_cast<std::uint16_t>(length));
  }
  if (length <= std::numeric_limits<std::uint32_t>::max()) {
    put(mark32);
    putBigEndian(static_cast<std::uint32_t>(length));
  }
}

}  // namespace ossel
