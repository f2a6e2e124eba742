/*
 * Parses MessagePack bytes by moving one cursor, _next, towards _end. value() reads a mark byte
 * and dispatches on it; array() and object() call value() again for what they hold, while
 * arrayHead(), mapHead(), text() and valueOrText() let a caller take a message piece by piece.
 * Every read checks the bytes left before it moves on, and false travels up through all callers.
 * After a false the cursor, the depth and the output may be half advanced, so that reader should
 * not be used further.
 */
#include "platform/MessagePackReader.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace ossel {

namespace {

// One of 64 bits, from the key's length and its first and last letters: equal keys
// always share it.
std::uint64_t keySign(std::string_view key) {
  // An empty key has no first or last letter to read, so it gets a fixed bit.
  if (key.empty()) return 1;
  const auto first = static_cast<unsigned char>(key.front());
  const auto last = static_cast<unsigned char>(key.back());
  // For "id" this is 2 * 7 + 105 * 3 + 100 = 429, and 429 % 64 gives bit 45. Different keys may
  // share a bit, which costs a scan but not a wrong answer.
  return std::uint64_t{1} << ((key.size() * 7 + first * 3 + last) % 64);
}

// Where each key of one map stands among its fields. Records have a dozen fields: up to
// SCAN_LIMIT of them a key is found by a scan that a bit per key sign mostly skips;
// past that the map keeps a hash index of its keys, so finding repeated keys stays
// linear in the size of the map.
class KeyIndex {
 public:
  // The hash index is built when the 17th field arrives; 16 fields are still scanned.
  static constexpr std::size_t SCAN_LIMIT = 16;
  using Fields = Value::object_t;

  // Returns the key's position, not a reference, because the fields may move in memory as more are
  // added.
  [[nodiscard]] std::optional<std::size_t> find(const Fields& fields, std::string_view key) const {
    if (_positions) {
      const auto found = _positions->find(key);
      if (found == _positions->end()) return std::nullopt;
      return found->second;
    }
    // A clear bit proves that the key is absent. A set bit proves nothing, so the scan below
    // decides.
    if ((_seen & keySign(key)) == 0) return std::nullopt;
    const auto found = std::find_if(fields.begin(), fields.end(), [key](const auto& field) { return field.first == key; });
    if (found == fields.end()) return std::nullopt;
    return static_cast<std::size_t>(found - fields.begin());
  }

  // The fields hold one more key, the last.
  void added(const Fields& fields) {
    // Once the index exists it alone answers find(), and _seen is no longer kept up.
    if (_positions) {
      _positions->emplace(fields.back().first, fields.size() - 1);
      return;
    }
    _seen |= keySign(fields.back().first);
    if (fields.size() <= SCAN_LIMIT) return;
    _positions.emplace();
    _positions->reserve(2 * fields.size());
    // Enters all the fields so far, the new one included. Positions stay right because fields are
    // appended and not removed or reordered while the map is read.
    for (std::size_t position = 0; position < fields.size(); ++position) {
      _positions->emplace((fields.begin() + static_cast<std::ptrdiff_t>(position))->first, position);
    }
  }

 private:
  // Heterogeneous lookup by a view of the bytes, without making a string of it.
  struct Hash {
    using is_transparent = void;
    // Strings and views with the same characters hash alike, which a lookup by view depends on.
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  // The signs of the keys added so far, joined with OR.
  std::uint64_t _seen = 0;
  std::optional<std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>> _positions;
};

}  // namespace

std::optional<Value> MessagePackReader::read(const Bytes& bytes) {
  MessagePackReader reader(bytes.data(), bytes.data() + bytes.size());
  Value result;
  // Bytes left over after the first value make the whole input invalid.
  if (!reader.value(result) || reader.left() != 0) return std::nullopt;
  return result;
}

bool MessagePackReader::arrayHead(std::size_t& length) { return containerHead(length, 0x90, 0xdc, 0xdd); }

bool MessagePackReader::mapHead(std::size_t& length) { return containerHead(length, 0x80, 0xde, 0xdf); }

// An array's or a map's head: a fixed form (the length in the mark's low four bits),
// or a mark followed by a 16-bit or 32-bit length.
bool MessagePackReader::containerHead(std::size_t& length, std::uint8_t fixed, std::uint8_t mark16,
                                      std::uint8_t mark32) {
  std::uint8_t mark = 0;
  if (!byte(mark)) return false;
  bool ok = false;
  // For arrays the fixed marks run from 0x90 to 0x9f, so 0x93 means 3 items. A longer array has
  // 0xdc and two length bytes, so dc 00 10 means 16.
  if (mark >= fixed && mark <= (fixed | 0x0fu)) {
    length = mark & 0x0fu;
    ok = true;
  } else if (mark == mark16) {
    // The parameter named length hides the method, hence this->.
    ok = this->length<std::uint16_t>(length);
  } else if (mark == mark32) {
    ok = this->length<std::uint32_t>(length);
  }
  // The head counts as one level of nesting, under the same limit as array() and object().
  return ok && enterLevel();
}

// The view points into the input, so it is valid just as long as those bytes are.
bool MessagePackReader::text(std::string_view& out) {
  std::uint8_t mark = 0;
  return byte(mark) && stringView(mark, out);
}

// Hands a string out as a view, sparing the copy into a Value; out is then null and text is set.
// Anything else lands in out and text stays empty.
bool MessagePackReader::valueOrText(Value& out, std::optional<std::string_view>& text) {
  text.reset();
  if (_next == _end) return false;
  // The mark is looked at without moving on, since value() has to read it again when it is not a
  // string's. The ranges are those that stringView() accepts.
  const std::uint8_t mark = *_next;
  if ((mark >= 0xa0 && mark <= 0xbf) || (mark >= 0xd9 && mark <= 0xdb)) {
    ++_next;
    std::string_view view;
    if (!stringView(mark, view)) return false;
    out = nullptr;
    text = view;
    return true;
  }
  return value(out);
}

bool MessagePackReader::value(Value& out) {
  std::uint8_t mark = 0;
  if (!byte(mark)) return false;
  // The order of these tests matters: small positive numbers go first, then small negative ones
  // from 0xe0 up, so each later test needs just an upper bound.
  if (mark <= 0x7f) {
    out = static_cast<std::uint64_t>(mark);
    return true;
  }
  if (mark >= 0xe0) {
    // The mark itself is the number in two's complement: 0xff is -1 and 0xe0 is -32.
    out = static_cast<std::int64_t>(static_cast<std::int8_t>(mark));
    return true;
  }
  // The low four bits are the count, so 0x82 is a map of two fields.
  if (mark <= 0x8f) return object(mark & 0x0fu, out);
  if (mark <= 0x9f) return array(mark & 0x0fu, out);
  if (mark <= 0xbf) {
    // The string is made inside the Value and filled in place, which saves a copy.
    out = Value(Value::value_t::string);
    return string(mark, out.get_ref<std::string&>());
  }
  std::size_t size = 0;
  switch (mark) {
    case 0xc0:
      out = nullptr;
      return true;
    case 0xc2:
      out = false;
      return true;
    case 0xc3:
      out = true;
      return true;
    case 0xc4: case 0xc5: case 0xc6: case 0xc7: case 0xc8: case 0xc9:
    case 0xd4: case 0xd5: case 0xd6: case 0xd7: case 0xd8:
      return binary(mark, out);
    case 0xca: {
      std::uint32_t bits = 0;
      if (!bigEndian(bits)) return false;
      // The four bytes are the float's bit pattern, not an integer to convert; widening it to
      // double is exact.
      out = static_cast<double>(std::bit_cast<float>(bits));
      return true;
    }
    case 0xcb: {
      std::uint64_t bits = 0;
      if (!bigEndian(bits)) return false;
      out = std::bit_cast<double>(bits);
      return true;
    }
    case 0xcc: case 0xcd: case 0xce: case 0xcf: {
      std::uint64_t number = 0;
      bool ok = false;
      // The narrower unsigned numbers have the same layout as a length, so length() reads them;
      // the 64-bit one goes straight into its own variable.
      if (mark == 0xcc) ok = length<std::uint8_t>(size);
      if (mark == 0xcd) ok = length<std::uint16_t>(size);
      if (mark == 0xce) ok = length<std::uint32_t>(size);
      if (mark == 0xcf) ok = bigEndian(number);
      if (!ok) return false;
      out = mark == 0xcf ? number : static_cast<std::uint64_t>(size);
      return true;
    }
    case 0xd0: {
      std::int8_t number = 0;
      if (!bigEndian(number)) return false;
      // The signed forms are stored as signed even when the number is positive, while the unsigned
      // forms above are stored as unsigned.
      out = static_cast<std::int64_t>(number);
      return true;
    }
    case 0xd1: {
      std::int16_t number = 0;
      if (!bigEndian(number)) return false;
      out = static_cast<std::int64_t>(number);
      return true;
    }
    case 0xd2: {
      std::int32_t number = 0;
      if (!bigEndian(number)) return false;
      out = static_cast<std::int64_t>(number);
      return true;
    }
    case 0xd3: {
      std::int64_t number = 0;
      if (!bigEndian(number)) return false;
      out = number;
      return true;
    }
    case 0xd9: case 0xda: case 0xdb:
      out = Value(Value::value_t::string);
      return string(mark, out.get_ref<std::string&>());
    case 0xdc:
      // The && makes sure the length is read before the items, and that a cut-off length stops
      // here.
      return length<std::uint16_t>(size) && array(size, out);
    case 0xdd:
      return length<std::uint32_t>(size) && array(size, out);
    case 0xde:
      return length<std::uint16_t>(size) && object(size, out);
    case 0xdf:
      return length<std::uint32_t>(size) && object(size, out);
    default:
      return false;  // 0xc1 is never used
  }
}

bool MessagePackReader::string(std::uint8_t mark, std::string& out) {
  std::string_view text;
  if (!stringView(mark, text)) return false;
  out.assign(text.data(), text.size());
  return true;
}

bool MessagePackReader::stringView(std::uint8_t mark, std::string_view& out) {
  std::size_t size = 0;
  if (mark >= 0xa0 && mark <= 0xbf) {
    // The low five bits are the length: 0xa5 starts a string of 5 bytes.
    size = mark & 0x1fu;
  } else if (mark == 0xd9) {
    if (!length<std::uint8_t>(size)) return false;
  } else if (mark == 0xda) {
    if (!length<std::uint16_t>(size)) return false;
  } else if (mark == 0xdb) {
    if (!length<std::uint32_t>(size)) return false;
  } else {
    return false;  // not a string
  }
  // The claimed length is checked before the view is made, so it cannot reach past the end of the
  // input.
  if (size > left()) return false;
  out = std::string_view(reinterpret_cast<const char*>(_next), size);
  _next += size;
  return true;
}

bool MessagePackReader::binary(std::uint8_t mark, Value& out) {
  std::size_t size = 0;
  bool hasSubtype = true;
  bool ok = true;
  switch (mark) {
    case 0xc4: ok = length<std::uint8_t>(size); hasSubtype = false; break;
    case 0xc5: ok = length<std::uint16_t>(size); hasSubtype = false; break;
    case 0xc6: ok = length<std::uint32_t>(size); hasSubtype = false; break;
    case 0xc7: ok = length<std::uint8_t>(size); break;
    case 0xc8: ok = length<std::uint16_t>(size); break;
    case 0xc9: ok = length<std::uint32_t>(size); break;
    // The mark gives the size as a power of two: 0xd4 is 1 byte, 0xd6 is 4 and 0xd8 is 16.
    default: size = std::size_t{1} << (mark - 0xd4); break;  // fixext 1 to 16
  }
  std::int8_t subtype = 0;
  // The order counts: the subtype byte follows the length and must be consumed before the size is
  // compared with what is left.
  if (!ok || (hasSubtype && !bigEndian(subtype)) || size > left()) return false;
  Bytes bytes(_next, _next + size);
  _next += size;
  out = hasSubtype ? Value::binary(std::move(bytes), static_cast<std::uint8_t>(subtype))
                   : Value::binary(std::move(bytes));
  return true;
}

// Bounds the recursion of value(), so deeply nested input fails instead of exhausting the stack.
bool MessagePackReader::enterLevel() { return ++_depth <= MAX_DEPTH; }

std::size_t MessagePackReader::reservation(std::size_t length, std::size_t bytesEach) {
  // A head may claim far more than the input holds: with 10 bytes left, a claimed 4,294,967,295
  // items reserves room for 10 at most. The budget is shared by the whole read, so many nested
  // heads cannot each reserve that much. A low result is harmless, as the container still grows
  // when needed.
  const std::size_t count = std::min({length, left() / bytesEach, _reserveBudget});
  _reserveBudget -= count;
  return count;
}

bool MessagePackReader::array(std::size_t length, Value& out) {
  out = Value(Value::value_t::array);
  if (!enterLevel()) return false;
  auto& items = out.get_ref<Value::array_t&>();
  items.reserve(reservation(length, 1));  // every item takes a byte at least
  for (std::size_t index = 0; index < length; ++index) {
    // The item is read straight into its place in the array. A length larger than the input fails
    // here once the bytes run out.
    if (!value(items.emplace_back())) return false;
  }
  // Leaves the level again, so siblings do not add up; the failing paths skip this because the
  // read ends there.
  --_depth;
  return true;
}

bool MessagePackReader::object(std::size_t length, Value& out) {
  out = Value(Value::value_t::object);
  if (!enterLevel()) return false;
  auto& fields = out.get_ref<Value::object_t&>();
  fields.reserve(reservation(length, 2));  // a key and a value take two bytes at least
  KeyIndex index;
  for (std::size_t count = 0; count < length; ++count) {
    std::uint8_t mark = 0;
    std::string_view key;
    // A key must be a string; any other mark fails the map.
    if (!byte(mark) || !stringView(mark, key)) return false;
    const auto same = index.find(fields, key);
    if (!same) {
      fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
      // Must follow the append, as added() takes the last field for the new one.
      index.added(fields);
    }
    // A repeated key keeps its first place and takes the later value.
    Value& field = same ? (fields.begin() + static_cast<std::ptrdiff_t>(*same))->second : fields.back().second;
    // The reference to the field holds during this call, because nested maps fill their own fields
    // and not these.
    if (!value(field)) return false;
  }
  --_depth;
  return true;
}

bool MessagePackReader::byte(std::uint8_t& out) {
  if (_next == _end) return false;
  out = *_next++;
  return true;
}

template <typename Number>
bool MessagePackReader::bigEndian(Number& out) {
  if (left() < sizeof(Number)) return false;
  std::uint64_t bits = 0;
  // Each byte moves the earlier ones up by eight bits: 01 2C gives 1 * 256 + 44 = 300.
  for (std::size_t index = 0; index < sizeof(Number); ++index) bits = (bits << 8) | _next[index];
  _next += sizeof(Number);
  // Going through the unsigned type of the same width keeps the bit pattern, so the byte 0xff read
  // as std::int8_t is -1.
  out = static_cast<Number>(static_cast<std::make_unsigned_t<Number>>(bits));
  return true;
}

template <typename Length>
bool MessagePackReader::length(std::size_t& out) {
  Length number = 0;
  if (!bigEndian(number)) return false;
  // The callers pass unsigned types, so widening to std::size_t cannot turn a large length into a
  // negative one.
  out = number;
  return true;
}

}  // namespace ossel
