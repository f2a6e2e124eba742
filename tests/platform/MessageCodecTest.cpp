/*
 * Checks that values encoded to bytes by MessageCodec decode to equal values, and that records can
 * be rebuilt from them. A record crosses as a plain object whose $alias field names its class;
 * ClassAliasRegistry finds the function registered for that name and calls it with the object. The
 * registry is one shared instance, so each test that needs an alias registers it first. The last
 * tests cover malformed bytes and the two kinds of byte array that carry a payload inside a
 * message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ClassAliasRegistry.h"
#include "platform/MessageCodec.h"
#include "platform/Point.h"

namespace ossel {
namespace {

class NoteRecord : public Record {
 public:
  static constexpr const char* ALIAS = "testNote";
  std::string text;
  int stars = 0;

  [[nodiscard]] std::string alias() const override { return ALIAS; }
  [[nodiscard]] Value toValue() const override {
    return Value{{ClassAliasRegistry::ALIAS_FIELD, ALIAS}, {"text", text}, {"stars", stars}};
  }
  // The field names must match those in toValue. at and get throw on a missing field or a wrong
  // type, and the registry has to turn that into a null result.
  static std::shared_ptr<Record> revive(const Value& value) {
    auto note = std::make_shared<NoteRecord>();
    note->text = value.at("text").get<std::string>();
    note->stars = value.at("stars").get<int>();
    return note;
  }
};

// Wraps a Point so that it can be handed out as a Record; the alias and the fields both come from
// Point itself.
class PointAsRecord : public Record {
 public:
  explicit PointAsRecord(Point p) : point(p) {}
  Point point;
  [[nodiscard]] std::string alias() const override { return Point::ALIAS; }
  [[nodiscard]] Value toValue() const override { return point.toValue(); }
};

Value roundTrip(const Value& message) {
  const auto decoded = MessageCodec::decode(MessageCodec::encode(message));
  // A failed decode is recorded here and the caller goes on with a null value, so the test does
  // not stop on an empty optional.
  EXPECT_TRUE(decoded.has_value());
  return decoded.value_or(Value());
}

TEST(MessageCodecTest, NestedValuesAndBinaryComeBackEqualAndInOrder) {
  // Zero bytes and bytes above 0x7f would not survive being handled as text.
  const Bytes pixels{0x00, 0xff, 0x10, 0x80, 0x7f};
  // The 300 characters at the end need a length that does not fit in one byte.
  const Value message = Value::array(
      {"command", 42, -7, 3.25, true, nullptr,
       Value{{"zeta", 1}, {"alpha", Value::array({1, "two", Value{{"deep", false}}})}},
       Value::binary(pixels), std::string(300, 'x')});
  const Value back = roundTrip(message);
  EXPECT_EQ(back, message);
  EXPECT_EQ(back[6].begin().key(), "zeta");  // object key order survives
  ASSERT_TRUE(back[7].is_binary());
  EXPECT_EQ(static_cast<const Bytes&>(back[7].get_binary()), pixels);
}

TEST(MessageCodecTest, RecordsKeepTheirClassThroughTheAliasRegistry) {
  auto& registry = ClassAliasRegistry::instance();
  registry.registerClassAlias(NoteRecord::ALIAS, &NoteRecord::revive);
  registry.registerClassAlias(Point::ALIAS, [](const Value& value) {
    return std::make_shared<PointAsRecord>(Point::fromValue(value));
  });
  NoteRecord note;
  note.text = "buy milk";
  note.stars = 3;
  const Point point{12.5, -3};
  EXPECT_EQ(point.toValue(), (Value{{"$alias", "point"}, {"x", 12.5}, {"y", -3.0}}));

  const Value back = roundTrip(Value::array({"records", note.toValue(), point.toValue()}));

  // revive returns a base pointer, so the cast shows that the right class was built. Index 0 of
  // the message is the command text.
  const auto revivedNote = std::dynamic_pointer_cast<NoteRecord>(registry.revive(back[1]));
  ASSERT_NE(revivedNote, nullptr);
  EXPECT_EQ(revivedNote->text, "buy milk");
  EXPECT_EQ(revivedNote->stars, 3);
  const auto revivedPoint = std::dynamic_pointer_cast<PointAsRecord>(registry.revive(back[2]));
  ASSERT_NE(revivedPoint, nullptr);
  EXPECT_EQ(revivedPoint->point, point);
}

TEST(MessageCodecTest, RegistryRevivesOnlyRegisteredWellFormedRecords) {
  auto& registry = ClassAliasRegistry::instance();
  registry.registerClassAlias(NoteRecord::ALIAS, &NoteRecord::revive);
  // An unknown alias, an object without one and a value that is no object all give null.
  EXPECT_EQ(registry.revive(Value{{"$alias", "unknownAlias"}}), nullptr);
  EXPECT_EQ(registry.revive(Value{{"text", "no alias"}}), nullptr);
  EXPECT_EQ(registry.revive(Value::array({1, 2})), nullptr);
  // Fields of the wrong type: not revived rather than thrown out of the registry.
  EXPECT_EQ(registry.revive(Value{{"$alias", NoteRecord::ALIAS}, {"text", 5}}), nullptr);
  EXPECT_EQ(ClassAliasRegistry::aliasOf(Value{{"$alias", 3}}), std::nullopt);
}

TEST(MessageCodecTest, GarbageDecodesToNothing) {
  EXPECT_EQ(MessageCodec::decode({}), std::nullopt);
  EXPECT_EQ(MessageCodec::decode({0xc1}), std::nullopt);              // never-used code
  EXPECT_EQ(MessageCodec::decode({0x92, 0x01}), std::nullopt);        // array cut short
  // 0x01 alone is a complete value, but input with anything left over is refused as a whole.
  EXPECT_EQ(MessageCodec::decode({0x01, 0x02}), std::nullopt);        // trailing bytes
  // The four bytes claim 4294967295 characters and none follow, so the length cannot be taken at
  // its word.
  EXPECT_EQ(MessageCodec::decode({0xdb, 0xff, 0xff, 0xff, 0xff}), std::nullopt);  // huge string
}

TEST(MessageCodecTest, ByteArrayHoldsOneSerialisedValue) {
  const Value payload{{"name", "tray"}, {"items", Value::array({1, 2, 3})}};
  // The payload is encoded on its own, so the outer message carries it as opaque bytes and it
  // takes a second decode to read it.
  const Value byteArray = MessageCodec::toByteArray(payload);
  ASSERT_TRUE(byteArray.is_binary());
  // The byte array itself crosses inside a message and still reads back.
  const Value back = roundTrip(Value::array({"save", byteArray}));
  EXPECT_EQ(MessageCodec::fromByteArray(back[1]), payload);
  EXPECT_EQ(MessageCodec::fromByteArray(Value("not bytes")), std::nullopt);
  // Being binary is not enough: the bytes must also decode.
  EXPECT_EQ(MessageCodec::fromByteArray(Value::binary(Bytes{0xc1})), std::nullopt);
}

TEST(MessageCodecTest, UtfByteArrayHoldsOneLengthPrefixedText) {
  const std::string url = "file:///home/ada/Ossel_Current.xml";
  const Value byteArray = MessageCodec::toUtfByteArray(url);
  ASSERT_TRUE(byteArray.is_binary());
  // The length takes two bytes, high byte first: 34 characters give 0, 34. The 300 below give 1,
  // 44, since 256 + 44 = 300, so both bytes are put to use.
  EXPECT_EQ(byteArray.get_binary()[0], 0);
  EXPECT_EQ(byteArray.get_binary()[1], url.size());
  EXPECT_EQ(MessageCodec::fromUtfByteArray(roundTrip(Value::array({byteArray}))[0]), url);
  EXPECT_EQ(MessageCodec::fromUtfByteArray(MessageCodec::toUtfByteArray(std::string(300, 'a'))),
            std::string(300, 'a'));
  // Two bytes count up to 65535, so a longer text gives null and not a cut one.
  EXPECT_TRUE(MessageCodec::toUtfByteArray(std::string(70000, 'a')).is_null());
  // No prefix, half a prefix, five bytes promised with one there, and one promised with two there.
  // The length must match exactly.
  for (const Bytes& bad : {Bytes{}, Bytes{0}, Bytes{0, 5, 'a'}, Bytes{0, 1, 'a', 'b'}}) {
    EXPECT_EQ(MessageCodec::fromUtfByteArray(Value::binary(bad)), std::nullopt);
  }
  EXPECT_EQ(MessageCodec::fromUtfByteArray(Value(url)), std::nullopt);
}

}  // namespace
}  // namespace ossel
