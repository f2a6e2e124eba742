/*
 * Checks that records keep their fields when they are written as values or MessagePack, sent
 * through the message codec and rebuilt by class alias. A helper packs a record behind a command
 * text, decodes the bytes and lets the alias registry choose the class, so the aliases must be
 * registered first, which the fixture does before a test body runs. A second helper builds a
 * filled unit record that many tests compare against. Other tests fix the default values, the
 * difference between clone and plain copy, and what the trace listings show.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mvc/model/CameraObject.h"
#include "mvc/model/PointRecord.h"
#include "mvc/model/Profile.h"
#include "mvc/model/RecordAliases.h"
#include "mvc/model/User.h"
#include "mvc/model/vODataObject.h"
#include "mvc/model/voPhotoObject.h"
#include "platform/ClassAliasRegistry.h"
#include "platform/MessageCodec.h"
#include "platform/MessagePackWriter.h"

namespace ossel {
namespace {

// Sends a record through the message codec as the threads do and revives it.
template <typename RecordClass>
std::shared_ptr<RecordClass> crossThreads(const Record& record) {
  // The record travels at index 1, behind a command text. The revive step below takes that element
  // alone, so the order here and the index there must change together.
  const Bytes bytes = MessageCodec::encode(Value::array({"command", record.toValue()}));
  const std::optional<Value> message = MessageCodec::decode(bytes);
  // Undecodable bytes or a wrong shape give nullptr, which callers catch with ASSERT_NE before
  // they dereference. The size check also keeps index 1 in range.
  if (!message || !message->is_array() || message->size() != 2) return nullptr;
  // The cast gives nullptr when the alias revives to another class, so a record registered under
  // the wrong alias fails the test instead of being misread.
  return std::dynamic_pointer_cast<RecordClass>(
      ClassAliasRegistry::instance().revive((*message)[1]));
}

// Builds a new record on each call, with its own lists, so a test can change one result and still
// compare with a second call. The picture lists hold two entries each and childTypes holds 2 and
// 1; the size checks in the copy tests count on these.
vODataObject photoGroup() {
  vODataObject unit;
  unit.id = 12;
  unit.typeId = 3;
  unit.domainId = 2;
  unit.parentId = 7;
  unit.region = 7;
  unit.name = "Kitchen";
  unit.content = "Kitchen";
  unit.path = "some/path";
  unit.isEnabled = true;
  unit.isSelected = true;
  unit.price = 12.75;
  unit.subTrayCount = 3;
  unit.pixieObject = std::make_shared<PixieObject>(
      PixieObject{{"file:///i/a_smallThumb.png", "dummy"},
                  {"file:///i/a_largeThumb.png", "dummy"},
                  {"file:///p/a.jpg", "dummy"}});
  *unit.childTypes = Value::array({2, 1});
  return unit;
}

class RecordsTest : public ::testing::Test {
 protected:
  // Runs before each test, so registration has to bear being repeated in one process.
  void SetUp() override { RecordAliases::registerAll(); }
};

TEST_F(RecordsTest, DefaultUnitRecord) {
  const vODataObject unit;
  EXPECT_EQ(unit.id, -1);
  EXPECT_EQ(unit.typeId, -1);
  EXPECT_EQ(unit.domainId, -1);
  EXPECT_EQ(unit.parentId, -1);
  EXPECT_EQ(unit.region, -1);
  EXPECT_TRUE(unit.name.empty() && unit.content.empty() && unit.path.empty());
  EXPECT_FALSE(unit.isEnabled);
  EXPECT_FALSE(unit.isSelected);
  EXPECT_EQ(unit.price, 0);
  EXPECT_EQ(unit.pixieObject, nullptr);
  // The two lists differ when unset: pixieObject is a null pointer, while childTypes points at an
  // empty array.
  ASSERT_NE(unit.childTypes, nullptr);
  EXPECT_EQ(*unit.childTypes, Value::array());
  EXPECT_EQ(unit.subTrayCount, 0);
}

TEST_F(RecordsTest, EveryAliasIsRegistered) {
  for (const char* alias : {"voDataObject", "cameraObject", "user", "profile", "point"}) {
    EXPECT_TRUE(ClassAliasRegistry::instance().isRegistered(alias)) << alias;
  }
}

TEST_F(RecordsTest, UnitRecordCrossesWithPictureListsAndChildTypes) {
  const vODataObject sent = photoGroup();
  const auto received = crossThreads<vODataObject>(sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(*received, sent);
  ASSERT_NE(received->pixieObject, nullptr);
  EXPECT_EQ(received->pixieObject->maxPictureURL[1], "dummy");
  EXPECT_EQ(received->subTrayCount, 3);
}

// Records written straight from their fields give the bytes their value form
// encodes to, whatever they hold, and a list of them put into a message as written
// reads back as the list of their values.
TEST_F(RecordsTest, AUnitRecordWrittenFromItsFieldsGivesTheBytesOfItsValue) {
  vODataObject negative;
  // -70000 lies below the 16-bit range, and the 300 characters below exceed what a one-byte length
  // can count, so both need one of the wider MessagePack forms.
  negative.id = -70000;
  negative.price = -1.0 / 3.0;
  negative.name = std::string(300, 'x');
  negative.content = "naïve \"quoted\"\n";
  vODataObject large = photoGroup();
  large.id = 2147483647;
  large.price = 1e300;
  large.pixieObject = std::make_shared<PixieObject>();
  vODataObject oddTypes;
  *oddTypes.childTypes = Value::array({"7", 3, 70000});
  // A null childTypes pointer is a third state besides an empty and a filled list, and both ways
  // of writing must agree on it too.
  vODataObject noList;
  noList.childTypes = nullptr;
  MessagePackWriter reused;  // written again after each take, with room made ahead once
  reused.reserve(4096);
  for (const vODataObject& record : {vODataObject(), photoGroup(), negative, large, oddTypes, noList}) {
    // A new writer and the reused one are both checked, so bytes left over from an earlier record
    // would show as a mismatch in the second comparison.
    MessagePackWriter writer;
    record.writeMessagePack(writer);
    EXPECT_EQ(writer.take(), MessageCodec::encode(record.toValue())) << record.toValue().dump();
    record.writeMessagePack(reused);
    EXPECT_EQ(reused.take(), MessageCodec::encode(record.toValue())) << record.toValue().dump();
  }

  MessagePackWriter list;
  // The head announces two elements, so exactly two records must follow it.
  list.arrayHead(2);
  photoGroup().writeMessagePack(list);
  negative.writeMessagePack(list);
  // preEncoded puts the finished list bytes into the outer array as they are. Were they wrapped as
  // binary data, index 1 of the decoded message would hold a blob and differ from the expected
  // array.
  const auto message = MessageCodec::decode(
      MessageCodec::encode(Value::array({"dataQuery", MessageCodec::preEncoded(list.take())})));
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, Value::array({"dataQuery", Value::array({photoGroup().toValue(), negative.toValue()})}));
}

// The value form read back: fields of another type give their defaults, a field given
// twice counts where it first stands, unknown fields are left alone.
TEST_F(RecordsTest, AUnitRecordReadsItsValueFormFieldByField) {
  Value form = photoGroup().toValue();
  EXPECT_EQ(vODataObject::fromValue(form), photoGroup());
  // The replacements are near misses on purpose: the text 12 is not parsed into a number, the
  // integer 1 is not taken as true, and the text [2] is not parsed into a list.
  form["id"] = "12";
  form["name"] = 5;
  form["isEnabled"] = 1;
  form["price"] = "cheap";
  form["childTypes"] = "[2]";
  form["unknown"] = true;
  // Assigning through form["region"] would overwrite the existing 7, so the pair is appended to
  // the underlying sequence. The form then holds region 7 and, later, region 99.
  form.get_ref<Value::object_t&>().emplace_back("region", 99);
  const vODataObject read = vODataObject::fromValue(form);
  EXPECT_EQ(read.id, -1);
  EXPECT_EQ(read.name, "");
  EXPECT_FALSE(read.isEnabled);
  EXPECT_EQ(read.price, 0);
  EXPECT_EQ(*read.childTypes, Value::array());
  EXPECT_EQ(read.region, 7);
  EXPECT_EQ(read.content, "Kitchen");
  // A value that is not an object gives a default record rather than an error.
  EXPECT_EQ(vODataObject::fromValue(Value::array({1, 2})), vODataObject());
}

TEST_F(RecordsTest, NullAndEmptyPictureListsStayApart) {
  // An absent group and a group of three empty lists are different states: null has to stay null,
  // while an empty PixieObject has to come back as an object whose lists are empty arrays.
  vODataObject withoutPictures;
  const auto noLists = crossThreads<vODataObject>(withoutPictures);
  ASSERT_NE(noLists, nullptr);
  EXPECT_EQ(noLists->pixieObject, nullptr);

  vODataObject emptyGroup;
  emptyGroup.pixieObject = std::make_shared<PixieObject>();
  const auto emptyLists = crossThreads<vODataObject>(emptyGroup);
  ASSERT_NE(emptyLists, nullptr);
  ASSERT_NE(emptyLists->pixieObject, nullptr);
  EXPECT_TRUE(emptyLists->pixieObject->smallThumbnailURL.empty());
  EXPECT_EQ(emptyLists->pixieObject->toValue(),
            (Value{{"smallThumbnailURL", Value::array()},
                   {"largeThumbnailURL", Value::array()},
                   {"maxPictureURL", Value::array()}}));
}

TEST_F(RecordsTest, CameraRequestCrossesWithItsPhotoGroup) {
  CameraObject sent;
  sent.filename = "a.jpg";
  sent.url = "file:///p/a.jpg";
  sent.extension = "jpg";
  sent.nativePath = "/p/a.jpg";
  sent.trayId = 7;
  sent.requestType = CameraObject::REQUEST_GALLERY;
  sent.pixieVOData = photoGroup();
  const auto received = crossThreads<CameraObject>(sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(*received, sent);

  // The optional fields of a default request must come back with no value, not as empty text or a
  // default record.
  const auto defaults = crossThreads<CameraObject>(CameraObject{});
  ASSERT_NE(defaults, nullptr);
  EXPECT_FALSE(defaults->filename.has_value());
  EXPECT_FALSE(defaults->pixieVOData.has_value());
  EXPECT_EQ(defaults->trayId, -1);
}

TEST_F(RecordsTest, UserCrossesWithItsProfile) {
  User sent("systemABC", "12345");
  sent.setDeviceId("ABC");
  Profile profile;
  profile.setId(1);
  profile.setDeviceId("ABC");
  sent.setProfileInfo(profile);
  const auto received = crossThreads<User>(sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(*received, sent);
  ASSERT_TRUE(received->ProfileInfo().has_value());
  EXPECT_FALSE(received->ProfileInfo()->Email().has_value());

  // A profile must also revive when it is itself the record sent, not only as part of a user.
  const auto profileAlone = crossThreads<Profile>(profile);
  ASSERT_NE(profileAlone, nullptr);
  EXPECT_EQ(*profileAlone, profile);
}

TEST_F(RecordsTest, PointCrosses) {
  // 1.5 and -2.25 are exact in binary, so the comparison needs no tolerance.
  const auto received = crossThreads<PointRecord>(PointRecord(Point{1.5, -2.25}));
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->point, (Point{1.5, -2.25}));
}

TEST_F(RecordsTest, CloneCopiesFieldsAndSharesTheLists) {
  const vODataObject original = photoGroup();
  // clone copies the plain fields but hands over the same list pointers. Appending 0 through the
  // copy therefore turns the original's [2,1] into [2,1,0], and its two maxPictureURL entries
  // become three. Assigning a new pointer to one record parts the two again.
  vODataObject copy = original.clone();
  EXPECT_EQ(copy, original);
  EXPECT_TRUE(copy.isSelected);
  EXPECT_EQ(copy.subTrayCount, 3);

  copy.childTypes->push_back(0);
  EXPECT_EQ(*original.childTypes, Value::array({2, 1, 0}));
  copy.pixieObject->maxPictureURL.push_back("file:///p/b.jpg");
  EXPECT_EQ(original.pixieObject->maxPictureURL.size(), 3U);

  copy.name = "Other";
  EXPECT_EQ(original.name, "Kitchen");
  copy.childTypes = std::make_shared<Value>(Value::array());  // replacing unshares
  EXPECT_EQ(original.childTypes->size(), 3U);
}

// A plain copy (construction or assignment) owns its lists: changing them never
// reaches the record it was made from, nor the other way round.
TEST_F(RecordsTest, APlainCopyOwnsItsLists) {
  const vODataObject original = photoGroup();
  vODataObject constructed(original);
  vODataObject assigned;
  assigned = original;
  std::vector<vODataObject> inAList{original};
  for (vODataObject* copy : {&constructed, &assigned, &inAList.front()}) {
    EXPECT_EQ(*copy, original);
    // The pointers are compared, not the contents: equal contents at different addresses show a
    // deep copy. The changes that follow must then leave the original's two types and two pictures
    // as they were.
    EXPECT_NE(copy->childTypes, original.childTypes);
    EXPECT_NE(copy->pixieObject, original.pixieObject);
    copy->childTypes->push_back(0);
    copy->pixieObject->maxPictureURL.clear();
  }
  EXPECT_EQ(*original.childTypes, Value::array({2, 1}));
  EXPECT_EQ(original.pixieObject->maxPictureURL.size(), 2U);

  vODataObject withoutPictures;
  // Copying has to cope with a null pixieObject, which stays null and is not turned into an empty
  // group.
  const vODataObject copied(withoutPictures);
  EXPECT_EQ(copied.pixieObject, nullptr);
  ASSERT_NE(copied.childTypes, nullptr);
}

TEST_F(RecordsTest, UserListingLeavesThePasswordOut) {
  User user("systemXYZ", "98765");
  user.setDeviceId("XYZ");
  Profile profile;
  profile.setDeviceId("XYZ");
  user.setProfileInfo(profile);
  const auto lines = user.traceLines();
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // Both the password and the field name are searched for, so a line with a masked password
    // would fail as well.
    EXPECT_EQ(line.find("98765"), std::string::npos) << line;
    EXPECT_EQ(line.find("Password"), std::string::npos) << line;
  }
}

TEST_F(RecordsTest, UnitListingShowsListsAsJsonOrNotAvailable) {
  const auto withLists = photoGroup().traceLines();
  // The checks rely on the order of the listing: childTypes is the last line and pixieObject the
  // one before it.
  EXPECT_EQ(withLists.back(), "childTypes: [2,1]");
  const auto without = vODataObject{}.traceLines();
  EXPECT_EQ(without[without.size() - 2], "pixieObject: n/a");
}

TEST_F(RecordsTest, PhotoViewerRequestDefaults) {
  const voPhotoObject request;
  EXPECT_FALSE(request.vo.has_value());
  EXPECT_EQ(request.page, -1);
  EXPECT_EQ(request.trayId, -1);
  // trayTree starts as two empty arrays inside an array, not as one empty array.
  EXPECT_EQ(request.trayTree, Value::array({Value::array(), Value::array()}));
}

}  // namespace
}  // namespace ossel
