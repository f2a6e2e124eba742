// The message bytes must stay what nlohmann's to_msgpack / from_msgpack make and
// read: the writer and reader are checked against them, on chosen edge values and on
// seeded random values and damaged bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"

namespace ossel {
namespace {

// Equal and of the same types throughout (unsigned and signed numbers compare equal
// in nlohmann, so == alone would not tell them apart). NaN equals NaN here.
bool sameValue(const Value& a, const Value& b) {
  // The branches below read b as the same kind as a, which holds only because differing types have
  // already left here.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i])) return false;
      }
      return true;
    }
    case Value::value_t::object: {
      if (a.size() != b.size()) return false;
      // Both objects are walked in step, so the order of keys counts as well as their values. The
      // size check above is what lets right advance without an end test of its own.
      for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left.key() != right.key() || !sameValue(*left, *right)) return false;
      }
      return true;
    }
    case Value::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      // One NaN against a number is a difference, two NaNs are a match; == would call both cases
      // unequal.
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
      // 0.0 == -0.0 holds, so the sign bit is compared too, or a lost minus sign would go unseen.
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Value::value_t::binary:
      return a.get_binary() == b.get_binary();  // compares the subtype too
    default:
      return a == b;
  }
}

// Turns both ways nlohmann can refuse, a discarded value and an exception, into nullopt, so that a
// refusal compares directly with an empty answer from MessagePackReader. Strict mode makes bytes
// left over after the first value a refusal as well.
std::optional<Value> nlohmannRead(const Bytes& bytes) {
  try {
    Value value = Value::from_msgpack(bytes, /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Passes when both readers refuse or when both give the same value. ASSERT_EQ leaves only this
// helper, not the test that called it: it guards the dereference below, and a loop over many
// inputs goes on to its next one.
void expectReadLikeNlohmann(const Bytes& bytes) {
  const auto expected = nlohmannRead(bytes);
  const auto actual = MessagePackReader::read(bytes);
  ASSERT_EQ(actual.has_value(), expected.has_value()) << Value::binary(bytes).dump();
  if (expected) {
    EXPECT_TRUE(sameValue(*actual, *expected)) << actual->dump() << " vs " << expected->dump();
  }
}

// Values chosen on both sides of the points where MessagePack changes its encoding. For whole
// numbers, 127 still fits in the code byte itself while 128 needs a byte after it, and likewise
// -32 and -33; 255 and 256, or 65535 and 65536, part the wider forms.
Value edgeValues() {
  Value values = Value::array();
  for (const std::int64_t n : std::vector<std::int64_t>{
           0, 1, 127, 128, 255, 256, 65535, 65536, 4294967295, 4294967296, -1, -32, -33, -128, -129,
           -32768, -32769, -2147483648LL, -2147483649LL, std::numeric_limits<std::int64_t>::min(),
           std::numeric_limits<std::int64_t>::max()}) {
    values.push_back(n);
  }
  // The list above holds signed numbers. These two are stored as unsigned, so the writer meets
  // both number types, and the first of them is beyond what a signed 64-bit number can hold.
  values.push_back(std::numeric_limits<std::uint64_t>::max());
  values.push_back(std::uint64_t{200});
  constexpr double INFINITE = std::numeric_limits<double>::infinity();
  // 1.5 passes through a float unchanged, 0.1 loses digits and 1e39 is out of float's range, so
  // the list has values for the 4-byte form and for the 8-byte form. 3.4028234663852886e38 is the
  // largest finite float, and 1e-46 would become zero as one.
  for (const double d : {0.0, -0.0, 1.5, 0.1, 1e39, -1e39, 3.4028234663852886e38, 1e-46, INFINITE,
                         -INFINITE, std::numeric_limits<double>::quiet_NaN()}) {
    values.push_back(d);
  }
  // 31 characters are the most that fit a length held in the code byte; 32, 256 and 65536 are the
  // first to need a length of one, two and four bytes.
  for (const std::size_t length : {0, 31, 32, 255, 256, 65535, 65536}) {
    values.push_back(std::string(length, 'q'));
  }
  // With a subtype the bytes become an ext value, which has fixed-size codes for 1, 2, 4, 8 and 16
  // bytes. Lengths 0, 3 and 17 fall beside these and need a written length.
  for (const std::size_t length : {0, 1, 2, 3, 4, 8, 16, 17, 255, 256, 65536}) {
    values.push_back(Value::binary(Bytes(length, 0xab)));
    values.push_back(Value::binary(Bytes(length, 0xcd), 0x7f));
    values.push_back(Value::binary(Bytes(length, 0xef), 0x80));  // a negative ext type
  }
  values.push_back(nullptr);
  values.push_back(true);
  values.push_back(false);
  values.push_back(Value::array());
  values.push_back(Value::object());
  // 15 elements are the most a one-byte array header can count; 16 takes the 16-bit count and
  // 65536 the 32-bit one.
  values.push_back(Value(std::vector<int>(15, 1)));
  values.push_back(Value(std::vector<int>(16, 2)));
  values.push_back(Value(std::vector<int>(65536, 3)));
  Value wide = Value::object();
  for (int i = 0; i < 20; ++i) wide["k" + std::to_string(i)] = i;  // map 16
  values.push_back(wide);
  values.push_back(
      Value{{"$alias", "voDataObject"}, {"z", 1}, {"a", Value{{"deep", Value::array({1, "x"})}}}});
  return values;
}

// Compares the written bytes with nlohmann's, then reads them back. The has_value check is needed
// beside expectReadLikeNlohmann, which would also pass if both readers refused the bytes.
TEST(MessagePackTest, WriterMakesNlohmannsBytesAndReaderReadsThemBack) {
  const Value values = edgeValues();
  for (const Value& value : values) {
    const Bytes written = MessagePackWriter::write(value);
    ASSERT_EQ(written, Value::to_msgpack(value)) << value.dump().substr(0, 80);
    ASSERT_TRUE(MessagePackReader::read(written).has_value()) << value.dump().substr(0, 80);
    expectReadLikeNlohmann(written);
  }
  // Written once more as a single array, so each value also appears as an element with neighbours
  // before or after it.
  EXPECT_EQ(MessagePackWriter::write(values), Value::to_msgpack(values));
}

TEST(MessagePackTest, ReaderAgreesWithNlohmannOnOddAndBrokenBytes) {
  // What is asserted is agreement with nlohmann, whether that means a value or a refusal. The huge
  // cases declare 4294967295 bytes, elements or entries with at most one byte behind the header.
  // In the second repeated-key case b is 1, then a is 2, then b becomes [3, nil].
  const std::vector<Bytes> cases = {
      {},                                   // nothing
      {0xc1},                               // never-used code
      {0x92, 0x01},                         // array cut short
      {0x01, 0x02},                         // trailing bytes
      {0xdb, 0xff, 0xff, 0xff, 0xff},       // huge string, cut short
      {0xdd, 0xff, 0xff, 0xff, 0xff, 0x01}, // huge array, cut short
      {0xdf, 0xff, 0xff, 0xff, 0xff},       // huge map, cut short
      {0x81, 0x01, 0x02},                   // a key that is not a string
      {0x82, 0xa1, 'a', 0x01, 0xa1, 'a', 0x02},  // a repeated key: first place, last value
      {0x83, 0xa1, 'b', 0x01, 0xa1, 'a', 0x02, 0xa1, 'b', 0x92, 0x03, 0xc0},
      {0xd0, 0x05},                         // a positive int 8 reads as signed
      {0xcc, 0x05},                         // a small uint 8
      {0xca, 0x7f, 0xc0, 0x00, 0x00},       // float 32 NaN
      {0xd4, 0x01},                         // fixext 1 cut short
      {0xc7, 0x00, 0x05},                   // empty ext 8
      {0xd9, 0x02, 'h', 'i'},               // str 8
      {0xa3, 'a', 'b'},                     // fixstr cut short
      {0xde, 0x00, 0x01, 0xd9, 0x01, 'k', 0xc3},  // map 16 with a str 8 key
      {0xdf, 0x00, 0x00, 0x00, 0x01, 0xa1, 'k', 0x01},  // map 32
      {0xdc, 0x00, 0x01, 0xc2},             // array 16
  };
  for (const Bytes& bytes : cases) expectReadLikeNlohmann(bytes);
}

// Draws one value, going deeper for arrays and objects. Past depth 3 the range stops at 7, which
// leaves out both container cases, so the recursion ends: containers are made at depths 0 to 3 and
// whatever lies at depth 4 is a plain value.
Value randomValue(std::mt19937& random, int depth) {
  std::uniform_int_distribution<int> kind(0, depth > 3 ? 7 : 9);
  switch (kind(random)) {
    case 0: return nullptr;
    case 1: return std::uniform_int_distribution<int>(0, 1)(random) == 1;
    case 2: return std::uniform_int_distribution<std::int64_t>(-70000, 70000)(random);
    case 3: return std::uniform_int_distribution<std::uint64_t>()(random);
    case 4: return std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    case 5: return std::string(std::uniform_int_distribution<std::size_t>(0, 40)(random), 'w');
    case 6: {
      const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 20)(random);
      return Value::binary(Bytes(size, 0x11));
    }
    // The cast gives a number that a float holds exactly, which the doubles of case 4 rarely are,
    // so both float sizes get written.
    case 7: return static_cast<float>(std::uniform_real_distribution<double>(-10, 10)(random));
    case 8: {
      Value array = Value::array();
      const int size = std::uniform_int_distribution<int>(0, 18)(random);
      for (int i = 0; i < size; ++i) array.push_back(randomValue(random, depth + 1));
      return array;
    }
    default: {
      Value object = Value::object();
      const int size = std::uniform_int_distribution<int>(0, 18)(random);
      for (int i = 0; i < size; ++i) {
        // Keys come from only 26 names, so a name can be drawn twice; the later value then
        // replaces the earlier one and the object ends up smaller than size.
        object["key" + std::to_string(std::uniform_int_distribution<int>(0, 25)(random))] =
            randomValue(random, depth + 1);
      }
      return object;
    }
  }
}

TEST(MessagePackTest, RandomValuesAndDamagedBytesMatchNlohmann) {
  // The fixed seed makes a failing round come back on the next run with the same standard library;
  // the distributions may draw differently in another one.
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const Value value = randomValue(random, 0);
    const Bytes bytes = Value::to_msgpack(value);
    ASSERT_EQ(MessagePackWriter::write(value), bytes) << value.dump();
    expectReadLikeNlohmann(bytes);

    // First one byte is replaced, then the result is cut to a length between zero and its full
    // size, and each stage is compared. Taking size() - 1 cannot wrap round, since any encoded
    // value has at least its code byte.
    Bytes damaged = bytes;
    damaged[std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random)] =
        static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
    expectReadLikeNlohmann(damaged);
    damaged.resize(std::uniform_int_distribution<std::size_t>(0, damaged.size())(random));
    expectReadLikeNlohmann(damaged);
  }
}

// n nested one-element arrays (or one-key maps) around a nil.
Bytes nested(std::size_t levels, bool maps) {
  // Two levels give 91 91 c0 as arrays and 81 a1 6b 81 a1 6b c0 as maps. A level costs one byte or
  // three, so 400,000 maps make about 1.2 million bytes.
  Bytes bytes;
  for (std::size_t level = 0; level < levels; ++level) {
    if (maps) {
      bytes.insert(bytes.end(), {0x81, 0xa1, 'k'});
    } else {
      bytes.push_back(0x91);
    }
  }
  bytes.push_back(0xc0);
  return bytes;
}

TEST(MessagePackTest, NestingBeyondTheLimitIsRefusedInsteadOfOverflowingTheStack) {
  struct Case {
    std::size_t levels;
    bool maps;
    bool reads;
  };
  // LIMIT levels must still read and one more must not, for arrays and maps alike. The far larger
  // counts check that the reader gives up at the limit instead of descending through the whole
  // input.
  constexpr std::size_t LIMIT = MessagePackReader::MAX_DEPTH;
  for (const Case& c : {Case{LIMIT, false, true}, Case{LIMIT + 1, false, false}, Case{58000, false, false},
                        Case{LIMIT, true, true}, Case{LIMIT + 1, true, false}, Case{400000, true, false}}) {
    const auto read = MessagePackReader::read(nested(c.levels, c.maps));
    EXPECT_EQ(read.has_value(), c.reads) << c.levels << (c.maps ? " maps" : " arrays");
  }
  // The limit counts levels, not containers: many arrays side by side read.
  Bytes wide{0xdc, 0x27, 0x10};  // array 16 of 10,000 one-element arrays
  // The header count 0x2710 is 10,000 and must match this loop; fewer elements would read as an
  // array cut short.
  for (int i = 0; i < 10000; ++i) wide.insert(wide.end(), {0x91, 0x01});
  const auto read = MessagePackReader::read(wide);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), 10000U);
}

TEST(MessagePackTest, RepeatedKeysOfALargeMapKeepTheirFirstPlaceAndLastValue) {
  // 5,000 distinct keys, then keys 3, 4,000 and 3 again with new values.
  Bytes bytes{0xde, 0x13, 0x8b};  // map 16 of 5,003 entries
  // Appends a short string: the length sits in the low five bits of the code byte, so the text may
  // have at most 31 characters. "key4000" has 7 and starts with 0xa7.
  const auto key = [&bytes](int number) {
    const std::string text = "key" + std::to_string(number);
    bytes.push_back(static_cast<std::uint8_t>(0xa0 | text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  };
  for (int i = 0; i < 5000; ++i) {
    key(i);
    bytes.push_back(0x00);
  }
  key(3);
  bytes.push_back(0x01);
  key(4000);
  bytes.push_back(0x02);
  key(3);
  bytes.push_back(0x03);
  // The comparison covers the whole map, while the checks after it spell out the expected outcome
  // without relying on nlohmann. 5,003 entries leave 5,000 keys, and key3 goes from 0 to 1 to 3
  // without leaving its place after key2.
  expectReadLikeNlohmann(bytes);
  const auto read = MessagePackReader::read(bytes);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 5000U);
  EXPECT_EQ((*read)["key3"], 3);
  EXPECT_EQ((*read)["key4000"], 2);
  EXPECT_EQ(read->begin().key(), "key0");
  EXPECT_EQ(std::next(read->begin(), 3).key(), "key3");
}

}  // namespace
}  // namespace ossel
