// A list answer read straight from its bytes gives the records that reading the
// decoded message gives, and bytes of any other shape or broken bytes are refused
// (the decoded message then decides, as for every other answer).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageCodec.h"
#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Units = WorkerManager::Units;

// The records of a whole message, read from its bytes; nothing when refused.
std::optional<Units> fromBytes(const Bytes& bytes) {
  MessagePackReader reader(bytes);
  std::size_t parts = 0;
  std::string_view name;
  if (!reader.arrayHead(parts) || parts != 2 || !reader.text(name)) return std::nullopt;
  auto units = WorkerManager::unitsOf(reader);
  if (!units || !reader.atEnd()) return std::nullopt;
  return units;
}

// The records of the same message decoded first, as every other answer is read.
std::optional<Units> fromDecoded(const Bytes& bytes) {
  auto message = MessageCodec::decode(bytes);
  if (!message) return std::nullopt;
  auto& parts = message->get_ref<Value::array_t&>();
  parts.erase(parts.begin());
  return WorkerManager::unitsOf(*message);
}

void expectSameUnits(const std::optional<Units>& read, const std::optional<Units>& decoded) {
  ASSERT_EQ(read.has_value(), decoded.has_value());
  if (!read) return;
  ASSERT_EQ(read->size(), decoded->size());
  for (std::size_t index = 0; index < read->size(); ++index) {
    SCOPED_TRACE("record " + std::to_string(index));
    EXPECT_EQ(*(*read)[index], *(*decoded)[index]);
  }
}

Bytes answerOf(const Value& list) { return MessageCodec::encode(Value::array({"dataQuery", list})); }

Value trayValue(int id) {
  vODataObject record;
  record.id = id;
  record.typeId = 0;
  record.domainId = 3;
  record.name = "Tray " + std::to_string(id);
  record.content = record.name;
  record.isEnabled = true;
  record.price = 2.5;
  *record.childTypes = Value::array({1, 2});
  return record.toValue();
}

Value withField(Value record, const std::string& key, Value field) {
  record[key] = std::move(field);
  return record;
}

TEST(UnitsFromBytesTest, RecordsReadFromBytesAreThoseOfTheDecodedAnswer) {
  const Value tray = trayValue(7);
  const Value pictures{{"$alias", "pixieObject"}, {"pixieList", Value::array({"a.png", "b.png"})}};
  const std::vector<Value> records = {
      tray,
      withField(withField(tray, "name", ""), "content", ""),
      withField(withField(tray, "name", "Čaj 茶 🍵"), "content", std::string(300, 'x')),
      withField(tray, "id", 2147483647),
      withField(tray, "id", 2147483648LL),       // does not fit: the id stays unset
      withField(tray, "parentId", -2147483648LL),
      withField(tray, "region", 12.9),            // a real is cut toward zero
      withField(tray, "domainId", "3"),           // a text where a number belongs
      withField(tray, "price", nullptr),
      withField(tray, "price", 4),
      withField(tray, "isEnabled", 1),            // not a flag
      withField(tray, "childTypes", Value::array()),
      withField(tray, "childTypes", Value::array({"1", 2, Value::array({3})})),
      withField(tray, "childTypes", "1,2"),
      withField(tray, "pixieObject", pictures),
      withField(withField(tray, "sUnknown", Value{{"deep", Value::array({1, nullptr})}}), "more", "x"),
      withField(tray, "blob", Value::binary({1, 2, 3}, 5)),
      Value::object(),
  };
  for (std::size_t index = 0; index < records.size(); ++index) {
    SCOPED_TRACE("case " + std::to_string(index) + ": " + records[index].dump());
    const Bytes bytes = answerOf(Value::array({records[index]}));
    const auto read = fromBytes(bytes);
    ASSERT_TRUE(read.has_value());
    expectSameUnits(read, fromDecoded(bytes));
  }
  Value all = Value::array();
  for (const Value& record : records) all.push_back(record);
  expectSameUnits(fromBytes(answerOf(all)), fromDecoded(answerOf(all)));
  expectSameUnits(fromBytes(answerOf(Value::array())), fromDecoded(answerOf(Value::array())));
}

// A key given twice counts with its last value, as the decoded map holds it, also
// when that value does not fit the field.
TEST(UnitsFromBytesTest, ARepeatedKeyTakesItsLastValue) {
  MessagePackWriter writer;
  writer.arrayHead(2);
  writer.text("dataQuery");
  writer.arrayHead(1);
  writer.mapHead(6);
  writer.text("name");
  writer.text("first");
  writer.text("id");
  writer.integer(4);
  writer.text("name");
  writer.integer(5);
  writer.text("id");
  writer.integer(9);
  writer.text("childTypes");
  writer.value(Value::array({1}));
  writer.text("childTypes");
  writer.null();
  const Bytes bytes = writer.take();
  const auto read = fromBytes(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->front()->id, 9);
  EXPECT_EQ(read->front()->name, "");
  EXPECT_EQ(*read->front()->childTypes, Value::array());
  expectSameUnits(read, fromDecoded(bytes));
}

// Other shapes are left to the decoded answer: a null answer, an element that is not
// a record, a map key that is not a text, bytes after the message.
TEST(UnitsFromBytesTest, OtherShapesAreRefused) {
  EXPECT_FALSE(fromBytes(answerOf(nullptr)));
  EXPECT_FALSE(fromBytes(answerOf(Value::array({trayValue(1), 5}))));
  EXPECT_FALSE(fromBytes(MessageCodec::encode(Value::array({"dataQuery", Value::array(), 1}))));
  Bytes keyNotText = answerOf(Value::array({Value{{"a", 1}}}));
  keyNotText[keyNotText.size() - 3] = 0x01;  // the key "a" (0xa1 'a') becomes the number 1
  keyNotText.erase(keyNotText.end() - 2);
  ASSERT_FALSE(MessageCodec::decode(keyNotText));
  EXPECT_FALSE(fromBytes(keyNotText));
  Bytes trailing = answerOf(Value::array({trayValue(1)}));
  trailing.push_back(0xc0);
  EXPECT_FALSE(fromBytes(trailing));
}

// Every cut and every changed byte of an answer is read safely: refused, or read as
// the decoded answer reads it.
TEST(UnitsFromBytesTest, BrokenBytesAreRefusedOrReadAsTheDecodedAnswer) {
  const Value list = Value::array({trayValue(1), withField(trayValue(2), "extra", Value{{"k", Value::array({1})}})});
  const Bytes bytes = answerOf(list);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(fromBytes(cut)) << "cut at " << size;
  }
  const std::vector<std::uint8_t> replacements = {0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                                  0xc4, 0xcb, 0xd9, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xff};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const std::uint8_t replacement : replacements) {
      Bytes changed = bytes;
      changed[at] = replacement;
      const auto read = fromBytes(changed);
      if (!read) continue;
      SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(replacement));
      expectSameUnits(read, fromDecoded(changed));
    }
  }
}

}  // namespace
}  // namespace ossel
