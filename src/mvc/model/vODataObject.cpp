/*
 * Moves a data record between memory and two outside forms: the keyed Value and MessagePack bytes.
 * Both writers emit the same keys in the same order, and both readers map a key to a Field and let
 * setField() apply the defaults, so a new field has to be added to all of them. The picture lists
 * and child types sit behind shared pointers: ordinary copies duplicate them, while clone() shares
 * them with the original.
 */
#include "mvc/model/vODataObject.h"

#include <string_view>

#include "platform/IntegerFit.h"
#include "platform/MessagePackReader.h"
#include "platform/MessagePackWriter.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

// A null pointer and a value that is no array both count as an empty array, so writing, copying
// and comparing treat them alike. The result is a copy.
Value childTypesOf(const std::shared_ptr<Value>& childTypes) {
  if (!childTypes || !childTypes->is_array()) return Value::array();
  return *childTypes;
}

// The fields of the value form, in the order toValue() writes them.
enum class Field {
  // fromValue() uses these positions as bit numbers, from Alias at 0 to ChildTypes at 14. Other
  // must stay last, because its position gives the number of real fields.
  Alias, Id, TypeId, DomainId, Content, ParentId, Name, IsEnabled, Path, Region, IsSelected, Price,
  PixieObject, SubTrayCount, ChildTypes, Other
};
// Gives 15, which writeMessagePack() announces as the size of its map; the pairs it writes must
// come to exactly that number.
constexpr std::size_t FIELD_COUNT = static_cast<std::size_t>(Field::Other);

// By length first: most keys are told apart without comparing them.
Field fieldOf(std::string_view key) {
  const auto is = [key](std::string_view known) { return key == known; };
  // A key is found only under the case of its own length. "region" has six characters, fails
  // against "typeId" and then matches; "regions" has seven, is compared with "content" alone and
  // ends as Other.
  switch (key.size()) {
    case 2: return is("id") ? Field::Id : Field::Other;
    case 4:
      if (is("name")) return Field::Name;
      return is("path") ? Field::Path : Field::Other;
    case 5: return is("price") ? Field::Price : Field::Other;
    case 6:
      if (is("typeId")) return Field::TypeId;
      if (is("region")) return Field::Region;
      return is("$alias") ? Field::Alias : Field::Other;
    case 7: return is("content") ? Field::Content : Field::Other;
    case 8:
      if (is("domainId")) return Field::DomainId;
      return is("parentId") ? Field::ParentId : Field::Other;
    case 9: return is("isEnabled") ? Field::IsEnabled : Field::Other;
    case 10:
      if (is("isSelected")) return Field::IsSelected;
      return is("childTypes") ? Field::ChildTypes : Field::Other;
    case 11: return is("pixieObject") ? Field::PixieObject : Field::Other;
    case 12: return is("subTrayCount") ? Field::SubTrayCount : Field::Other;
    default: return Field::Other;
  }
}

std::int32_t intOf(const Value& field, std::int32_t fallback) {
  return IntegerFit::of<std::int32_t>(field).value_or(fallback);
}

// Only a real boolean true counts: the number 1 and the text "true" both read as false.
bool flagOf(const Value& field) { return field.is_boolean() && field.get<bool>(); }

std::string textOf(const std::optional<std::string_view>& text) {
  return text ? std::string(*text) : std::string();
}

// A field of the record from what its key holds, or the field's default when that
// does not fit it. A text is given as `text` (field is then null), so the reader
// of bytes need not build it first.
void setField(vODataObject& record, Field which, const Value& field, const std::optional<std::string_view>& text) {
  // The defaults here must agree with those of a new record, because a malformed field is set to
  // them while a missing field is never visited.
  switch (which) {
    case Field::Id: record.id = intOf(field, -1); break;
    case Field::TypeId: record.typeId = intOf(field, -1); break;
    case Field::DomainId: record.domainId = intOf(field, -1); break;
    case Field::Content: record.content = textOf(text); break;
    case Field::ParentId: record.parentId = intOf(field, -1); break;
    case Field::Name: record.name = textOf(text); break;
    case Field::IsEnabled: record.isEnabled = flagOf(field); break;
    case Field::Path: record.path = textOf(text); break;
    case Field::Region: record.region = intOf(field, -1); break;
    case Field::IsSelected: record.isSelected = flagOf(field); break;
    // Whole numbers are accepted too, so 3 reads as 3.0; a null or a text gives 0.0.
    case Field::Price: record.price = field.is_number() ? field.get<double>() : 0.0; break;
    case Field::PixieObject: record.pixieObject = PixieObject::fromValue(field); break;
    case Field::SubTrayCount: record.subTrayCount = intOf(field, 0); break;
    // Writes through the pointer into the existing array, so the record must own a non-null
    // childTypes that it does not share with a clone.
    case Field::ChildTypes: *record.childTypes = field.is_array() ? field : Value::array(); break;
    // The alias is recognised but changes nothing, since the record's class is already settled at
    // this point.
    case Field::Alias:
    case Field::Other: break;
  }
}

// Texts are left where they lie for the fields that take a text; the others read a
// value (a number or a flag costs no allocation).
bool takesText(Field which) {
  // Number and flag fields are included: a text found there reaches setField() as a null field and
  // yields the default. The three excluded ones need the whole value read, for an unknown key just
  // to get past it.
  return which != Field::PixieObject && which != Field::ChildTypes && which != Field::Other;
}

}  // namespace

// childTypes starts as an empty array of its own and not as null, because the readers write
// through it without a check.
vODataObject::vODataObject() : childTypes(std::make_shared<Value>(Value::array())) {}

// Copies the two pointers and not what they point to. Both clone() and the copy constructor start
// from this list, so a field left out here would be lost in both.
vODataObject::vODataObject(const vODataObject& other, SharingLists)
    : Record(other),
      id(other.id),
      typeId(other.typeId),
      domainId(other.domainId),
      content(other.content),
      parentId(other.parentId),
      name(other.name),
      isEnabled(other.isEnabled),
      path(other.path),
      region(other.region),
      isSelected(other.isSelected),
      price(other.price),
      pixieObject(other.pixieObject),
      childTypes(other.childTypes),
      subTrayCount(other.subTrayCount) {}

// Starts as a sharing copy, then gives the new record its own picture lists and child types.
// Missing pictures stay null, but missing child types become an empty array.
vODataObject::vODataObject(const vODataObject& other) : vODataObject(other, SharingLists{}) {
  if (pixieObject) pixieObject = std::make_shared<PixieObject>(*pixieObject);
  childTypes = std::make_shared<Value>(childTypesOf(other.childTypes));
}

vODataObject& vODataObject::operator=(const vODataObject& other) {
  // Makes a full copy first and then moves it in. This relies on a move assignment taking the
  // temporary; without one the line would call itself endlessly.
  if (this != &other) *this = vODataObject(other);
  return *this;
}

// The plain fields are independent afterwards, but a change made inside the picture lists or child
// types shows in both records. The object is built directly as the caller's result, so the
// duplicating copy constructor does not run.
vODataObject vODataObject::clone() const { return vODataObject(*this, SharingLists{}); }

// Built in place, field by field: lists of records cross the threads in every answer.
Value vODataObject::toValue() const {
  Value value(Value::value_t::object);
  auto& fields = value.get_ref<Value::object_t&>();
  // Room for the 15 entries below, so the storage does not grow while it is filled.
  fields.reserve(15);
  fields.emplace_back("$alias", ALIAS);
  fields.emplace_back("id", id);
  fields.emplace_back("typeId", typeId);
  fields.emplace_back("domainId", domainId);
  fields.emplace_back("content", content);
  fields.emplace_back("parentId", parentId);
  fields.emplace_back("name", name);
  fields.emplace_back("isEnabled", isEnabled);
  fields.emplace_back("path", path);
  fields.emplace_back("region", region);
  fields.emplace_back("isSelected", isSelected);
  fields.emplace_back("price", price);
  fields.emplace_back("pixieObject", pixieObject ? pixieObject->toValue() : Value(nullptr));
  fields.emplace_back("subTrayCount", subTrayCount);
  fields.emplace_back("childTypes", childTypesOf(childTypes));
  return value;
}

// Produces the content of toValue() without building that value for the whole record first. Each
// key must be followed by exactly one value, or a reader would take a value for a key.
void vODataObject::writeMessagePack(MessagePackWriter& writer) const {
  writer.mapHead(FIELD_COUNT);
  writer.text("$alias");
  writer.text(ALIAS);
  writer.text("id");
  writer.integer(id);
  writer.text("typeId");
  writer.integer(typeId);
  writer.text("domainId");
  writer.integer(domainId);
  writer.text("content");
  writer.text(content);
  writer.text("parentId");
  writer.integer(parentId);
  writer.text("name");
  writer.text(name);
  writer.text("isEnabled");
  writer.boolean(isEnabled);
  writer.text("path");
  writer.text(path);
  writer.text("region");
  writer.integer(region);
  writer.text("isSelected");
  writer.boolean(isSelected);
  writer.text("price");
  writer.real(price);
  writer.text("pixieObject");
  if (pixieObject) {
    writer.value(pixieObject->toValue());
  } else {
    writer.null();
  }
  writer.text("subTrayCount");
  writer.integer(subTrayCount);
  writer.text("childTypes");
  // Follows the rule of childTypesOf() but avoids its copy of the array.
  if (childTypes && childTypes->is_array()) {
    writer.value(*childTypes);
  } else {
    writer.arrayHead(0);
  }
}

// One pass over the fields; a key given twice counts where it first stands, as a
// look-up by key finds it.
vODataObject vODataObject::fromValue(const Value& value) {
  vODataObject record;
  if (!value.is_object()) return record;
  // One bit for each field already met. "id" has position 1 and so the mask 2; a second "id" finds
  // that bit set and is skipped. The 16 positions fit easily into 32 bits.
  std::uint32_t seen = 0;
  // Stands in for the field when the value is a text, so a text under a number key gives that
  // number's default.
  const Value none;
  for (const auto& [key, field] : value.get_ref<const Value::object_t&>()) {
    const Field which = fieldOf(key);
    const std::uint32_t bit = 1u << static_cast<unsigned>(which);
    if (which == Field::Other || (seen & bit) != 0) continue;
    seen |= bit;
    if (field.is_string()) {
      setField(record, which, none, field.get_ref<const std::string&>());
    } else {
      setField(record, which, field, std::nullopt);
    }
  }
  return record;
}

// The reader gives a repeated key's last value in the key's first place: each key
// sets its field anew, so the last one read stands.
std::optional<vODataObject> vODataObject::fromMessagePack(MessagePackReader& reader) {
  // Gives nothing when the bytes hold no map, or when a key or value cannot be read; a half-filled
  // record is dropped. A value that can be read but has the wrong type only sets the default.
  std::size_t fields = 0;
  if (!reader.mapHead(fields)) return std::nullopt;
  vODataObject record;
  Value field;
  std::optional<std::string_view> text;
  for (std::size_t count = 0; count < fields; ++count) {
    std::string_view key;
    if (!reader.text(key)) return std::nullopt;
    const Field which = fieldOf(key);
    const bool read = takesText(which) ? reader.valueOrText(field, text) : reader.value(field);
    if (!read) return std::nullopt;
    // Handled apart from setField(), which takes its field as const and would have to copy the
    // array; here it can be moved.
    if (which == Field::ChildTypes) {
      *record.childTypes = field.is_array() ? std::move(field) : Value::array();
    } else {
      // The variable outlives each round and may still hold an earlier key's text, so it is passed
      // on only for a field that takes one.
      setField(record, which, field, takesText(which) ? text : std::nullopt);
    }
  }
  // Closes the map that mapHead() opened, once all its pairs are read.
  reader.leave();
  return record;
}

// Shows the child types as they are stored, without the clean-up of childTypesOf(), so a null
// pointer appears as "n/a" and not as an empty array.
std::vector<std::string> vODataObject::traceLines() const {
  return {
      "id: " + std::to_string(id),
      "typeId: " + std::to_string(typeId),
      "domainId: " + std::to_string(domainId),
      "content: " + content,
      "parentId: " + std::to_string(parentId),
      "name: " + name,
      std::string("isEnabled: ") + (isEnabled ? "true" : "false"),
      "path: " + path,
      "region: " + std::to_string(region),
      std::string("isSelected: ") + (isSelected ? "true" : "false"),
      "price: " + DebugLog::textOf(Value(price)),
      "subTrayCount: " + std::to_string(subTrayCount),
      "pixieObject: " + (pixieObject ? pixieObject->toValue().dump() : std::string("n/a")),
      "childTypes: " + (childTypes ? childTypes->dump() : std::string("n/a")),
  };
}

void vODataObject::traceProperties() const {
  // Dumping the pictures and child types is the costly part, and this skips it when debugging is
  // off.
  if (!DebugLog::canDebug()) return;
  for (const std::string& line : traceLines()) DebugLog::log(line);
}

bool vODataObject::operator==(const vODataObject& other) const {
  // The first test lets through only two nulls or two objects, so the other side is never
  // dereferenced while null. The lists are compared by content, which makes a full copy equal to
  // its original.
  const bool samePictures = (pixieObject == nullptr) == (other.pixieObject == nullptr) &&
                            (pixieObject == nullptr || *pixieObject == *other.pixieObject);
  // Null child types equal an empty array here. Prices must match exactly, with no tolerance, and
  // a NaN price makes a record unequal even to itself.
  return id == other.id && typeId == other.typeId && domainId == other.domainId &&
         content == other.content && parentId == other.parentId && name == other.name &&
         isEnabled == other.isEnabled && path == other.path && region == other.region &&
         isSelected == other.isSelected && price == other.price && samePictures &&
         childTypesOf(childTypes) == childTypesOf(other.childTypes) && subTrayCount == other.subTrayCount;
}

}  // namespace ossel
